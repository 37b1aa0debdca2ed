// The room's margin on screen: which tab a piece opens on, the tab each
// piece keeps while the program runs, "Ask the mentor", the badges and the
// unread count, and the brief, discovery and material tabs, with pictures.

#include "ScreenFixture.h"
#include "Screenshot.h"
#include "brief/views/RubricMarginTab.h"
#include "composition/CompositionView.h"
#include "composition/CompositionWorkbench.h"
#include "composition/CritiqueTab.h"
#include "composition/DiscoveryTab.h"
#include "composition/DiscussionTab.h"
#include "composition/MarginBriefTab.h"
#include "composition/MarginMaterialRow.h"
#include "composition/MarginSidebar.h"
#include "composition/MarginTabBar.h"
#include "composition/MaterialTab.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/RememberedMarginTabs.h"
#include "model/brief/BriefDocument.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/CritiqueRubricLine.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "papercheck/ParagraphChips.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Tab = CompositionViewModel::MarginTab;

const QSize wide(1440, 900);

// Builds the stored state a room opens on. piece() comes first, as the other helpers need the
// prompt it records; they write to the context and save, and room() then opens the view on what
// was saved. Data added while a room is open reaches it only when the test causes a refresh.
class MarginFixture : public ScreenFixture {
public:
    // Handed to each view that room() opens, so a tab chosen in one room is known to the next one
    // of the same fixture. Assigning a fresh value stands for a new run of the program.
    RememberedMarginTabs tabs;

    // Makes the piece active as well, so after two calls the later piece is the active one. Pass
    // false for withText when the test adds its own paragraphs, otherwise the default sentence is
    // in the piece too.
    Project &piece(const QString &writingType, const QString &title = QStringLiteral("The harbor"),
                   bool withText = true)
    {
        Project *p = project(title, 1, Phase::composition);
        p->writingTypeRaw.set(writingType);
        m_prompts[p] = prompt(p, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        context().save();
        workspace().setActiveProject(p);
        // A piece with text: the room does not start a first draft.
        if (withText)
            paragraphs(*p, {QStringLiteral("The boat left before the light came up.")});
        return *p;
    }

    // The project must come from piece(): for another one the hash gives a null prompt, which is
    // dereferenced here.
    std::optional<QUuid> promptOf(Project &p) { return m_prompts.value(&p)->id(); }

    void paragraphs(Project &p, const QStringList &texts)
    {
        // Positions start at 0 on each call, so a second call for the same piece would repeat
        // them. Tests with their own text therefore create the piece without the default
        // paragraph.
        for (qsizetype i = 0; i < texts.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(texts[i], i, clock()));
            paragraph->project.set(&p);
            paragraph->promptID.set(promptOf(p));
        }
        context().save();
    }

    BriefDocument *document(Project &p, const QString &role, const QString &title, int day)
    {
        // The clock is moved before the document is made, so the day becomes its age. Days may be
        // given out of order, which is how the ordering test gets an older rubric added last. The
        // clock stays on that day afterwards.
        clock().set(WorkspaceFixture::at(day));
        auto *d = context().insert(std::make_unique<BriefDocument>(
            BriefRole::rubric, title, QStringLiteral("Words of the brief."), std::nullopt, clock()));
        // The constructor takes a known role, and the raw string then replaces it. This lets a
        // test store a role the enum does not have, such as "marking-scheme".
        d->roleRaw.set(role);
        d->project.set(&p);
        context().save();
        return d;
    }

    // The index in the list becomes the turn's position, so the turns are to be given in the order
    // they were spoken.
    void interview(Project &p, const QList<std::pair<InterviewSpeaker, QString>> &turns)
    {
        for (qsizetype i = 0; i < turns.size(); ++i) {
            auto *turn = context().insert(
                std::make_unique<InterviewTurn>(turns[i].first, turns[i].second, i, promptOf(p), clock()));
            turn->project.set(&p);
        }
        context().save();
    }

    WorkingNote *note(Project &p, const QString &text, int day, bool pinned = false,
                      std::optional<CoverageDimension> dimension = std::nullopt)
    {
        // As with documents, the day dates the note through the clock, so notes can be given
        // different ages for the tab's order.
        clock().set(WorkspaceFixture::at(day));
        WorkingNote::Material material;
        material.text = text;
        material.pinned = pinned;
        material.dimension = dimension;
        auto *n = context().insert(std::make_unique<WorkingNote>(material, clock()));
        n->project.set(&p);
        context().save();
        return n;
    }

    // A whole-draft reading of the piece's newest draft with rubric levels.
    CritiqueResult *reading(Project &p, const std::vector<CritiqueRubricLine> &lines)
    {
        Draft *read = draft(&p, promptOf(p), 1, 5);
        clock().set(WorkspaceFixture::at(2));
        // The id is made first because it is needed twice, for the result itself and for the name
        // of its results file.
        const QUuid id = QUuid::createUuid();
        auto *result = context().insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, clock().now(),
                                                                         CritiqueResult::resultsFileName(id)));
        result->draft.set(read);
        result->setRubricAssessment(lines);
        context().save();
        return result;
    }

    // Opens the piece as the program would: active project, view, size, show, then appeared(),
    // with events drained so the margin has settled. The caller owns the view, and letting the
    // pointer go out of scope closes the room.
    std::unique_ptr<CompositionView> room(Project &p, QSize size = wide)
    {
        workspace().setActiveProject(&p);
        auto view = std::make_unique<CompositionView>(screenContext(), p, tabs);
        view->resize(size);
        view->show();
        view->appeared();
        drainEvents();
        return view;
    }

    static void drainEvents()
    {
        // Work handled in one pass can post more events, so a single pass could leave the margin
        // half updated.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

private:
    QHash<Project *, Prompt *> m_prompts;
};

MarginSidebar *sidebarOf(CompositionView &room)
{
    auto *sidebar = qobject_cast<MarginSidebar *>(room.workbench()->margin());
    // A missing sidebar ends the whole run, since the tests use the returned pointer without
    // checking it.
    if (!sidebar)
        qFatal("the room has no margin sidebar");
    return sidebar;
}

CompositionViewModel &viewModelOf(CompositionView &room)
{
    return *room.viewModel();
}

MarginTabButton *slotButton(CompositionView &room, const char *name)
{
    return room.findChild<MarginTabButton *>(QString::fromLatin1(name));
}

// A null widget is recorded as a failure here, but QVERIFY returns only from this helper, so the
// calling test runs on. Events are drained after the click so that the caller can look at the
// result at once.
void clickWidget(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    MarginFixture::drainEvents();
}

// The content's page, by what it holds.
QString pageShown(CompositionView &room)
{
    // Discussion and critique are compared as pages in their own right. The other three tabs lie
    // somewhere inside their page, so they are found by ancestry, and each may be null. If nothing
    // matches, "?" makes the caller's comparison fail and shows that the page was unknown.
    MarginSidebar *sidebar = sidebarOf(room);
    QWidget *page = sidebar->currentPage();
    if (page == sidebar->discussionPage())
        return QStringLiteral("discussion");
    if (page == sidebar->critiquePage())
        return QStringLiteral("critique");
    if (sidebar->briefTab() && page->isAncestorOf(sidebar->briefTab()))
        return QStringLiteral("brief");
    if (sidebar->discoveryTab() && page->isAncestorOf(sidebar->discoveryTab()))
        return QStringLiteral("discovery");
    if (sidebar->materialTab() && page->isAncestorOf(sidebar->materialTab()))
        return QStringLiteral("material");
    return QStringLiteral("?");
}

// The button has to exist, as it is used without a check. No badge is nullopt, which is different
// from a badge of 0.
std::optional<qsizetype> badgeOf(CompositionView &room, const char *name)
{
    return slotButton(room, name)->slot().badge;
}

// A filled-in checklist for tests that need criteria in the brief tab. The conclusion's budget
// lacks its first number, C2 lacks one optional text and C3 all three, so the views also meet
// gaps. The readings in this file reuse the ids C1 and C2, their titles and the level names listed
// here.
BriefChecklist paperChecklist()
{
    BriefChecklist c;
    c.wordLimit = 2500;
    c.sectionBudgets = {{"intro", "Introduction", 200, 300, false},
                        {"analysis", "Analysis", 1000, 1400, true},
                        {"conclusion", "Conclusion", std::nullopt, 250, false}};
    c.requirements = {{"R1", "Argument", "State a clear, arguable thesis in the opening paragraph.", false},
                      {"R2", "Evidence", "Cite at least five primary sources.", false},
                      {"R3", "Formatting", "Double-space the text.", true}};
    c.rubric = {{"C1", "Thesis and argument", 30, QStringLiteral("A precise, arguable thesis sustained throughout."),
                 QStringLiteral("A clear thesis that guides most of the paper."), QStringLiteral("Thesis")},
                {"C2", "Use of evidence", 40, QStringLiteral("Evidence is well chosen and analysed."), std::nullopt,
                 QStringLiteral("Evidence")},
                {"C3", "Organisation", 30, std::nullopt, std::nullopt, std::nullopt}};
    c.rubricLevels = {"Exemplary", "Proficient", "Developing", "Beginning"};
    c.traceabilityChain = {"Question", "Sources", "Findings", "Conclusion"};
    c.glossary = {{"Tide table", "A list of the times of high and low water."}};
    return c;
}

} // namespace

// Each test has its own fixture, so nothing is remembered from one test to the next. The fixture
// is declared before the room, and the room is therefore destroyed first, while the project and
// the remembered tabs it was given still exist.
class TestMarginSidebar : public QObject {
    Q_OBJECT

private slots:
    void theMarginTakesItsPlaceInTheRoom()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        auto room = f.room(p);
        MarginSidebar *sidebar = sidebarOf(*room);
        QCOMPARE(sidebar->objectName(), QStringLiteral("compositionMargin"));
        QCOMPARE(sidebar->width(), 432); // 30% of 1440
        for (const char *name : {"marginTab_discussion", "marginTab_critique", "marginTab_slot3", "marginTab_material"})
            QVERIFY2(slotButton(*room, name), name);
        room->resize(1080, 720);
        MarginFixture::drainEvents();
        // 30% of 1080 would be 324, so the 360 expected here shows that a narrow room does not
        // shrink the margin in proportion.
        QCOMPARE(sidebar->width(), 360);
    }

    void firstOpenPerKind_data()
    {
        // The rows cover both kinds of piece and, for papers, each state of the brief. A paper
        // opens on the brief even without a document; only a rubric among its documents changes
        // the third tab's name from "Assignment" to "Rubric".
        QTest::addColumn<QString>("writingType");
        QTest::addColumn<QStringList>("documentRoles");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("slot3");
        QTest::newRow("essay") << "personalEssay" << QStringList() << "discussion"
                               << "Discovery";
        QTest::newRow("paper with a rubric") << "academicPaper" << QStringList{"prompt", "rubric"} << "brief"
                                             << "Rubric";
        QTest::newRow("paper without one") << "academicPaper" << QStringList{"prompt"} << "brief"
                                           << "Assignment";
        QTest::newRow("paper without a brief") << "academicPaper" << QStringList() << "brief"
                                               << "Assignment";
    }
    void firstOpenPerKind()
    {
        QFETCH(QString, writingType);
        QFETCH(QStringList, documentRoles);
        MarginFixture f;
        Project &p = f.piece(writingType);
        // The role serves as the title too, and all documents share day 1, because neither title
        // nor age matters to this test.
        for (const QString &role : documentRoles)
            f.document(p, role, role, 1);
        auto room = f.room(p);
        QTEST(pageShown(*room), "page");
        MarginTabButton *third = slotButton(*room, "marginTab_slot3");
        QTEST(third->slot().label, "slot3");
        // Selection is derived from the page shown, not from a column of its own, so the bar and
        // the content cannot disagree in any row: for the essay the third button must be off and
        // Discussion on, for the papers the reverse.
        QCOMPARE(third->isSelected(), pageShown(*room) == QStringLiteral("brief"));
        QCOMPARE(slotButton(*room, "marginTab_discussion")->isSelected(), pageShown(*room) == "discussion");
    }

    // The tab chosen in the bar comes back with the piece while the
    // program runs; a new run starts from the default again.
    void theChosenTabIsRememberedPerPiece()
    {
        MarginFixture f;
        Project &essay = f.piece(QStringLiteral("personalEssay"));
        Project &other = f.piece(QStringLiteral("personalEssay"), QStringLiteral("Another"));
        {
            // Each block closes its room before the next one opens, so the choice can only come
            // back through the fixture's remembered tabs and not from a view that is still alive.
            auto room = f.room(essay);
            clickWidget(slotButton(*room, "marginTab_material"));
            QCOMPARE(pageShown(*room), QStringLiteral("material"));
            QVERIFY(slotButton(*room, "marginTab_material")->isSelected());
        }
        {
            // Same kind of piece, but never given a choice: it opens on the default, which shows
            // that Material was kept for the first essay alone.
            auto room = f.room(other);
            QCOMPARE(pageShown(*room), QStringLiteral("discussion"));
        }
        {
            auto room = f.room(essay);
            QCOMPARE(pageShown(*room), QStringLiteral("material"));
            clickWidget(slotButton(*room, "marginTab_slot3"));
            QCOMPARE(pageShown(*room), QStringLiteral("discovery"));
        }
        // Left on Discovery, the piece has since become an academic paper.
        essay.writingTypeRaw.set(QStringLiteral("academicPaper"));
        f.context().save();
        {
            auto room = f.room(essay);
            // The remembered choice was Discovery, which an academic paper does not offer. The
            // third slot is the brief there, so the choice turns into the rubric tab instead of
            // falling back to another slot.
            QCOMPARE(viewModelOf(*room).marginTab(), Tab::rubric);
            QCOMPARE(pageShown(*room), QStringLiteral("brief"));
            QVERIFY(slotButton(*room, "marginTab_slot3")->isSelected());
        }
        // After a restart the default applies again.
        f.workspace().setActiveProject(&other);
        {
            auto room = f.room(other);
            // Critique is chosen first so that the check below means something: without it,
            // Discussion would show whether or not the memory had been cleared.
            clickWidget(slotButton(*room, "marginTab_critique"));
        }
        // Replaced only after the room above has closed, so no open view still works with the old
        // choices.
        f.tabs = RememberedMarginTabs();
        auto room = f.room(other);
        QCOMPARE(pageShown(*room), QStringLiteral("discussion"));
    }

    void rubricOnAPieceThatIsNoPaperShowsDiscovery()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        auto room = f.room(p);
        // Set on the model directly, since the third button of an essay leads to Discovery and not
        // to the rubric. A rubric choice that reaches such a piece must still select a button and
        // show a page.
        viewModelOf(*room).setMarginTab(Tab::rubric);
        MarginFixture::drainEvents();
        QCOMPARE(pageShown(*room), QStringLiteral("discovery"));
        MarginTabButton *third = slotButton(*room, "marginTab_slot3");
        QVERIFY(third->isSelected());
        QCOMPARE(third->slot().label, QStringLiteral("Discovery"));
    }

    // A Word file placed as an academic paper turns Discovery into the brief.
    void theThirdTabFollowsTheKindOfPiece()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), QStringLiteral("The harbor"), false);
        f.paragraphs(p, {QStringLiteral("One.")});
        auto room = f.room(p);
        clickWidget(slotButton(*room, "marginTab_slot3"));
        QCOMPARE(pageShown(*room), QStringLiteral("discovery"));
        p.writingTypeRaw.set(QStringLiteral("academicPaper"));
        // The type is changed in the stored piece, and replacing the text then plays the part of
        // the placed file. The margin is looked at only after both steps. No rubric exists, so the
        // third tab reads "Assignment".
        viewModelOf(*room).replaceEditorBuffer(QStringLiteral("# The harbor\n\nOne."));
        MarginFixture::drainEvents();
        QCOMPARE(pageShown(*room), QStringLiteral("brief"));
        QCOMPARE(slotButton(*room, "marginTab_slot3")->slot().label, QStringLiteral("Assignment"));
    }

    // Ctrl+/ while the critique tab shows: Discussion, the caret in the
    // message field, and the piece still remembers Critique.
    void askingTheMentorShowsTheDiscussion()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        // A summons counted before the room opens is not one.
        f.presence.setInvocationNonce(f.presence.invocationNonce() + 1);
        {
            auto room = f.room(p);
            QCOMPARE(pageShown(*room), QStringLiteral("discussion"));
            clickWidget(slotButton(*room, "marginTab_critique"));
            QCOMPARE(pageShown(*room), QStringLiteral("critique"));

            MarginSidebar *sidebar = sidebarOf(*room);
            auto *field = sidebar->discussionTab()->findChild<QWidget *>(QStringLiteral("conversationMessageField"));
            QVERIFY(field);
            QVERIFY(!field->hasFocus());
            // A widget gets keyboard focus only in an active window, so the window is activated
            // before the mentor is asked.
            room->activateWindow();
            // The summons is a change in the count, not a particular value. The tab is checked
            // straight after it without draining events, so the switch has to happen within this
            // call.
            f.presence.setInvocationNonce(f.presence.invocationNonce() + 1);
            QCOMPARE(viewModelOf(*room).marginTab(), Tab::discussion);
            QCOMPARE(pageShown(*room), QStringLiteral("discussion"));
            // Focus may arrive later than the tab change, so it is polled for.
            QTRY_VERIFY(field->hasFocus());
        }
        // The count now stands two above where it began. A new room that took the standing count
        // for a fresh summons would open on Discussion instead of Critique.
        auto room = f.room(p);
        QCOMPARE(pageShown(*room), QStringLiteral("critique"));
    }

    // Two queued items and three unread notes read 5; opening Discussion
    // leaves 2, and a note that comes while it shows is not unread.
    void theDiscussionBadgeCountsQueueAndUnreadNotes()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"), QStringLiteral("The harbor"), false);
        f.paragraphs(p, {QStringLiteral("The boat left early."), QStringLiteral("My father never said.")});
        // Each passage is quoted from one of the two paragraphs above. The entry is dereferenced
        // without a check, so a passage that yields none must not be used here.
        for (const QString &passage : {QStringLiteral("The boat left"), QStringLiteral("never said")}) {
            auto *item = f.context().insert(std::make_unique<DiscussionQueueItem>(
                *DiscussionQueueItem::entryForPassage(passage, QString()), f.clock()));
            item->project.set(&p);
        }
        f.context().save();
        auto room = f.room(p);
        CompositionViewModel &model = viewModelOf(*room);
        QCOMPARE(model.discussionQueue().size(), 2);
        QCOMPARE(badgeOf(*room, "marginTab_discussion"), std::optional<qsizetype>(2));

        // Discussion is left first, because notes that arrive while it shows count as read and the
        // badge would stay at 2.
        clickWidget(slotButton(*room, "marginTab_critique"));
        for (int i = 0; i < 3; ++i)
            model.postAmbientMentorTurn(QStringLiteral("A note %1.").arg(i), p);
        QCOMPARE(model.unreadAmbientCount(), 3);
        // 2 queued and 3 unread make 5. The critique tab has no badge even though it is the one
        // showing.
        QCOMPARE(badgeOf(*room, "marginTab_discussion"), std::optional<qsizetype>(5));
        QCOMPARE(badgeOf(*room, "marginTab_critique"), std::nullopt);

        clickWidget(slotButton(*room, "marginTab_discussion"));
        // Opening Discussion clears only the unread part: 5 less 3 leaves the 2 queued items,
        // which stay until they are dealt with.
        QCOMPARE(model.unreadAmbientCount(), 0);
        QCOMPARE(badgeOf(*room, "marginTab_discussion"), std::optional<qsizetype>(2));

        model.postAmbientMentorTurn(QStringLiteral("One more."), p);
        QCOMPARE(model.unreadAmbientCount(), 0);
        QCOMPARE(badgeOf(*room, "marginTab_discussion"), std::optional<qsizetype>(2));
    }

    void unreadNotesClearWhenTheRoomOpensOnDiscussion()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        // The view is built by hand because room() shows it before the test could set a count.
        // Here the count has to be set after appeared() and before show().
        f.workspace().setActiveProject(&p);
        auto view = std::make_unique<CompositionView>(f.screenContext(), p, f.tabs);
        view->resize(wide);
        view->appeared();
        // Discussion is already the chosen tab, yet the badge keeps its 4 while the window is
        // hidden: notes count as read only once they can be seen.
        viewModelOf(*view).setUnreadAmbientCount(4);
        QCOMPARE(badgeOf(*view, "marginTab_discussion"), std::optional<qsizetype>(4));
        view->show();
        MarginFixture::drainEvents();
        QCOMPARE(viewModelOf(*view).unreadAmbientCount(), 0);
        // With nothing unread and nothing queued the badge goes away altogether; it does not read
        // 0.
        QCOMPARE(badgeOf(*view, "marginTab_discussion"), std::nullopt);
    }

    void aLongLabelShrinksToFit()
    {
        MarginTabButton button;
        // The slot is set before any size is asked for, as the size hint depends on the label and
        // the count. A two-digit badge takes room from the label.
        button.setSlot({Tab::discussion, QStringLiteral("Discussion"), 12}, true);
        button.resize(400, button.sizeHint().height());
        QCOMPARE(button.labelPointSize(), 10.0);
        // Three widths cover the range: 400 is ample and gives the full 10 points, 8 pixels less
        // than the preferred width gives something between 7 and 10, and 30 is far too narrow and
        // stops at the floor of 7.
        button.resize(button.sizeHint().width() - 8, button.sizeHint().height());
        QVERIFY(button.labelPointSize() < 10.0);
        QVERIFY(button.labelPointSize() >= 7.0);
        button.resize(30, button.sizeHint().height());
        QCOMPARE(button.labelPointSize(), 7.0);
    }

    void aShrunkLabelIsDrawnWhole_data()
    {
        QTest::addColumn<QString>("label");
        // 0: no count.
        QTest::addColumn<int>("badge");
        QTest::newRow("discussion with a count") << QStringLiteral("Discussion") << 1;
        QTest::newRow("critique with a count") << QStringLiteral("Critique") << 5;
        QTest::newRow("discovery") << QStringLiteral("Discovery") << 0;
        QTest::newRow("material") << QStringLiteral("Material") << 0;
    }

    // At every width down to where the smallest size no longer fits, the
    // label is drawn smaller and whole, never cut: a tab beside the rail
    // (1440 less the rail, the margin 415 wide) reads "DISCUSSION 1".
    void aShrunkLabelIsDrawnWhole()
    {
        QFETCH(QString, label);
        QFETCH(int, badge);
        MarginTabButton button;
        // The table's 0 is turned into no badge at all, so Discovery and Material are measured
        // without a count taking up space.
        button.setSlot({Tab::discussion, label, badge ? std::optional<qsizetype>(badge) : std::nullopt}, true);
        const int height = button.sizeHint().height();
        // Each width is tried, one pixel at a time, as rounding in font metrics can make a label
        // fit at one width and be cut at the next.
        for (int width = button.sizeHint().width(); width >= 24; --width) {
            button.resize(width, height);
            // At exactly 7 points the label can shrink no further and may be cut, so only the
            // larger sizes are held to the rule. The label is compared in capitals, as the button
            // draws it.
            if (button.labelPointSize() > 7.0)
                QVERIFY2(button.shownLabel() == label.toUpper(),
                         qPrintable(QStringLiteral("%1 at %2 wide, %3 pt")
                                        .arg(button.shownLabel(), QString::number(width),
                                             QString::number(button.labelPointSize()))));
        }
    }

    // ---- The brief tab ----------------------------------------------------

    void theBriefTabListsDocumentsByRoleThenAge()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("academicPaper"));
        // The documents are stored in neither role nor age order, with the oldest, from day 1,
        // added last. An order that merely followed insertion would fail.
        f.document(p, QStringLiteral("rubric"), QStringLiteral("Rubric (Monday)"), 2);
        f.document(p, QStringLiteral("prompt"), QStringLiteral("Assignment (Tuesday)"), 3);
        f.document(p, QStringLiteral("reference"), QStringLiteral("Reference (Wednesday)"), 4);
        f.document(p, QStringLiteral("marking-scheme"), QStringLiteral("Unknown role"), 5);
        f.document(p, QStringLiteral("rubric"), QStringLiteral("Older rubric"), 1);
        auto room = f.room(p);
        // The inputs are taken straight from the piece and the model, so the order is checked
        // without reading it back from widgets.
        const RubricMarginTab::Inputs in = MarginBriefTab::inputs(&p, viewModelOf(*room));
        QStringList titles;
        QList<BriefRole> roles;
        for (const BriefDocumentSummary &summary : in.documents) {
            titles.append(summary.title);
            roles.append(summary.role);
        }
        // Prompt comes first, then rubrics from day 1, day 2 and day 5, then the reference. The
        // day 5 document has the unknown role: it is read as a rubric and sorted by age among the
        // others, so it stands ahead of the older reference.
        QCOMPARE(titles,
                 (QStringList{"Assignment (Tuesday)", "Older rubric", "Rubric (Monday)", "Unknown role",
                              "Reference (Wednesday)"}));
        QCOMPARE(roles,
                 (QList<BriefRole>{BriefRole::prompt, BriefRole::rubric, BriefRole::rubric, BriefRole::rubric,
                                   BriefRole::reference}));
        // A rubric is present, which names the tab. No audit has been run, so there is none to
        // show and none that counts as current.
        QCOMPARE(in.name, QStringLiteral("Rubric"));
        QVERIFY(!in.auditIsCurrent);
        QVERIFY(!in.audit);
    }

    void addingARubricRenamesTheThirdTab()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("academicPaper"));
        f.document(p, QStringLiteral("prompt"), QStringLiteral("The assignment"), 1);
        auto room = f.room(p);
        CompositionViewModel &model = viewModelOf(*room);
        QCOMPARE(slotButton(*room, "marginTab_slot3")->slot().label, QStringLiteral("Assignment"));
        // One open button stands for each document, so counting them tells whether the view has
        // taken in a change: 1 now, 2 after the rubric is added.
        QCOMPARE(sidebarOf(*room)
                     ->briefTab()
                     ->rubricView()
                     ->findChildren<QAbstractButton *>(QStringLiteral("margin-open-document"))
                     .size(),
                 1);
        // The writer adds a rubric in the brief sheet and closes it.
        model.setBriefSheetPresented(true);
        // Stored between the two calls, while the sheet counts as open. Setting the flag back to
        // false is then the moment for the margin to read the documents again; a document added
        // later would not be covered by this.
        f.document(p, QStringLiteral("rubric"), QStringLiteral("The rubric"), 2);
        model.setBriefSheetPresented(false);
        MarginFixture::drainEvents();
        QCOMPARE(slotButton(*room, "marginTab_slot3")->slot().label, QStringLiteral("Rubric"));
        QCOMPARE(sidebarOf(*room)
                     ->briefTab()
                     ->rubricView()
                     ->findChildren<QAbstractButton *>(QStringLiteral("margin-open-document"))
                     .size(),
                 2);
    }

    void theBriefTabsActions()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("academicPaper"), QStringLiteral("The harbor"), false);
        BriefDocument *assignment = f.document(p, QStringLiteral("prompt"), QStringLiteral("The assignment"), 1);
        f.paragraphs(p, {QStringLiteral("One.")});
        auto room = f.room(p);
        CompositionViewModel &model = viewModelOf(*room);
        RubricMarginTab *rubric = sidebarOf(*room)->briefTab()->rubricView();

        clickWidget(rubric->findChild<QAbstractButton *>(QStringLiteral("margin-open-document")));
        QVERIFY(model.briefSheetPresented());
        // Opening from a document's own button carries that document's id, so the sheet can start
        // on it.
        QCOMPARE(model.briefSheetDocumentID(), std::optional(assignment->id()));
        model.setBriefSheetPresented(false);
        MarginFixture::drainEvents();

        // The view is looked up again because closing the sheet refreshes the brief, and a pointer
        // from before that may no longer be the one on screen.
        rubric = sidebarOf(*room)->briefTab()->rubricView();
        clickWidget(rubric->findChild<QAbstractButton *>(QStringLiteral("margin-open-sheet")));
        QVERIFY(model.briefSheetPresented());
        // The general button must clear the id left by the first click, or the sheet would open on
        // the assignment again.
        QCOMPARE(model.briefSheetDocumentID(), std::nullopt);
        model.setBriefSheetPresented(false);
        MarginFixture::drainEvents();
    }

    // A paragraph chosen in the standing is highlighted, again each time.
    void theStandingHighlightsParagraphs()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("academicPaper"), QStringLiteral("The harbor"), false);
        f.paragraphs(p, {QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")});
        BriefDocument *rubricDocument = f.document(p, QStringLiteral("rubric"), QStringLiteral("Rubric"), 1);
        rubricDocument->setExtractedChecklist(paperChecklist());
        // The line's id has to match a criterion of the checklist set above, and the paragraph
        // list {2} is what gives the standing a chip to click.
        f.reading(p, {{"C1", "Thesis and argument", "Proficient", {2}, "Stated.", "Sharpen it."}});
        auto room = f.room(p);
        CompositionViewModel &model = viewModelOf(*room);
        auto *chips = sidebarOf(*room)->briefTab()->rubricView()->findChild<ParagraphChips *>();
        QVERIFY(chips);
        auto *chip = chips->findChild<QAbstractButton *>();
        // Kept before the clicks, so the test depends on the change and not on how often the room
        // has highlighted something while opening.
        const int nonce = model.highlightNonce();
        clickWidget(chip);
        clickWidget(chip);
        // The second click asks for the same paragraph, so the highlight's value does not change.
        // Only the count, up by one for each click, tells the editor to show it again.
        QCOMPARE(model.highlightNonce(), nonce + 2);
        QCOMPARE(model.editorHighlight()->paragraphIndex, 2);
        // The chip names a paragraph and no words in it, so there is no quote, and the highlight
        // stays instead of fading.
        QCOMPARE(model.editorHighlight()->quote, std::nullopt);
        QVERIFY(!model.editorHighlight()->fades);
    }

    // ---- Discovery and material ------------------------------------------

    void theDiscoveryTabReplaysTheInterview()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        {
            auto room = f.room(p);
            clickWidget(slotButton(*room, "marginTab_slot3"));
            QVERIFY(sidebarOf(*room)->discoveryTab()->showsEmptyText());
            QVERIFY(sidebarOf(*room)->discoveryTab()->turnViews().isEmpty());
        }
        // Stored while no room is open, so the new room below reads the interview as it loads.
        f.interview(p,
                    {{InterviewSpeaker::mentor, QStringLiteral("What happened on the quay?")},
                     {InterviewSpeaker::writer, QStringLiteral("My father left before the light.")}});
        auto room = f.room(p);
        // No click is needed this time: the third tab was chosen in the first room and comes back
        // with the piece.
        DiscoveryTab *tab = sidebarOf(*room)->discoveryTab();
        QVERIFY(!tab->showsEmptyText());
        const QList<CompactTurn *> turns = tab->turnViews();
        QCOMPARE(turns.size(), 2);
        QCOMPARE(turns[0]->speaker(), QStringLiteral("SCRIVET"));
        QCOMPARE(turns[1]->speaker(), QStringLiteral("YOU"));
        QCOMPARE(turns[1]->text(), QStringLiteral("My father left before the light."));
        auto *mentorName = turns[0]->findChild<QLabel *>(QStringLiteral("turnSpeaker"));
        auto *writerName = turns[1]->findChild<QLabel *>(QStringLiteral("turnSpeaker"));
        QCOMPARE(mentorName->palette().color(QPalette::WindowText), QColor(0xC9, 0x7C, 0x44));
        // Colour channels are stored as integers, so an alpha of one half need not come back as
        // exactly 0.5. It is compared as a rounded percentage.
        QCOMPARE(qRound(writerName->palette().color(QPalette::WindowText).alphaF() * 100), 50);
    }

    void theMaterialTabRanksAgainstTheStuckParagraph()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        // The notes are added in the reverse of the order expected on screen, so a list in
        // insertion order would fail.
        f.note(p, QStringLiteral("The bread at dinner, passed without a word."), 1);
        f.note(p, QStringLiteral("A logbook of small weathers kept by my father."), 2, false, CoverageDimension::voice);
        f.note(p, QStringLiteral("The quay before light; the boat leaving."), 3, true, CoverageDimension::argument);
        auto room = f.room(p);
        CompositionViewModel &model = viewModelOf(*room);
        clickWidget(slotButton(*room, "marginTab_material"));
        MaterialTab *tab = sidebarOf(*room)->materialTab();
        // Three words are enough to tell the notes apart: section() with 0 and 2 keeps the first
        // three, as in "A logbook of".
        auto texts = [tab] {
            QStringList list;
            for (MarginMaterialRow *row : tab->rows())
                list.append(row->row().text.section(QLatin1Char(' '), 0, 2));
            return list;
        };
        // With no anchor, the pinned note from day 3 comes first, then day 2, then day 1. The
        // pinned note is also the newest, so this check does not separate the two reasons.
        QCOMPARE(texts(), (QStringList{"The quay before", "A logbook of", "The bread at"}));
        QVERIFY(!tab->showsHeading());
        const QList<MarginMaterialRow *> before = tab->rows();
        QCOMPARE(before[0]->row().dimension, QStringLiteral("ARG"));
        QVERIFY(before[0]->row().pinned);
        // A note without a dimension gives an empty label, not a placeholder.
        QCOMPARE(before[2]->row().dimension, QString());

        // The paragraph shares "logbook", "weathers", "kept" and "father" with the second note,
        // which is enough to lift it above the pinned one. The other two keep their order.
        model.setMaterialRankAnchor(QStringLiteral("My father kept a logbook of the weathers."));
        QCOMPARE(texts(), (QStringList{"A logbook of", "The quay before", "The bread at"}));
        QVERIFY(tab->showsHeading());
        // The same rows, moved.
        const QList<MarginMaterialRow *> after = tab->rows();
        // Compared as sets, because the order has just changed: the same row widgets must still be
        // there, none rebuilt and none added.
        QCOMPARE(QSet<MarginMaterialRow *>(after.cbegin(), after.cend()),
                 QSet<MarginMaterialRow *>(before.cbegin(), before.cend()));
        QVERIFY(QTest::qWaitForWindowExposed(room.get()));
        clickWidget(tab->showAllButton());
        // Showing all notes drops the anchor in the model, not just the heading in the tab. The
        // list is then compared in order, so the same rows must be back exactly where they began.
        QCOMPARE(model.materialRankAnchor(), std::nullopt);
        QVERIFY(!tab->showsHeading());
        QCOMPARE(tab->rows(), before);
    }

    void anAnchorWithoutNotesStillShowsTheHeading()
    {
        MarginFixture f;
        Project &p = f.piece(QStringLiteral("personalEssay"));
        auto room = f.room(p);
        // The heading depends on the anchor alone, so it shows together with the empty text when
        // there is nothing to rank.
        viewModelOf(*room).setMaterialRankAnchor(QStringLiteral("Any paragraph."));
        viewModelOf(*room).selectMarginTab(Tab::material);
        MarginFixture::drainEvents();
        QVERIFY(sidebarOf(*room)->materialTab()->showsHeading());
        QVERIFY(sidebarOf(*room)->materialTab()->showsEmptyText());
    }

    // ---- Pictures ----------------------------------------------------------

    void pictures()
    {
        {
            MarginFixture f;
            Project &p = f.piece(QStringLiteral("academicPaper"), QStringLiteral("Tides and the harbor town"), false);
            // Headings are paragraphs of their own here, so the paper has seven paragraphs, three
            // of them headings.
            f.paragraphs(p,
                         {QStringLiteral("# Tides and the harbor town"), QStringLiteral("## Introduction"),
                          QStringLiteral("This paper asks how the harbor keeps its time, and argues that the "
                                         "town trusts the bell more than the clock."),
                          QStringLiteral("## Analysis"),
                          QStringLiteral("We read the tide tables for ten years and spoke with the pilots."),
                          QStringLiteral("## Conclusion"),
                          QStringLiteral("What the bell keeps is not the hour but the water.")});
            f.document(p, QStringLiteral("prompt"), QStringLiteral("HIST 210 final paper"), 1);
            BriefDocument *rubric = f.document(p, QStringLiteral("rubric"), QStringLiteral("Grading rubric"), 2);
            rubric->setExtractedChecklist(paperChecklist());
            f.document(p, QStringLiteral("reference"), QStringLiteral("Harbor records, 1890\u20131910"), 3);
            // The two lines differ in level and in the number of paragraphs cited, so the picture
            // shows a standing with one chip and one with two. C3 is left out and so has no
            // assessment.
            f.reading(p,
                      {{"C1",
                        "Thesis and argument",
                        "Proficient",
                        {3},
                        "The thesis is stated and held.",
                        "Name what the bell keeps in the first sentence."},
                       {"C2",
                        "Use of evidence",
                        "Developing",
                        {5, 7},
                        "Ten years of tables, one quote.",
                        "Quote the pilots."}});
            f.context().save();
            auto room = f.room(p);
            // Checked before the pictures are taken, so that a wrong default tab fails the test
            // and is not just saved as an image.
            QCOMPARE(pageShown(*room), QStringLiteral("brief"));
            QVERIFY(windowScreenshot(room.get(), wide, QStringLiteral("composition-margin-rubric-room")));
            screenshot(sidebarOf(*room), QStringLiteral("composition-margin-rubric"));
        }
        {
            MarginFixture f;
            Project &p = f.piece(QStringLiteral("personalEssay"));
            f.interview(
                p,
                {{InterviewSpeaker::mentor, QStringLiteral("What do you remember first about the quay?")},
                 {InterviewSpeaker::writer,
                  QStringLiteral("The cold. My hands in my pockets, and the boat already moving "
                                 "before the light came up.")},
                 {InterviewSpeaker::mentor, QStringLiteral("Who was on the boat, and who stayed behind with you?")},
                 {InterviewSpeaker::writer, QStringLiteral("My father. Nobody stayed; I was alone.")}});
            f.note(p, QStringLiteral("The bread passed at dinner instead of an answer."), 1);
            // Opened with the interview and a single note in place. The remaining notes are stored
            // later, while this room stays open.
            auto room = f.room(p);
            clickWidget(slotButton(*room, "marginTab_slot3"));
            QCOMPARE(pageShown(*room), QStringLiteral("discovery"));
            screenshot(sidebarOf(*room), QStringLiteral("composition-margin-discovery"));
            closeUp(sidebarOf(*room)->tabBar(), QStringLiteral("composition-margin-tabbar"), 3);

            f.note(p, QStringLiteral("A logbook of small weathers, each day a single line in his hand."), 2, false,
                   CoverageDimension::voice);
            f.note(p, QStringLiteral("The quay before light; the boat already leaving."), 3, true,
                   CoverageDimension::argument);
            f.note(p, QStringLiteral("He never said where he was going."), 4, false, CoverageDimension::tension);
            // The three notes above went into the store without passing through the open model, so
            // it has to load the piece again before the material tab can list them.
            viewModelOf(*room).loadFromProject(p);
            // The sentence shares "logbook", "line" and "day" with the note from day 2, so there
            // is a ranking for the picture to show.
            viewModelOf(*room).setMaterialRankAnchor(
                QStringLiteral("Years later I found his logbook, a line of weather for every day."));
            viewModelOf(*room).selectMarginTab(Tab::material);
            // Set once Material is the chosen tab: with Discussion on screen the count would be
            // cleared, and the badge would be missing from the picture.
            viewModelOf(*room).setUnreadAmbientCount(3);
            MarginFixture::drainEvents();
            screenshot(sidebarOf(*room), QStringLiteral("composition-margin-material-ranked"));
        }
    }
};

QTEST_MAIN(TestMarginSidebar)
#include "tst_margin_sidebar.moc"
