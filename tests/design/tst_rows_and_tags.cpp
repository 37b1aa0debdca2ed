/*
 * Checks the app's small widgets against a test record store: draft rows, phase pills, tag chips
 * and the tag editor, popovers, menus, sheets, the flow layout and manuscript paragraphs. Qt Test
 * calls init() before each test function and each data row, so records from one case don't reach
 * the next. Tests that need records put them into that store, build a widget on top and find its
 * parts by object name, which makes those names part of what is tested. An adapter gives the tag
 * editor its operations on the same store, so a key press in the editor can be checked in the
 * stored tags. Geometry tests use fixed rectangles whose expected results can be worked out by
 * hand.
 */
#include "RecordStoreFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"

#include "design/DraftSubRow.h"
#include "design/FlowLayout.h"
#include "design/ManuscriptParagraphText.h"
#include "design/MenuPlacement.h"
#include "design/PhasePill.h"
#include "design/Popover.h"
#include "design/ScrivetFonts.h"
#include "design/Sheet.h"
#include "design/TagChip.h"
#include "design/TagEditorPopover.h"
#include "design/core/Palette.h"
#include "design/core/TagEditing.h"
#include "model/project/Draft.h"
#include "model/project/Tag.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

// The store's tag operations over a test store.
class StoreTags final : public TagEditing {
public:
    // Keeps only a reference, so the adapter must not be used after init() has replaced the store.
    // The tests create it as a local for that reason.
    explicit StoreTags(test::RecordStore &store) : m_store(store) { }

    QList<Tag *> allTags() const override { return m_store.context().fetch<Tag>({}); }
    // Finds or creates: a blank name gives nullptr, and a name already taken in another letter
    // case gives the existing tag. That tag keeps its own colour, since the colour argument is
    // used only for a new one.
    Tag *createTag(const QString &name, TagColor color) override
    {
        // Trimming comes before both the blank check and the comparison, so "  Essays  " is stored
        // as "Essays" and a later "ESSAYS" matches it.
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty())
            return nullptr;
        for (Tag *tag : allTags()) {
            if (tag->name().compare(trimmed, Qt::CaseInsensitive) == 0)
                return tag;
        }
        return m_store.context().insert(
            std::make_unique<Tag>(QUuid::createUuid(), trimmed, color, m_store.clock().now()));
    }
    void assignTag(Tag *tag, Project *project) override
    {
        // The check makes assigning twice harmless: a tag already on the project is left as it is.
        if (!project->tags.contains(tag))
            project->tags.insert(tag);
    }
    void removeTag(Tag *tag, Project *project) override { project->tags.remove(tag); }

private:
    test::RecordStore &m_store;
};

} // namespace

// Draft rows, phase pills, tag chips and the tag editor, the popover and
// sheet, the flow layout and manuscript paragraphs.
class RowsAndTagsTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each test. Record pointers taken from it, such as those from draft(), are
    // good only within the test that took them.
    std::unique_ptr<test::RecordStore> m_store;

    // Hands the new draft to the store's context and returns a plain pointer, which the caller
    // must not delete.
    Draft *draft(const QString &body)
    {
        return m_store->context().insert(std::make_unique<Draft>(DraftKind::fullDraft, body, 1, m_store->clock()));
    }

    // Collects the action texts in menu order, so comparing the list checks the wording, the order
    // and the absence of extra entries at once.
    static QStringList texts(const QMenu *menu)
    {
        QStringList result;
        for (const QAction *action : menu->actions())
            result += action->text();
        return result;
    }

private Q_SLOTS:
    // Runs once, before the first test, so the fonts are registered before any widget is built and
    // measured.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    void init() { m_store = std::make_unique<test::RecordStore>(); }

    void draftWithOneVersion()
    {
        // The row takes the current time as an argument, so the age is fixed: the draft is made at
        // the store clock's time and viewed 7200 seconds later, giving "2 hr. ago".
        const QDateTime now = m_store->clock().now().addSecs(2 * 3600);
        DraftSubRow row(*draft(QStringLiteral("\nword\n")), 1, now);
        // A single version shows no badge, and the menu below has no entry for trashing several
        // versions.
        QVERIFY(!row.findChild<QAbstractButton *>(QStringLiteral("draftVersionsBadge")));
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("draftWordCount"))->text(), QStringLiteral("1 word"));
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("draftKind"))->text(), QStringLiteral("Full draft"));
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("draftAge"))->text(), QStringLiteral("2 hr. ago"));
        // Created without a parent, so the test owns the menu and has to delete it.
        std::unique_ptr<QMenu> menu(row.createContextMenu(nullptr));
        QCOMPARE(texts(menu.get()), (QStringList{QStringLiteral("Version history"), QStringLiteral("Move to Trash")}));
    }

    void draftWithThreeVersions()
    {
        DraftSubRow row(*draft(QString()), 3, m_store->clock().now());
        // The spies must exist before the clicks, as they record only signals sent after they are
        // attached.
        QSignalSpy versions(&row, &DraftSubRow::openVersions);
        QSignalSpy trash(&row, &DraftSubRow::trash);
        QSignalSpy trashAll(&row, &DraftSubRow::trashAllVersions);
        auto *badge = row.findChild<QAbstractButton *>(QStringLiteral("draftVersionsBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), QStringLiteral("3 versions"));
        QCOMPARE(badge->toolTip(), QStringLiteral("Open this draft's version history"));
        auto *trashButton = row.findChild<QAbstractButton *>(QStringLiteral("draftTrashButton"));
        QCOMPARE(trashButton->toolTip(), QStringLiteral("Move the current version to the Trash"));
        QCOMPARE(trashButton->accessibleName(), QStringLiteral("Move this draft to the Trash"));
        QCOMPARE(row.findChild<QLabel *>(QStringLiteral("draftWordCount"))->text(), QStringLiteral("0 words"));

        // The row is sized and shown before the clicks because mouseClick aims at the centre of
        // the button, which needs its final place in the layout.
        row.resize(560, row.sizeHint().height());
        row.show();
        QTest::mouseClick(badge, Qt::LeftButton);
        QTest::mouseClick(trashButton, Qt::LeftButton);
        std::unique_ptr<QMenu> menu(row.createContextMenu(nullptr));
        QCOMPARE(texts(menu.get()),
                 (QStringList{QStringLiteral("Version history"), QStringLiteral("Move current version to Trash"),
                              QStringLiteral("Trash all 3 versions")}));
        // Both trashing entries carry the "destructive" property.
        QVERIFY(menu->actions().at(1)->property("destructive").toBool());
        QVERIFY(menu->actions().at(2)->property("destructive").toBool());
        menu->actions().at(2)->trigger();
        menu->actions().at(0)->trigger();
        // Two openings are expected, one from the badge and one from the menu's first entry. The
        // single trash comes from the button, as the menu's second entry is never triggered.
        QCOMPARE(versions.count(), 2);
        QCOMPARE(trash.count(), 1);
        QCOMPARE(trashAll.count(), 1);
        test::screenshot(&row, QStringLiteral("design-draft-row"));
    }

    void phasePill()
    {
        PhasePill pill(Phase::composition, ProjectStatus::exploring);
        QCOMPARE(pill.text(), QStringLiteral("COMPOSITION"));
        QCOMPARE(pill.color(), Palette::accent());
        // Changing the stage on an existing pill must update text, colour and accessible name
        // together. The text is in capitals, while the accessible name keeps normal case.
        pill.setStage(Phase::assembly, ProjectStatus::revising);
        QCOMPARE(pill.text(), QStringLiteral("CRITIQUE"));
        QCOMPARE(pill.color(), Palette::blue());
        QCOMPARE(pill.accessibleName(), QStringLiteral("Critique"));
    }

    void unknownTagColourIsNeutral()
    {
        Tag tag(QUuid::createUuid(), QStringLiteral("Odd"), TagColor::green, m_store->clock().now());
        // Writes the raw stored value directly, since the TagColor enum can't express an unknown
        // colour. The chip must then fall back to the muted ink.
        tag.colorRaw.set(QStringLiteral("magenta"));
        QCOMPARE(TagChip(tag).swatchColor(), Palette::inkMuted());
    }

    void tagEditorWithNoTags()
    {
        StoreTags tags(*m_store);
        Project *project = m_store->newProject();
        TagEditorPopover editor(project, tags);
        // Shown first because isVisible() is false for any child of a hidden window, which would
        // make the next check fail and the one after it pass for nothing.
        editor.show();
        QVERIFY(editor.findChild<QLabel *>(QStringLiteral("tagListEmpty"))->isVisible());
        QVERIFY(!editor.findChild<QWidget *>(QStringLiteral("tagList"))->isVisible());
        QCOMPARE(editor.width(), 240);
        auto *add = editor.findChild<QAbstractButton *>(QStringLiteral("addTagButton"));
        QVERIFY(!add->isEnabled());
        // Spaces alone count as blank: the button stays disabled, Return creates no tag, and the
        // typed text is left in the field.
        editor.newTagField()->setText(QStringLiteral("   "));
        QVERIFY(!add->isEnabled());
        QTest::keyClick(editor.newTagField(), Qt::Key_Return);
        QVERIFY(tags.allTags().isEmpty());
        QCOMPARE(editor.newTagField()->text(), QStringLiteral("   "));
    }

    void creatingATagAssignsItAndKeepsFocus()
    {
        StoreTags tags(*m_store);
        Project *project = m_store->newProject();
        TagEditorPopover editor(project, tags);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.newTagField()->setFocus();
        editor.newTagField()->setText(QStringLiteral("  Essays  "));
        QTest::keyClick(editor.newTagField(), Qt::Key_Return);
        QCOMPARE(tags.allTags().size(), 1);
        Tag *essays = tags.allTags().first();
        QCOMPARE(essays->name(), QStringLiteral("Essays"));
        QCOMPARE(essays->color(), TagColor::neutral);
        QVERIFY(editor.isAssigned(*essays));
        QVERIFY(editor.newTagField()->text().isEmpty());
        // Retries for a while, so the test also passes if focus returns to the field only after
        // pending events are handled.
        QTRY_VERIFY(editor.newTagField()->hasFocus());
        QVERIFY(editor.findChild<QWidget *>(QStringLiteral("tagRow:Essays")));

        // Another letter case assigns the existing tag to another project.
        Project *other = m_store->newProject(QStringLiteral("Other"));
        TagEditorPopover second(other, tags);
        second.newTagField()->setText(QStringLiteral("ESSAYS"));
        // Calls the creating step directly, so this editor needn't be shown until a row is
        // clicked.
        second.createFromField();
        QCOMPARE(tags.allTags().size(), 1);
        QVERIFY(second.isAssigned(*essays));

        // Clicking the assigned row removes it from this project only.
        second.show();
        QTest::mouseClick(second.findChild<QAbstractButton *>(QStringLiteral("tagRow:Essays")), Qt::LeftButton);
        QVERIFY(!second.isAssigned(*essays));
        QVERIFY(editor.isAssigned(*essays));
        // Unassigning takes the tag off one project and leaves the record in the store, so the
        // count stays at 1.
        QCOMPARE(tags.allTags().size(), 1);
        test::screenshot(&editor, QStringLiteral("design-tag-editor"));
    }

    void longTagListScrollsWithin200()
    {
        StoreTags tags(*m_store);
        for (int i = 0; i < 20; ++i)
            tags.createTag(QStringLiteral("Tag %1").arg(i), TagColor::blue);
        TagEditorPopover editor(m_store->newProject(), tags);
        QCOMPARE(editor.findChild<QWidget *>(QStringLiteral("tagList"))->height(), 200);
    }

    // Every stop of a long tag list's Tab cycle shows where the keyboard is:
    // its rows, to which the list scrolls, and not the list.
    void everyStopOfTheTagEditorShowsTheFocus()
    {
        StoreTags tags(*m_store);
        for (int i = 0; i < 20; ++i)
            tags.createTag(QStringLiteral("Tag %1").arg(i), TagColor::blue);
        TagEditorPopover editor(m_store->newProject(), tags);
        editor.show();
        editor.activateWindow();
        // Keyboard focus needs an active window, so the walk must wait for activation.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        const QList<test::TabStop> stops = test::walkTabCycle(&editor);
        const QStringList names = test::stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        // The tags run from 0 to 19, so reaching "Tag 19" proves that the walk got to rows beyond
        // the list's visible part.
        QVERIFY2(names.contains(QStringLiteral("tagRow:Tag 19")), qPrintable(joined));
        const QStringList unseen = test::stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", ")) + QStringLiteral(" of ") + joined));
    }

    void popoverOpensBelowOrAbove()
    {
        Popover popover(new QLabel(QStringLiteral("content")));
        const QRect screen(0, 0, 1000, 800);
        popover.placeAt(QRect(400, 100, 40, 20), screen);
        QVERIFY(popover.arrowUp());
        QVERIFY(popover.y() > 100);
        // The control's bottom edge is at 780 + 20 = 800, the end of the screen, so nothing fits
        // below and the popover must open above with its arrow pointing down.
        popover.placeAt(QRect(400, 780, 40, 20), screen);
        QVERIFY(!popover.arrowUp());
        QVERIFY(popover.geometry().bottom() <= 790);
        QVERIFY(popover.windowFlags().testFlag(Qt::Popup));
    }

    // A popover keeps its panel inside its control's window, however near
    // the window's side the control stands; only the soft shadow around the
    // panel may reach past it.
    void popoverStaysInsideTheWindow_data()
    {
        QTest::addColumn<int>("anchorX");
        // The window is 600 wide and the content 420. Centred on a control at 4, the content would
        // start at 24 - 210 = -186; at 550 it would end at 570 + 210 = 780. Only at 280, where it
        // spans 90 to 510, does it fit without shifting.
        QTest::newRow("at the leading side") << 4;
        QTest::newRow("mid-way") << 280;
        QTest::newRow("at the trailing side") << 550;
    }

    void popoverStaysInsideTheWindow()
    {
        QFETCH(int, anchorX);
        QWidget window;
        window.setGeometry(100, 100, 600, 400);
        auto *anchor = new QWidget(&window);
        anchor->setGeometry(anchorX, 20, 40, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *content = new QLabel(QStringLiteral("content"));
        content->setFixedSize(420, 200);
        auto *popover = new Popover(content, &window);
        popover->popUp(anchor);
        // Both rectangles are taken in global coordinates, from where the window really is, since
        // a window system may not honour the requested position.
        const QRect inWindow(window.mapToGlobal(QPoint(0, 0)), window.size());
        const QRect panel(content->mapToGlobal(QPoint(0, 0)), content->size());
        QVERIFY2(inWindow.contains(panel), qPrintable(QStringLiteral("%1..%2").arg(panel.left()).arg(panel.right())));
        QVERIFY(popover->arrowUp());
        popover->close();
    }

    // A menu opens under its control, leading edges aligned; near the
    // window's trailing side it aligns its trailing edge instead, near the
    // bottom it opens above, and it never leaves the window.
    void menuStaysInsideTheWindow_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<QSize>("menu");
        QTest::addColumn<QPoint>("at");
        const QSize menu(240, 300);
        // The window used with these rows spans 100 to 1440 across and 50 to 900 down. Beside the
        // trailing side 1380 + 240 = 1620 is too far, so the right edges meet at 1406. A menu 1500
        // wide exceeds the window's 1340 and starts at its left edge, 100. Near the bottom 826 +
        // 300 passes 900, so the menu ends at the control's top, 800. A menu 700 high fits neither
        // below 426 nor above 400, so it is pushed up to 900 - 700 = 200.
        QTest::newRow("room below and beside") << QRect(300, 100, 26, 26) << menu << QPoint(300, 126);
        QTest::newRow("at the trailing side") << QRect(1380, 100, 26, 26) << menu << QPoint(1406 - 240, 126);
        QTest::newRow("wider than the room beside") << QRect(110, 100, 26, 26) << QSize(1500, 300) << QPoint(100, 126);
        QTest::newRow("near the bottom") << QRect(300, 800, 26, 26) << menu << QPoint(300, 800 - 300);
        QTest::newRow("no room above or below") << QRect(300, 400, 26, 26) << QSize(240, 700) << QPoint(300, 200);
    }

    void menuStaysInsideTheWindow()
    {
        QFETCH(QRect, anchor);
        QFETCH(QSize, menu);
        QFETCH(QPoint, at);
        const QRect window(100, 50, 1340, 850);
        QCOMPARE(menuPosition(menu, anchor, window), at);
    }

    void sheetIsWindowModal()
    {
        QWidget window;
        Sheet sheet(&window);
        QCOMPARE(sheet.windowModality(), Qt::WindowModal);
        QCOMPARE(sheet.palette().color(QPalette::Window), Palette::paper());
    }

    void flowLayoutPlacesWidgets()
    {
        QWidget box;
        auto *flow = new FlowLayout(8, 4, &box);
        QList<QWidget *> children;
        for (int i = 0; i < 3; ++i) {
            auto *child = new QWidget;
            child->setFixedSize(40, 10);
            flow->addWidget(child);
            children.append(child);
        }
        // Three children of 40 with two gaps of 8 need exactly 136. One pixel less wraps the
        // third, giving two lines of 10 and a gap of 4, so 24.
        QCOMPARE(flow->heightForWidth(136), 10);
        QCOMPARE(flow->heightForWidth(135), 24);
        // The box is never shown, so the layout is applied by hand before the children's positions
        // are read.
        flow->setGeometry(QRect(0, 0, 135, 24));
        QCOMPARE(children[1]->geometry(), QRect(48, 0, 40, 10));
        QCOMPARE(children[2]->geometry(), QRect(0, 14, 40, 10));
        // The preferred size is the unwrapped single line, even after a narrower geometry has been
        // set.
        QCOMPARE(flow->sizeHint(), QSize(136, 10));
    }

    void paragraphWrapsAndNeverCuts()
    {
        ManuscriptParagraphText paragraph;
        paragraph.setDisplay(ManuscriptDisplay(QStringLiteral("A *long* sentence that wraps over several lines "
                                                              "when the column is narrow.[^1]")),
                             16, 4);
        QVERIFY(paragraph.heightForWidth(120) > paragraph.heightForWidth(600));
        ManuscriptParagraphText heading;
        heading.setDisplay(ManuscriptDisplay(QStringLiteral("# Title")), 16, 4);
        QVERIFY(heading.heightForWidth(600) >= 6 + 23);
        ManuscriptParagraphText empty;
        empty.setDisplay(ManuscriptDisplay(QStringLiteral("  ")), 16, 4);
        // Text made only of spaces takes no height at all, not even the spacing a normal paragraph
        // would have.
        QCOMPARE(empty.heightForWidth(600), 0);
        paragraph.resize(300, paragraph.heightForWidth(300));
        test::screenshot(&paragraph, QStringLiteral("design-paragraph"));
    }
};

// Supplies main() for the test class. The moc output is included after it because the Q_OBJECT
// class is defined in a .cpp file, and the generated code needs the full class definition.
QTEST_MAIN(RowsAndTagsTest)
#include "tst_rows_and_tags.moc"
