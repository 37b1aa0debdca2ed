// The rubric pill and panel in the editor header of an academic paper: the
// brief chip until there is a standing, the pill's counts against the
// panel's low cells, the panel's grid, popover and link to the margin.

#include "ScreenFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "brief/views/BriefChip.h"
#include "brief/views/RubricCriterionViews.h"
#include "brief/views/RubricLevelChip.h"
#include "composition/CompositionView.h"
#include "composition/CompositionWorkbench.h"
#include "composition/EditorHeader.h"
#include "composition/EditorPane.h"
#include "composition/HeaderPillLabel.h"
#include "composition/RubricHeaderPanel.h"
#include "composition/RubricHeaderPill.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/RememberedMarginTabs.h"
#include "core/Uuid.h"
#include "design/Popover.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "papercheck/ParagraphChips.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Splitting on blank lines gives six parts, counted from 0: the title, the opening sentence, then
// Method and Findings with one body paragraph apiece. The fixture stores the parts as paragraphs
// and read() puts the whole text in a draft, so a paragraph number in a reading refers to this
// order. Moving or adding a part shifts the index that the paragraph chip check expects.
const QString paperText =
    QStringLiteral("# Tides and the harbor town\n\n"
                   "This paper asks how a harbor town keeps its time when the tide, not the clock, sets the day.\n\n"
                   "## Method\n\n"
                   "We read ten years of tide tables and spoke with the pilots who still ring the bell.\n\n"
                   "## Findings\n\n"
                   "The pilots trust the bell more than the clock, and the town follows the pilots.");

// Builds a checklist with ids "c1", "c2" and so on. The count has to stay between 0 and 5, because
// names.at(i) has five entries and no fallback.
BriefChecklist rubric(int criteria)
{
    const QStringList names = {QStringLiteral("Thesis and argument"), QStringLiteral("Use of evidence"),
                               QStringLiteral("Structure and flow"), QStringLiteral("Engagement with sources"),
                               QStringLiteral("Style and mechanics")};
    BriefChecklist checklist;
    // The ids count from 1 while the loop counts from 0, so rubric(2) holds c1 and c2. read()
    // forms its ids the same way, which is what joins a reading's lines to these criteria.
    for (int i = 0; i < criteria; ++i)
        checklist.rubric.push_back({QStringLiteral("c%1").arg(i + 1), names.at(i), std::nullopt,
                                    QStringLiteral("Makes the case without a gap."), QStringLiteral("Makes the case."),
                                    std::nullopt});
    // The order runs from best to worst. The tests below rest on it: the first two levels are
    // counted together as "meet", and the last two become warning segments under their own names.
    checklist.rubricLevels = {QStringLiteral("Exemplary"), QStringLiteral("Proficient"), QStringLiteral("Developing"),
                              QStringLiteral("Beginning")};
    return checklist;
}

// Holds one academic paper and the room that shows it. A test first shapes the data with
// addRubric() and read(), then calls show() and works through the accessors at the end. A rubric
// may also be added once the room is up, which is how the change from chip to pill is tested.
class PillFixture : public ScreenFixture {
public:
    RememberedMarginTabs tabs;
    Project *piece = nullptr;
    // Null until show() runs, and the accessors below dereference it without a check, so show()
    // has to come first. As the last member it is also destroyed first, while the tabs and the
    // base fixture it was built from still exist.
    std::unique_ptr<CompositionView> room;

    PillFixture()
    {
        piece = project(QStringLiteral("Tides"), 1, Phase::composition);
        // The type is set before any room is built, so the header is made for an academic paper
        // from the start.
        piece->writingTypeRaw.set(QStringLiteral("academicPaper"));
        prompt(piece, QStringLiteral("Write a paper"), 0, Phase::composition);
        const QStringList parts = paperText.split(QStringLiteral("\n\n"));
        // The loop index is handed to the paragraph as well, so the stored paragraphs carry 0 to 5
        // in the order of the text.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(parts[i], i, clock()));
            paragraph->project.set(piece);
        }
        context().save();
        // The project is made active before the next loop, because that loop dereferences
        // workspace().activePrompt() to get the id it gives to the paragraphs.
        workspace().setActiveProject(piece);
        for (Paragraph *paragraph : piece->paragraphs())
            paragraph->promptID.set(workspace().activePrompt()->id());
        context().save();
    }

    // Adds a rubric document whose checklist is already extracted, so no extraction has to run in
    // the test. With the room already showing, let events run afterwards before checking the
    // header.
    void addRubric(int criteria = 5)
    {
        // The context takes over the new object and hands back a plain pointer, which is then used
        // to attach the document to the piece.
        auto *document = context().insert(std::make_unique<BriefDocument>(
            BriefRole::rubric, QStringLiteral("Rubric"), QStringLiteral("The rubric."), std::nullopt, clock()));
        document->project.set(piece);
        document->setExtractedChecklist(rubric(criteria));
        context().save();
    }

    // A reading of a draft of the piece; levels by criterion, in order
    // (empty: no line).
    Draft *read(const QStringList &levels)
    {
        // The draft gets the number 1 and the present clock time. aReadingOfAnEarlierDraft() later
        // adds number 2 at a later time to make this one the earlier draft.
        auto *draft = context().insert(std::make_unique<Draft>(DraftKind::fullDraft, paperText, 1, clock()));
        draft->project.set(piece);
        draft->promptID.set(workspace().activePrompt()->id());
        // One id serves both the result and the name of its results file, so the two have to be
        // made from the same value.
        const QUuid id = newUuid();
        auto *reading = context().insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, clock().now(),
                                                                          CritiqueResult::resultsFileName(id)));
        reading->draft.set(draft);
        std::vector<CritiqueRubricLine> lines;
        // An empty level skips the line but still uses up its position, so later criteria keep
        // their ids. For example, Proficient, Good, Good, empty, Beginning yields lines for c1,
        // c2, c3 and c5, and c4 is left unrated.
        for (qsizetype i = 0; i < levels.size(); ++i) {
            if (!levels[i].isEmpty())
                lines.push_back({QStringLiteral("c%1").arg(i + 1),
                                 QString(),
                                 levels[i],
                                 {1},
                                 QStringLiteral("The thesis comes in the first paragraph."),
                                 QStringLiteral("Name the counter-argument.")});
        }
        reading->setRubricAssessment(lines);
        context().save();
        return draft;
    }

    // Opens the room at a fixed size, so that layout and screenshots don't vary, and lets pending
    // events run so that a test can check the header straight away.
    void show()
    {
        room = std::make_unique<CompositionView>(screenContext(), *piece, tabs);
        room->resize(1440, 900);
        room->show();
        room->appeared();
        drainEvents();
    }

    EditorPane *pane() { return room->workbench()->editorPane(); }
    EditorHeader *header() { return pane()->header(); }
    RubricHeaderPill *pill() { return header()->rubricPill(); }
    // Null while the panel is closed, which the tests use as their check that it is gone. Ask for
    // it again after a click instead of keeping the pointer, since closing takes the panel away.
    RubricHeaderPanel *panel() { return header()->rubricPanel(); }
};

// The numbers of the pill's warning segments, added up.
int warnedCount(const RubricHeaderPill &pill)
{
    int sum = 0;
    // The count is the text before the first space, so "1 Developing" and "2 Beginning" add up to
    // 3. A warning segment that did not start with a number would add 0.
    for (const HeaderPillSegment &segment : pill.label()->segments()) {
        if (segment.isWarning)
            sum += segment.text.section(QLatin1Char(' '), 0, 0).toInt();
    }
    return sum;
}

// Puts "!" after a warning segment, so that one list comparison checks wording, order and warning
// state together: "2 Beginning!" warns, "1 unrated" does not.
QStringList segmentTexts(const RubricHeaderPill &pill)
{
    QStringList texts;
    for (const HeaderPillSegment &segment : pill.label()->segments())
        texts.append(segment.text + (segment.isWarning ? QStringLiteral("!") : QString()));
    return texts;
}

} // namespace

// The tests build their own fixture, so no rubric or reading carries over from one to the next.
// What they do share is the reduce motion setting, which the motion test has to put back.
class TestRubricHeaderPill : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt then points its standard locations at test directories, which keeps the run away from
        // the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // A fixed locale keeps text formatted through the default locale the same on every
        // machine, since the tests compare whole strings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // With motion the panel unrolls and fades in under the status row and
    // goes back the same way before it is taken away; under reduce motion
    // (every other test) it comes and goes at once.
    void thePanelComesAndGoesWithMotion()
    {
        PillFixture f;
        f.addRubric(3);
        f.read({QStringLiteral("Proficient"), QStringLiteral("Beginning"), QString()});
        f.show();
        // Motion is turned on after the room is up, so the checks that follow concern the panel's
        // own transition.
        setReduceMotion(false);
        // A failed QVERIFY returns from the function at once. The guard still runs then, so a
        // failure here does not leave motion on for the tests that follow.
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        f.pill()->label()->click();
        QVERIFY(f.panel());
        // The slot is the panel's parent and outlives it. The pointer is kept because the slot has
        // to be checked after the panel is gone.
        QWidget *slot = f.panel()->parentWidget();
        QVERIFY(transitions::isPlaying(slot));
        QVERIFY(transitions::isPlaying(f.pill()->label()));
        // This polls while events run, which is what lets the transition advance to its end.
        QTRY_VERIFY(!transitions::isPlaying(slot));
        QVERIFY(f.panel()->isVisible());
        QVERIFY(
            windowScreenshot(f.room.get(), QSize(1440, 900), QStringLiteral("composition-rubric-panel-after-motion")));
        f.pill()->label()->click();
        QVERIFY(transitions::isPlaying(slot));
        // The panel must still exist right after the closing click, because it is what gets
        // animated. It goes away once the transition ends, and the slot is hidden by then.
        QVERIFY(f.panel());
        QTRY_VERIFY(!f.panel());
        QVERIFY(slot->isHidden());

        // The third click opens the panel again, this time with reduce motion on, so it must be
        // visible at once with nothing playing.
        setReduceMotion(true);
        f.pill()->label()->click();
        QVERIFY(!transitions::isPlaying(f.panel()->parentWidget()));
        QVERIFY(f.panel()->isVisible());
    }

    // Without a rubric the brief chip holds the place; with one and no
    // reading the pill counts the criteria.
    void theChipStandsUntilThereIsAStanding()
    {
        PillFixture f;
        f.show();
        QVERIFY(f.header()->briefChip()->isVisible());
        QVERIFY(!f.pill()->isVisible());
        // The rubric arrives while the room is on screen, so the header has to react to the saved
        // change without being rebuilt by the test.
        f.addRubric(1);
        drainEvents();
        QVERIFY(!f.header()->briefChip()->isVisible());
        QVERIFY(f.pill()->isVisible());
        QCOMPARE(segmentTexts(*f.pill()), QStringList({QStringLiteral("Rubric"), QStringLiteral("1 criterion")}));
        QCOMPARE(f.pill()->label()->toolTip(),
                 QStringLiteral("Run a reading to estimate where the paper stands on each criterion."));
        f.pill()->label()->click();
        drainEvents();
        QVERIFY(f.panel());
        QCOMPARE(f.panel()->footerNote(), QStringLiteral("Run a reading to see where you stand"));
        // A criterion without a level shows an en dash in its cell.
        QCOMPARE(f.panel()->cells().first()->property("level").toString(), QStringLiteral("\u2013"));
    }

    // Levels written otherwise than the list ("beginning", "developing")
    // count under the level they match: the pill warns of exactly the cells
    // the panel draws low.
    void thePillCountsThePanelsLowCells()
    {
        // The five criteria split into 1 meet (c1), 1 Developing (c4), 2 Beginning (c2 and c3) and
        // 1 unrated (c5). The lower case in c2 and the trailing space in c3 must not make levels
        // of their own.
        PillFixture f;
        f.addRubric(5);
        f.read({QStringLiteral("Proficient"), QStringLiteral("beginning"), QStringLiteral("Beginning "),
                QStringLiteral("developing"), QString()});
        f.show();
        QVERIFY(f.pill()->isVisible());
        QCOMPARE(f.pill()->objectName(), QStringLiteral("rubricPill"));
        QCOMPARE(segmentTexts(*f.pill()),
                 QStringList({QStringLiteral("Rubric"), QStringLiteral("1 meet"), QStringLiteral("1 Developing!"),
                              QStringLiteral("2 Beginning!"), QStringLiteral("1 unrated")}));
        QVERIFY(!f.panel());
        QVERIFY(!f.pane()->rubricExpanded());
        closeUp(f.pill(), QStringLiteral("composition-rubric-pill"), 2);

        f.pill()->label()->click();
        drainEvents();
        QVERIFY(f.pane()->rubricExpanded());
        QVERIFY(f.panel() && f.panel()->isVisible());
        QCOMPARE(f.panel()->objectName(), QStringLiteral("rubricPanel"));
        QCOMPARE(f.pill()->label()->toolTip(), QStringLiteral("Hide the rubric"));
        QVERIFY(f.pill()->label()->isOpen());
        // The low cells are counted from the panel's own properties and the warnings from the
        // pill's text. Comparing the two catches a change that reaches one side and not the other;
        // here both give 3, for c2, c3 and c4.
        int low = 0;
        for (QAbstractButton *cell : f.panel()->cells())
            low += cell->property("low").toBool() ? 1 : 0;
        QCOMPARE(low, 3);
        QCOMPARE(warnedCount(*f.pill()), low);
        // Five criteria: three rows, the last with an empty second cell.
        QCOMPARE(f.panel()->gridIDs(),
                 QList<QStringList>({{QStringLiteral("c1"), QStringLiteral("c4")},
                                     {QStringLiteral("c2"), QStringLiteral("c5")},
                                     {QStringLiteral("c3"), QString()}}));
        QCOMPARE(f.panel()->footerNote(), QString());

        // A criterion opens its detail in a popover; the link shows the
        // brief in the margin.
        f.panel()->cellFor(QStringLiteral("c2"))->click();
        drainEvents();
        QCOMPARE(f.panel()->openCriterion(), std::optional<QString>(QStringLiteral("c2")));
        QVERIFY(f.panel()->popover() && f.panel()->popover()->isVisible());
        QVERIFY(f.panel()->popover()->findChild<RubricCriterionDetail *>());
        QVERIFY(windowScreenshot(f.room.get(), QSize(1440, 900), QStringLiteral("composition-rubric-panel-open"),
                                 {f.panel()->popover()}));
        // A paragraph chip closes the popover, then highlights the paragraph
        // without fading.
        auto *chips = f.panel()->popover()->findChild<ParagraphChips *>();
        QVERIFY(chips);
        QList<QAbstractButton *> chipButtons = chips->findChildren<QAbstractButton *>();
        QVERIFY(!chipButtons.isEmpty());
        // This click closes the popover the buttons belong to, so neither the buttons nor the
        // chips are used after it.
        chipButtons.first()->click();
        drainEvents();
        QVERIFY(!f.panel()->openCriterion());
        QVERIFY(!f.panel()->popover());
        QVERIFY(f.room->viewModel()->editorHighlight());
        // The 1 is the paragraph number that read() writes into its lines. Counted from 0 it is
        // the opening sentence, below the title.
        QCOMPARE(f.room->viewModel()->editorHighlight()->paragraphIndex, 1);
        QVERIFY(!f.room->viewModel()->editorHighlight()->fades);
        QVERIFY(windowScreenshot(f.room.get(), QSize(1440, 900), QStringLiteral("composition-rubric-panel")));
        QCOMPARE(f.panel()->openPanelButton()->text(), QStringLiteral("Open in Rubric panel"));
        QCOMPARE(f.panel()->openPanelButton()->toolTip(), QStringLiteral("Show the rubric in the margin"));
        f.panel()->openPanelButton()->click();
        QCOMPARE(f.room->viewModel()->marginTab(), CompositionViewModel::MarginTab::rubric);

        // Closing through the pill takes the panel away; the flag stays the pane's.
        f.pill()->label()->click();
        drainEvents();
        QVERIFY(!f.pane()->rubricExpanded());
        QVERIFY(!f.panel());
        // Setting the flag on the pane opens the panel without a click on the pill and without
        // waiting for events.
        f.pane()->setRubricExpanded(true);
        QVERIFY(f.panel());
    }

    // Every stop of a criterion's popover shows where the keyboard is: the
    // page it scrolls and its paragraph chips.
    void everyStopOfTheCriterionPopoverShowsTheFocus()
    {
        PillFixture f;
        f.addRubric(5);
        f.read({QStringLiteral("Proficient"), QStringLiteral("beginning"), QStringLiteral("Beginning "),
                QStringLiteral("developing"), QString()});
        f.show();
        f.pill()->label()->click();
        drainEvents();
        QVERIFY(f.panel());
        f.panel()->cellFor(QStringLiteral("c2"))->click();
        drainEvents();
        Popover *popover = f.panel()->popover();
        QVERIFY(popover && popover->isVisible());
        const QList<TabStop> stops = walkTabCycle(popover);
        const QStringList names = stopNames(stops);
        // The scrolling page must be among the stops found. Without this check the next one could
        // pass simply because the walk missed it.
        QVERIFY2(names.contains(QStringLiteral("rubricCriterionScroll")), qPrintable(names.join(u", ")));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // A level the rubric doesn't list ("Good") reads as the reading wrote it
    // in the pill's counts, the panel's cells and the margin's tab alike;
    // only a criterion without a level is unrated.
    void aLevelOffTheScaleReadsTheSameEverywhere()
    {
        // "Good" is not in the rubric's list, so c2 and c3 get a segment under that name, placed
        // after the listed levels and before the unrated count. It carries no warning, as there is
        // no place on the scale to call it low.
        PillFixture f;
        f.addRubric(5);
        f.read({QStringLiteral("Proficient"), QStringLiteral("Good"), QStringLiteral("Good"), QString(),
                QStringLiteral("Beginning")});
        f.show();
        QCOMPARE(segmentTexts(*f.pill()),
                 QStringList({QStringLiteral("Rubric"), QStringLiteral("1 meet"), QStringLiteral("1 Beginning!"),
                              QStringLiteral("2 Good"), QStringLiteral("1 unrated")}));
        QVERIFY(f.pill()->label()->toolTip().contains(
            QStringLiteral("Levels the rubric doesn't list are shown as the reading gave them.")));
        closeUp(f.pill(), QStringLiteral("composition-rubric-pill-off-scale"), 2);
        f.pane()->setRubricExpanded(true);
        drainEvents();
        QStringList cellLevels;
        for (QAbstractButton *cell : f.panel()->cells())
            cellLevels.append(cell->property("level").toString());
        QCOMPARE(cellLevels.count(QStringLiteral("Good")), 2);
        QCOMPARE(cellLevels.count(QStringLiteral("\u2013")), 1);
        QVERIFY(!f.panel()->cellFor(QStringLiteral("c2"))->property("low").toBool());

        f.panel()->openPanelButton()->click();
        drainEvents();
        QCOMPARE(f.room->viewModel()->marginTab(), CompositionViewModel::MarginTab::rubric);
        QStringList chipLevels;
        // The search covers the whole room and also returns hidden chips, so the visible ones are
        // picked out before counting.
        for (RubricLevelChip *chip : f.room->findChildren<RubricLevelChip *>()) {
            if (chip->isVisible())
                chipLevels.append(chip->text());
        }
        QCOMPARE(chipLevels.count(QStringLiteral("Good")), 2);
        QVERIFY(windowScreenshot(f.room.get(), QSize(1440, 900), QStringLiteral("composition-rubric-off-scale")));
    }

    // A reading of an earlier draft says so in the pill and the footer and
    // dims every cell.
    void aReadingOfAnEarlierDraft()
    {
        PillFixture f;
        f.addRubric(2);
        f.read({QStringLiteral("Exemplary"), QStringLiteral("Proficient")});
        // Five minutes, in milliseconds. The second draft is therefore later in time as well as
        // higher in number.
        f.clock().advance(5 * 60 * 1000);
        // The new draft has the same text, piece and prompt but no reading. The reading stays
        // attached to draft 1, and that is what makes it one of an earlier draft.
        auto *newer = f.context().insert(std::make_unique<Draft>(DraftKind::fullDraft, paperText, 2, f.clock()));
        newer->project.set(f.piece);
        newer->promptID.set(f.workspace().activePrompt()->id());
        f.context().save();
        f.show();
        // Exemplary and Proficient are counted together as "2 meet", and the note about the
        // earlier draft follows as a segment without a warning.
        QCOMPARE(segmentTexts(*f.pill()),
                 QStringList({QStringLiteral("Rubric"), QStringLiteral("2 meet"), QStringLiteral("earlier draft")}));
        QVERIFY(f.pill()->label()->toolTip().contains(QStringLiteral("That reading was of an earlier draft.")));
        f.pane()->setRubricExpanded(true);
        drainEvents();
        QCOMPARE(f.panel()->footerNote(), QStringLiteral("From an earlier draft"));
    }
};

// Supplies main() and runs the private slots in turn. The .moc file is included below because a
// class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestRubricHeaderPill)
#include "tst_rubric_header_pill.moc"
