/*
 * Drives the critique screen and its parts as a user would, with clicks, keys and tab stops, and
 * checks what they show and what they change. The smaller tests build a single widget from
 * hand-made values. The larger ones set up an Env, queue replies on its model server, open a
 * CritiqueView and wait until its view model is idle. Replies must be queued before the view is
 * opened, as opening it on a piece with a draft starts a reading. Parts of the view are fetched
 * anew after a change that can replace them, and tests that turn motion on turn it off again when
 * they leave.
 */
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "ScrollPlace.h"
#include "TabCycle.h"
#include "ThreadPoolHold.h"
#include "core/CritiqueTestSupport.h"
#include "core/Text.h"
#include "core/WorkPool.h"
#include "critique/ChangeRecipientSheet.h"
#include "critique/CompletedCritiqueView.h"
#include "critique/CritiqueBars.h"
#include "critique/CritiqueChips.h"
#include "critique/CritiqueHeader.h"
#include "critique/CritiquePanels.h"
#include "critique/CritiqueView.h"
#include "critique/ReaderExperienceViews.h"
#include "critique/RecipientPicker.h"
#include "critique/RecipientSurface.h"
#include "critique/StreamingProgress.h"
#include "design/BusyIndicator.h"
#include "design/DisclosureHeader.h"
#include "design/LongText.h"
#include "design/ScrivetFonts.h"
#include "design/SelectableText.h"
#include "design/Switch.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ParagraphCitations.h"
#include "papercheck/PaperCheckPanel.h"

#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using Kind = CritiqueViewModel::Phase::Kind;

namespace {

// Views are opened at this size and screenshots are taken at the same one, so the two have to
// change together.
const QSize screenSize(1440, 900);

// Counted from 0, with the headings as paragraphs of their own, the aside about weather is
// paragraph 4 and the closing one 5. fullReading() cites these numbers and quotes the aside word
// for word, so an edit here has to be carried over there.
const QString paperBody = QStringLiteral(
    "# Introduction\n\nThe opening paragraph sets out the claim about river towns.\n\nA second thought on trade.\n\n"
    "# Methods\n\nThe next paragraph wanders off into a long aside about weather and ferries.\n\nThe closing "
    "paragraph returns, too quickly, to the claim.");

// A reading with every part the screen shows.
QStringList fullReading()
{
    // The list is cut in awkward places on purpose: the central argument and the opening hook both
    // run over from one piece into the next. The letter at the end has Windows line ends, a link
    // and a line beginning "#rivers", which is no heading since no space follows the sign.
    return {
        QStringLiteral("<readiness>close: The argument holds, but the middle drifts.</readiness>\n"),
        QStringLiteral("<central_argument>The essay argues that river towns grew from trade, not "),
        QStringLiteral("from defence.</central_argument>\n<opening_hook>It opens on the claim and "),
        QStringLiteral("earns attention at once.</opening_hook>\n"),
        QStringLiteral("<disengagement>\u00B62: the aside about weather loses the thread.</disengagement>\n"),
        QStringLiteral("<recipient_simulation>A grader nods through the opening, slows at the aside, and ends "
                       "unsure the claim was proved.</recipient_simulation>\n<findings>\n"),
        QStringLiteral("<finding category=\"structural\" paragraph=\"4\" quote=\"long aside about weather\"><summary>"
                       "The aside stalls the argument.</summary><reader_impact>The reader loses the thread."
                       "</reader_impact><recommendation>Cut the aside.</recommendation></finding>\n"),
        QStringLiteral("<finding category=\"tonal\" paragraph=\"5\"><summary>The ending rushes.</summary>"
                       "<reader_impact>It feels abrupt.</reader_impact><recommendation>Slow down.</recommendation>"
                       "</finding>\n</findings>\n"),
        QStringLiteral("<rubric><criterion id=\"thesis\" name=\"Thesis\" level=\"Good\" paragraphs=\"1\"><evidence>"
                       "The claim is stated at once and held.</evidence><next_level>Name the counter-claim."
                       "</next_level></criterion><criterion id=\"evidence\" name=\"Evidence\" level=\"Weak\">"
                       "<evidence>Trade figures are asserted, not shown.</evidence></criterion></rubric>\n"),
        QStringLiteral("<confirmations><confirmation paragraph=\"1\"><summary>A clear claim.</summary><reader_impact>"
                       "Sets expectations.</reader_impact></confirmation></confirmations>\n"),
        QStringLiteral("<full_critique># Dear writer\r\n\r\nThis is **close**. See [the guide](http://example.com) "
                       "before you revise.\r\n\r\n#rivers deserve a second look.</full_critique>"),
    };
}

// The two ids are the ones fullReading() uses in its rubric, and the levels it awards, Good and
// Weak, are both on this scale.
BriefChecklist paperChecklist()
{
    BriefChecklist checklist = auditableChecklist();
    checklist.rubric.push_back({QStringLiteral("thesis"), QStringLiteral("Thesis"), {}, {}});
    checklist.rubric.push_back({QStringLiteral("evidence"), QStringLiteral("Evidence"), {}, {}});
    checklist.rubricLevels = {QStringLiteral("Excellent"), QStringLiteral("Good"), QStringLiteral("Weak")};
    return checklist;
}

// Builds the data and the workspace that a CritiqueView needs and opens the view on them. An Env
// has to outlive the views it opened, since they are made from its ScreenContext; the tests
// declare it first, so that it is destroyed last.
class Env : public ScreenFixture {
public:
    Env()
    {
        // The section memory is shared by the whole process. Without clearing it, the section that
        // one test left open could decide where the next test starts.
        CritiqueSectionMemory::shared()->lastSection.clear();
        CritiqueSectionMemory::shared()->seenReadings.clear();
        screen = std::make_unique<ScreenContext>(screenContext());
    }

    // Stores a piece of the given writing type and makes it the active one. The body is stored
    // twice, split into paragraphs in their order and whole as the body of a draft, so that both
    // agree. The clock then moves on ten minutes, which gives whatever a test does next a later
    // time than the set-up.
    Project *piece(const QString &body, const QString &type)
    {
        Project *p = project(QStringLiteral("River Towns and the Trade Routes"));
        p->writingTypeRaw.set(type);
        Prompt *pr = prompt(p, QStringLiteral("Prompt"));
        int order = 0;
        for (const QString &text : text::splitIntoParagraphs(body)) {
            Paragraph *para = paragraph(p, text);
            para->promptID.set(pr->id());
            para->orderIndex.set(order++);
        }
        Draft *d = draft(p, pr->id(), 1, 5);
        d->body.set(body);
        context().save();
        workspace().setActiveProject(p);
        workspace().setActivePrompt(pr);
        clock().set(clock().now().addSecs(600));
        return p;
    }

    // A piece of the academic type with a rubric document whose checklist is already extracted.
    // Tests that want the rubric section and the paper check start from this; the essays from
    // piece() alone show neither.
    Project *paper()
    {
        Project *p = piece(paperBody, QStringLiteral("academicPaper"));
        auto *doc = context().insert(std::make_unique<BriefDocument>(
            BriefRole::rubric, QStringLiteral("Rubric"), QStringLiteral("Grade it."), std::nullopt, clock()));
        doc->project.set(p);
        doc->setExtractedChecklist(paperChecklist());
        context().save();
        return p;
    }

    // Calls appeared() by hand, as no room does it here. For a piece with a draft that sets off
    // the first reading, which is why the tests queue a reply before they call this and never
    // start that reading themselves.
    std::unique_ptr<CritiqueView> open()
    {
        auto view = std::make_unique<CritiqueView>(*screen);
        view->resize(screenSize);
        view->show();
        view->appeared();
        return view;
    }

    // True tells that the view model has come to rest, not that the reading succeeded; tests look
    // at the content for that. Work that follows a reading, such as the audit of a paper, counts
    // as busy too.
    bool waitIdle(CritiqueView &view, int ms = 10000)
    {
        CritiqueViewModel *vm = view.viewModel();
        // An idle view model will not send becameIdle again, so waiting for it here would run into
        // the timeout.
        if (!vm->isBusy())
            return true;
        QSignalSpy idle(vm, &CritiqueViewModel::becameIdle);
        return idle.wait(ms) || !vm->isBusy();
    }

    std::unique_ptr<ScreenContext> screen;
};

// Gives the view's current content as a T, or null when something else is on screen. Events are
// handled first, so that a pending change of content has happened. The pointer is good until the
// view changes its content again; banners() therefore asks anew after selecting a reading.
template <typename T>
T *shown(CritiqueView &view)
{
    drainEvents();
    return qobject_cast<T *>(view.content());
}

// Searches all levels below the widget and gives null when nothing has both the name and the type,
// so a test can also use it to check that a part is absent.
template <typename T = QWidget>
T *named(QWidget *in, const QString &name)
{
    return in->findChild<T *>(name);
}

// What the labels inside `widget` read, each in full.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    // A label that shows a shortened text keeps the whole of it in its tool tip, so the tip is
    // preferred where there is one.
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts.append(label->toolTip().isEmpty() ? label->text() : label->toolTip());
    return texts;
}

// Looks at the widget's own effect alone. A widget without one counts as fully opaque, even if a
// parent is dimmed.
double opacityOf(QWidget *widget)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Paragraphs of a letter, at least `length` characters together.
QList<ClosingLetterBlock> longLetterParagraphs(qsizetype length)
{
    // The paragraphs differ in length, from one to nine copies of the sentence, and the last one
    // may carry the total past the length asked for. Every twelfth block, starting with the first,
    // has its flag set.
    QList<ClosingLetterBlock> paragraphs;
    qsizetype total = 0;
    for (int i = 0; total < length; ++i) {
        const QString text =
            QStringLiteral("Letter paragraph %1: the ledgers keep the harbour's silences. ").arg(i).repeated(1 + i % 9);
        paragraphs.append({text, i % 12 == 0});
        total += text.size();
    }
    return paragraphs;
}

} // namespace

class tst_critique_panels : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests, so that text is measured and drawn in the application's fonts
    // from the first widget on.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    // With no reading possible the popover dims and stops its actions; its
    // rows still open readings.
    void readingsPopoverWhenNoReadingCanStart()
    {
        CritiqueReadingSummary a;
        a.id = QUuid::createUuid();
        a.createdAt = QDateTime(QDate(2026, 3, 4), QTime(15, 7));
        a.draftVersion = 2;
        a.readiness = CritiqueReadiness::close;
        a.findingsCount = 3;
        a.isLatest = true;
        a.ranGrammarCheck = true;
        a.rubricSummary = QStringLiteral("Thesis Good \u00B7 Evidence Weak");
        // The second reading has no readiness and no version but does have a section title, so the
        // two rows cover both a full and a sparse summary.
        CritiqueReadingSummary b;
        b.id = QUuid::createUuid();
        b.createdAt = a.createdAt.addDays(-1);
        b.findingsCount = 1;
        b.sectionTitle = QStringLiteral("Methods");
        // One counter serves the three actions that start a reading, so a value of 0 at the end
        // means that none of them ran.
        int started = 0;
        QList<QUuid> selected;
        ReadingsPopover::Inputs inputs;
        inputs.summaries = {a, b};
        inputs.displayedID = a.id;
        inputs.canRun = false;
        inputs.onNewReading = [&] { ++started; };
        inputs.onSecondRead = [&] { ++started; };
        inputs.onSelect = [&](const QUuid &id) { selected.append(id); };
        inputs.sections = {
            {CritiqueSectionScope{QStringLiteral("Methods"), 3, 4}, QStringLiteral("Methods \u00B7 20 words")}};
        inputs.onReadSection = [&](const CritiqueSectionScope &) { ++started; };
        ReadingsPopover popover(inputs);
        popover.show();
        QVERIFY(!popover.newReadingButton()->isEnabled());
        QVERIFY(!popover.secondReadButton()->isEnabled());
        QVERIFY(!popover.sectionMenuButton()->isEnabled());
        QCOMPARE(opacityOf(popover.newReadingButton()), 0.45);
        // Qt does not turn a click on a disabled button into a press, so this checks that the
        // dimmed look and the real state go together.
        QTest::mouseClick(popover.newReadingButton(), Qt::LeftButton);
        QCOMPARE(started, 0);
        QCOMPARE(popover.countLabel()->text(), QStringLiteral("2"));
        QCOMPARE(popover.rows().size(), 2);
        QVERIFY(popover.rows().at(1)->isEnabled());
        QCOMPARE(opacityOf(popover.rows().at(1)), 1.0);
        // Rows do not depend on canRun: the row of the earlier reading hands on its own id, not
        // its place in the list.
        QTest::mouseClick(popover.rows().at(1), Qt::LeftButton);
        QCOMPARE(selected, QList<QUuid>{b.id});
        // The reading on screen carries the eye; the other does not.
        QVERIFY(named(popover.rows().at(0), QStringLiteral("critique-reading-on-screen")));
        QVERIFY(!named(popover.rows().at(1), QStringLiteral("critique-reading-on-screen")));
        screenshot(&popover, QStringLiteral("critique-readings-popover-dimmed"));
    }

    // Every stop of the readings popover shows where the keyboard is: its
    // actions while a reading can start, and each reading's row, the one on
    // screen and the others.
    void everyStopOfTheReadingsShowsTheFocus_data()
    {
        QTest::addColumn<bool>("canRun");
        QTest::newRow("a reading can start") << true;
        QTest::newRow("a reading runs") << false;
    }
    void everyStopOfTheReadingsShowsTheFocus()
    {
        // Both states are walked because they have different stops: a disabled button is not part
        // of the tab order.
        QFETCH(bool, canRun);
        CritiqueReadingSummary a;
        a.id = QUuid::createUuid();
        a.createdAt = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        a.findingsCount = 2;
        a.isLatest = true;
        CritiqueReadingSummary b;
        b.id = QUuid::createUuid();
        b.createdAt = a.createdAt.addDays(-1);
        b.findingsCount = 1;
        ReadingsPopover::Inputs inputs;
        inputs.summaries = {a, b};
        inputs.displayedID = a.id;
        inputs.canRun = canRun;
        inputs.onNewReading = [] {};
        inputs.onSecondRead = [] {};
        inputs.onSelect = [](const QUuid &) {};
        ReadingsPopover popover(inputs);
        popover.show();
        popover.activateWindow();
        // Keyboard focus, and with it the focus mark, exists only in the active window, so the
        // walk cannot begin before this.
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        const QList<TabStop> stops = walkTabCycle(&popover);
        // Both rows have to be reached in either state, since past readings can be opened while a
        // new one runs.
        QCOMPARE(std::count_if(stops.cbegin(), stops.cend(),
                               [](const TabStop &stop) { return stop.name == u"critique-reading-row"; }),
                 2);
        // The button for a new reading must be among the stops exactly when a reading can start.
        // If it were missing, the focus check below would pass without having looked at it.
        QCOMPARE(std::any_of(stops.cbegin(), stops.cend(),
                             [](const TabStop &stop) { return stop.name == u"critique-readings-new"; }),
                 canRun);
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // A click on a segment moves the fill and leaves the keyboard on the
    // segment pressed, not on the next control along the window (the rail,
    // where a space leaves the room); another set of sections gives it to the
    // new segment of the same section.
    void theSectionBarKeepsTheKeyboardOnItsSegments()
    {
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        CritiqueSectionBar::State state;
        state.sections = {CritiqueSection::rubric, CritiqueSection::findings, CritiqueSection::readerExperience};
        // Declared ahead of the widget because the callback captures it by reference and calls
        // setState() on it. The callback runs on a click, by which time the pointer has been set.
        CritiqueSectionBar *bar = nullptr;
        bar = new CritiqueSectionBar([&state, &bar](CritiqueSection section) {
            state.active = section;
            bar->setState(state);
        });
        column->addWidget(bar);
        auto *nextAlong = new QPushButton(QStringLiteral("Next along"));
        column->addWidget(nextAlong);
        bar->setState(state);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Looks the segment up by its section each time instead of keeping a pointer, as
        // setState() may replace the segments.
        const auto segment = [&bar](CritiqueSection section) -> CritiqueSectionSegment * {
            for (CritiqueSectionSegment *segment : bar->segments())
                if (segment->section() == section)
                    return segment;
            return nullptr;
        };

        // The click goes through the callback, which sets the state from inside the click's own
        // handling. The segment has to be active and hold the focus after that, although the bar
        // has just been updated.
        QTest::mouseClick(segment(CritiqueSection::rubric), Qt::LeftButton);
        QCOMPARE(state.active, CritiqueSection::rubric);
        QVERIFY(segment(CritiqueSection::rubric)->isActive());
        QCOMPARE(QApplication::focusWidget(), segment(CritiqueSection::rubric));
        segment(CritiqueSection::readerExperience)->setFocus(Qt::TabFocusReason);
        // The key goes to whatever holds the focus, so this also proves that a segment can be
        // worked from the keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(state.active, CritiqueSection::readerExperience);
        QCOMPARE(QApplication::focusWidget(), segment(CritiqueSection::readerExperience));
        QVERIFY(!nextAlong->hasFocus());

        // Leaving out the rubric moves the reader's experience from the third place to the second.
        // The focus has to follow the section and not the position, which no longer exists.
        state.sections = {CritiqueSection::findings, CritiqueSection::readerExperience};
        bar->setState(state);
        QCOMPARE(bar->segments().size(), 2);
        QCOMPARE(QApplication::focusWidget(), segment(CritiqueSection::readerExperience));
    }

    // The compact verdict and the cards that arrive while a reading streams
    // cite paragraphs by the writer's numbers, as the finished reading does;
    // the parsed reading keeps the model's, from 0.
    void streamingAndCompactTextsUseTheWritersNumbers()
    {
        CritiqueSectionBar bar({});
        CritiqueSectionBar::State state;
        state.sections = {CritiqueSection::findings};
        state.readiness = CritiqueReadiness::close;
        // Numbers from the model count from 0 and are shown one higher, so 2 becomes 3, and both
        // ends of the range from 4 to 5 move to 5 and 6.
        state.readinessNote = QStringLiteral("\u00B62 states the claim; \u00B64\u2013\u00B65 drift.");
        bar.setState(state);
        QVERIFY(bar.band());
        const QString note = QStringLiteral("\u00B63 states the claim; \u00B65\u2013\u00B66 drift.");
        QVERIFY2(labelTexts(bar.band()).contains(note), qPrintable(labelTexts(bar.band()).join(u'|')));
        // The tool tip and the name for screen readers have to carry the shifted numbers too; the
        // latter puts the readiness in front of the note.
        QCOMPARE(bar.band()->toolTip(), note);
        QCOMPARE(bar.band()->accessibleName(), QStringLiteral("Close: ") + note);

        ParsedFinding finding;
        finding.number = 1;
        finding.paragraphAnchor = 0;
        finding.summary = QStringLiteral("Plant your mother in \u00B60.");
        finding.recommendation = QStringLiteral("Move the line from \u00B67 up.");
        // The card is made without a parent, so the test owns it and has to delete it.
        const std::unique_ptr<QWidget> findingCard(makeStreamingFindingCard(finding));
        QVERIFY(labelTexts(findingCard.get()).contains(QStringLiteral("Plant your mother in \u00B61.")));
        QVERIFY(labelTexts(findingCard.get()).contains(QStringLiteral("Move the line from \u00B68 up.")));

        ParsedConfirmation confirmation;
        confirmation.number = 1;
        confirmation.summary = QStringLiteral("The turn in \u00B63 lands.");
        const std::unique_ptr<QWidget> confirmationCard(makeStreamingConfirmationCard(confirmation));
        QVERIFY(labelTexts(confirmationCard.get()).contains(QStringLiteral("The turn in \u00B64 lands.")));

        // The item is numbered apart from its paragraph: the citation inside its text is shifted
        // by one, from 0 to 1, like those in the cards above.
        CritiqueMechanicsItem item;
        item.number = 1;
        item.paragraph = 2;
        item.quote = QStringLiteral("its");
        item.issue = QStringLiteral("The same slip as in \u00B60.");
        item.fix = QStringLiteral("it's");
        const std::unique_ptr<QWidget> mechanics(makeMechanicsGroup({item}));
        QVERIFY(labelTexts(mechanics.get()).contains(QStringLiteral("The same slip as in \u00B61.")));
    }

    // A letter of megabytes is cut into pages measured off the main thread,
    // and only the pages on screen are laid out; the text streamed into a
    // label shows its first page.
    void longReadingIsLaidOutWhereSeen()
    {
        // Five million characters and more, far beyond what could be laid out as one document
        // without holding up the window.
        QString markdown;
        while (markdown.size() < 5 * 1024 * 1024)
            markdown += QStringLiteral("## The ledgers\n\nThe entry is *telling*, and the silences weigh more than "
                                       "the lines. The paper should say so sooner.\n\n");
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *letter = new ClosingLetter(markdown);
        area.setWidget(letter);
        // A letter has either text() or pagedText(), depending on its length, and the other one is
        // null. A long one must come as pages.
        QVERIFY(!letter->text());
        LongText *text = letter->pagedText();
        QVERIFY(text);
        // Watched before the area gets its size and is shown, so that a measuring that ends early
        // is not missed.
        QSignalSpy measured(text, &LongText::measured);
        area.resize(900, 700);
        area.show();
        QVERIFY(measured.wait(60000));
        drainEvents();
        QVERIFY(text->pageCount() > 1000);
        QVERIFY(letter->blockCount() > 10000);
        QVERIFY(!text->isMeasuring(text->width()));
        QVERIFY(text->height() > 100000);
        screenshot(&area, QStringLiteral("critique-long-letter"));
        // This is the point of paging: out of more than a thousand pages at most four are laid
        // out, while the height above already covers the whole letter.
        QVERIFY(text->laidOutPages() >= 1);
        QVERIFY(text->laidOutPages() <= 4);

        StreamingReaderExperience streaming({});
        CritiqueAggregate aggregate;
        streaming.setState(aggregate, {}, CritiqueViewModel::LiveSection{QStringLiteral("opening_hook"), markdown});
        // The streamed label is not paged. It shows the start of the text, cut at one page,
        // however much has arrived.
        QCOMPARE(streaming.openingText()->text(), text::truncated(markdown, LongText::pageLength));
    }

    void aViewGoneWhileItsWorkerWaits_data()
    {
        QTest::addColumn<QString>("view");
        QTest::newRow("a letter cut into paragraphs") << QStringLiteral("letter");
        QTest::newRow("a long response cut into pages") << QStringLiteral("response");
    }

    // A view closed while its worker still waits for a thread (the room left
    // as a stored reading is handled): the worker runs to its end and hands
    // nothing to the view that is gone.
    void aViewGoneWhileItsWorkerWaits()
    {
        QFETCH(QString, view);
        QString markdown;
        // Four times the length from which measuring moves off the main thread, so both views are
        // sure to need a worker.
        for (const ClosingLetterBlock &paragraph : longLetterParagraphs(4 * LongText::measureAsideFrom))
            markdown += paragraph.text + QStringLiteral("\n\n");
        // Made before the view, so that the worker it starts finds no free thread and has to wait
        // in the queue.
        ThreadPoolHold hold;
        if (view == u"letter") {
            // The letter lives only within this branch and is destroyed at its end, while the
            // worker is still held back. The block count of 0 shows that the worker has not
            // delivered anything yet.
            auto letter = std::make_unique<ClosingLetter>(markdown);
            QVERIFY(letter->pagedText());
            QCOMPARE(letter->blockCount(), 0);
        } else {
            const CritiqueResult result(QUuid::createUuid(),
                                        {QStringLiteral("The box."), std::nullopt, std::nullopt,
                                         QStringLiteral("Ledgers shaped memory."), markdown, std::nullopt},
                                        QDateTime::fromSecsSinceEpoch(0), QStringLiteral("reading.json"));
            auto section = std::make_unique<ReaderExperienceSection>(result, nullptr, [](int) {});
            // An empty text shows that the pages have not been handed over, so the section too is
            // gone before its worker runs.
            QVERIFY(section->findChild<LongText *>()->text().isEmpty());
        }
        // There is nothing left to compare: the test passes if the worker can finish and the
        // events can be handled without touching the destroyed view.
        hold.release();
        drainEvents();
    }

    // A letter of any length is selected and copied as it shows: its
    // headings and paragraphs on lines of their own, without the marks of
    // its emphasis. Select All and Copy come from the window's Edit menu
    // (the focused widget's slots by name) or from the text's own menu; a
    // drag from the top across the first page's end copies the text up to
    // there.
    void aLetterSelectsAndCopiesWhole_data()
    {
        // The short letter is a single text widget and the long ones are paged, so the same steps
        // are tried on both kinds. The menu is tried on a long letter alone, because that branch
        // calls pagedText() without a check.
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<bool>("byItsMenu");
        QTest::newRow("short, by the Edit menu") << qsizetype(2000) << false;
        QTest::newRow("long, by the Edit menu") << qsizetype(3 * LongText::measureAsideFrom) << false;
        QTest::newRow("long, by its menu") << qsizetype(3 * LongText::measureAsideFrom) << true;
    }

    void aLetterSelectsAndCopiesWhole()
    {
        QFETCH(qsizetype, length);
        QFETCH(bool, byItsMenu);
        QString markdown;
        QString shown;
        // Builds the source and the text it should show side by side. In the source a blank line
        // parts the blocks, on the clipboard a single line break does; the heading marks and the
        // stars of the emphasis are gone.
        for (int i = 0; markdown.size() < length; ++i) {
            if (i % 6 == 0) {
                markdown += QStringLiteral("## The ledgers, part %1\n\n").arg(i);
                shown += QStringLiteral("The ledgers, part %1\n").arg(i);
            }
            const QString sentence = QStringLiteral("Paragraph %1 is *telling*, and the silences weigh more "
                                                    "than the lines. ")
                                         .arg(i)
                                         .repeated(1 + i % 5)
                                         .trimmed();
            markdown += sentence + QStringLiteral("\n\n");
            shown += QString(sentence).remove(u'*') + u'\n';
        }
        // The copied text ends with the last paragraph, without the line break that the loop adds
        // after each block.
        shown.chop(1);
        QScrollArea area;
        area.setWidgetResizable(true);
        auto *letter = new ClosingLetter(markdown);
        area.setWidget(letter);
        area.resize(900, 700);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // The cast gives both kinds of text one common type, so the slots can be called by name on
        // either.
        QWidget *text = letter->pagedText() ? static_cast<QWidget *>(letter->pagedText()) : letter->text();
        QVERIFY(text);
        // A long letter is cut into blocks by a worker, so there may be nothing to select at
        // first.
        QTRY_VERIFY(letter->blockCount() > 0);
        drainEvents();
        // Emptied so that the text of an earlier row cannot make this one pass.
        QApplication::clipboard()->clear();
        if (byItsMenu) {
            const std::unique_ptr<QMenu> menu = letter->pagedText()->makeContextMenu();
            const auto action = [&menu](const QString &name) {
                const QList<QAction *> actions = menu->actions();
                const auto found = std::find_if(actions.begin(), actions.end(),
                                                [&name](const QAction *action) { return action->text() == name; });
                return found != actions.end() ? *found : nullptr;
            };
            QVERIFY(action(QStringLiteral("Select All")));
            action(QStringLiteral("Select All"))->trigger();
            // The menu is made again after the selection, and Copy is checked to be enabled in the
            // new one; the first menu dates from before there was anything to copy.
            const std::unique_ptr<QMenu> again = letter->pagedText()->makeContextMenu();
            const QList<QAction *> actions = again->actions();
            const auto copy = std::find_if(actions.begin(), actions.end(),
                                           [](const QAction *action) { return action->text() == u"Copy"; });
            QVERIFY(copy != actions.end() && (*copy)->isEnabled());
            (*copy)->trigger();
        } else {
            // Called by name, as the Edit menu does. The call returns false if the widget has no
            // such slot, so a renamed slot fails here and not just in the application.
            QVERIFY(QMetaObject::invokeMethod(text, "selectAll"));
            QVERIFY(QMetaObject::invokeMethod(text, "copy"));
        }
        QCOMPARE(QApplication::clipboard()->text(), shown);
        if (!letter->pagedText())
            return;

        LongText *paged = letter->pagedText();
        // A point can be matched to a place in the text once the pages above it have their
        // heights, so the drag waits for the measuring to end.
        QTRY_VERIFY(!paged->isMeasuring(paged->width()));
        const QPointF from(0, 1);
        // The drag ends 2500 pixels down, far enough to run past the end of the first page.
        const QPointF to(paged->width() - 1, 2500);
        // The drag is sent as single events, with one move halfway and one at the end. On release
        // the left button is the one that changed, but it is no longer among those held down.
        for (const auto &[type, point, buttons] : {std::tuple{QEvent::MouseButtonPress, from, Qt::LeftButton},
                                                   std::tuple{QEvent::MouseMove, (from + to) / 2, Qt::LeftButton},
                                                   std::tuple{QEvent::MouseMove, to, Qt::LeftButton},
                                                   std::tuple{QEvent::MouseButtonRelease, to, Qt::NoButton}}) {
            QMouseEvent event(type, point, paged->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(paged, &event);
        }
        QVERIFY(QMetaObject::invokeMethod(paged, "copy"));
        const QString part = QApplication::clipboard()->text();
        // More than a page and a thousand characters proves that the selection crossed a page
        // boundary. Being the start of the whole text, compared below, proves that nothing was
        // lost or doubled at the seam.
        QVERIFY2(part.size() > LongText::pageLength + 1000, qPrintable(QString::number(part.size())));
        QVERIFY(part.size() < shown.size());
        QCOMPARE(part, shown.left(part.size()));
    }

    // In the finished reading a block of a paragraph is a label, one longer
    // than a page a selectable text, and a long one is laid out by the page
    // where it is seen.
    void finishedBlocksByTheirLength_data()
    {
        // The three lengths stand for the three ways of showing a block: a plain label, one
        // selectable text, and a text cut into pages.
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QString>("shownAs");
        QTest::newRow("a paragraph") << qsizetype(300) << "label";
        QTest::newRow("a few pages") << qsizetype(12 * 1024) << "selectable";
        QTest::newRow("many pages") << qsizetype(64 * 1024) << "paged";
    }

    void finishedBlocksByTheirLength()
    {
        QFETCH(qsizetype, length);
        QFETCH(QString, shownAs);
        // The lines cite paragraphs 0 to 6 in turn, which the paged row relies on below.
        QString response;
        for (int line = 0; response.size() < length; ++line)
            response += QStringLiteral("The reader leans in at \u00B6%1 and waits.\n").arg(line % 7);
        CritiqueResult::Reading values{QStringLiteral("The box."),
                                       std::nullopt,
                                       std::nullopt,
                                       QStringLiteral("Ledgers shaped memory."),
                                       response,
                                       std::nullopt};
        const CritiqueResult result(QUuid::createUuid(), values, QDateTime::fromSecsSinceEpoch(0),
                                    QStringLiteral("reading.json"));
        ReaderExperienceSection section(result, nullptr, {});
        // Checked in both directions, so the label row fails if either of the heavier widgets
        // turns up.
        QCOMPARE(section.findChild<SelectableText *>() != nullptr, shownAs == u"selectable");
        QCOMPARE(section.findChild<LongText *>() != nullptr, shownAs == u"paged");
        if (shownAs == u"paged") {
            // Cut into its pages aside, the whole response shows, its
            // citations numbered from 1.
            const LongText *paged = section.findChild<LongText *>();
            const QString shown = writerParagraphCitations(response);
            // The pages are filled by a worker, so the text is waited for.
            QTRY_COMPARE(paged->text(), shown);
            // The raw numbers stop at 6. A 7 can therefore come only from shifting them by one,
            // which shows that the citations were really renumbered.
            QVERIFY(shown.contains(QStringLiteral("\u00B67 and")) && !response.contains(QStringLiteral("\u00B67 and")));
        }
        if (shownAs == u"selectable") {
            section.resize(720, 900);
            section.show();
            drainEvents();
            screenshot(&section, QStringLiteral("critique-long-response"));
        }
    }

    // A selectable text answers its height at a width from one layout, and
    // again from its lines once its text or its font changes.
    void selectableTextFollowsItsText()
    {
        SelectableText text;
        QFont font = text.font();
        font.setPixelSize(14);
        text.setFont(font);
        text.setPlainText(QStringLiteral("One line."));
        const int oneLine = text.heightForWidth(300);
        // Asked twice at the same width, so the second answer may come from what was remembered
        // and must be the same.
        QCOMPARE(text.heightForWidth(300), oneLine);
        // Appending goes past setPlainText(), so a remembered height has to be dropped on a change
        // of the document itself.
        text.append(QStringLiteral("A second paragraph."));
        const int twoLines = text.heightForWidth(300);
        QVERIFY(twoLines > oneLine);
        // From 14 to 28 pixels with the text left alone: the height can grow only if a change of
        // font also discards the old answer.
        font.setPixelSize(font.pixelSize() * 2);
        text.setFont(font);
        QVERIFY(text.heightForWidth(300) > twoLines);
    }

    void letterKeepsLinksAndStyles()
    {
        ClosingLetter letter(QStringLiteral("# Dear writer\r\n\r\nThis is **close**. See [the guide](http://x.org)."
                                            "\r\n\r\n#rivers stay a paragraph."));
        // A heading and two paragraphs. The line starting "#rivers" stays a paragraph, and the
        // Windows line ends add no blocks of their own.
        QCOMPARE(letter.blockCount(), 3);
        const QString shown = letter.text()->toPlainText();
        // The link keeps its written form, address included, while the stars of the bold text are
        // taken away.
        QVERIFY(shown.contains(QStringLiteral("[the guide](http://x.org)")));
        QVERIFY(shown.contains(QStringLiteral("#rivers stay a paragraph.")));
        QVERIFY(!shown.contains(QStringLiteral("**")));
        // The first block is the heading, so the one after it holds the sentence with the bold
        // word.
        QTextBlock body = letter.text()->document()->firstBlock().next();
        bool bold = false;
        // A fragment is a run of text in one format. The bold word is thus a fragment by itself;
        // if it were not bold it would be part of a longer one and the comparison would find
        // nothing.
        for (auto it = body.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == QStringLiteral("close"))
                bold = it.fragment().charFormat().fontWeight() == QFont::Bold;
        }
        QVERIFY(bold);
        QVERIFY(letter.text()->isReadOnly());
        QVERIFY(letter.text()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!letter.text()->acceptRichText() || letter.text()->toHtml().contains(QStringLiteral("http://x.org")));
    }

    // Paragraph links show from 1 and hand on the stored number.
    void paragraphLinkFromOne()
    {
        // Starts at -1, which is no paragraph, so a link that calls nothing is noticed.
        int picked = -1;
        ParagraphLink link(7, false, [&](int p) { picked = p; });
        QCOMPARE(link.button()->text(), QStringLiteral("\u00B68"));
        QCOMPARE(link.button()->toolTip(), QStringLiteral("Show paragraph 8 in Findings"));
        link.button()->click();
        // The label and the tool tip say 8, but the callback gets the stored 7; shifting it as
        // well would lead to the wrong paragraph.
        QCOMPARE(picked, 7);
    }

    // The picker in the change-reader sheet: picking another reader enables
    // "Read as this reader"; Cancel puts back the reader from before.
    void cancelRestoresTheReader()
    {
        Env env;
        env.piece(threeParagraphs, QStringLiteral("personalEssay"));
        // A single reply for the reading that opening the view starts. The count of requests at
        // the end shows that neither picking a reader nor Cancel sent another.
        env.llm.server.enqueue(readingReply(readingDeltas()));
        auto view = env.open();
        QVERIFY(env.waitIdle(*view));
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        CritiqueViewModel &vm = *view->viewModel();
        // Taken before the sheet is made, since picking in the sheet changes the view model's
        // reader at once.
        const std::optional<Recipient> before = vm.recipient();
        ChangeRecipientSheet sheet(vm, completed->result().recipient(), completed);
        sheet.show();
        drainEvents();
        QCOMPARE(sheet.size(), QSize(560, 560));
        QVERIFY(!sheet.applyButton()->isEnabled() || !completed->result().recipient());
        QList<RecipientArchetypeCard *> cards = sheet.picker()->cards();
        // With a reader already chosen the picker shows that choice and a button to change it; the
        // cards appear after the button is pressed.
        if (cards.isEmpty()) {
            sheet.picker()->changeButton()->click();
            drainEvents();
            cards = sheet.picker()->cards();
        }
        // The grid offers four readers; the one picked below is the second.
        QCOMPARE(cards.size(), 4);
        QVERIFY(windowScreenshot(&sheet, QSize(560, 560), QStringLiteral("critique-change-reader-grid")));
        cards.at(1)->click();
        drainEvents();
        QVERIFY(sheet.applyButton()->isEnabled());
        QVERIFY(sheet.picker()->changeButton());
        // Cancel has to undo the pick in the view model and not merely close the sheet.
        sheet.cancelButton()->click();
        drainEvents();
        QCOMPARE(vm.recipient(), before);
        QCOMPARE(env.llm.server.requests().size(), 1);
    }

    // Every stop of the change-reader sheet shows where the keyboard is, on
    // the second step of describing a person: its close button, the page it
    // scrolls, the picker's tabs, the wizard's field and buttons, Cancel and
    // "Read as this reader".
    void everyStopOfTheChangeReaderSheetShowsTheFocus()
    {
        Env env;
        env.piece(threeParagraphs, QStringLiteral("personalEssay"));
        env.llm.server.enqueue(readingReply(readingDeltas()));
        auto view = env.open();
        QVERIFY(env.waitIdle(*view));
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        ChangeRecipientSheet sheet(*view->viewModel(), completed->result().recipient(), completed);
        sheet.show();
        drainEvents();
        // The tabs are reached from the open picker, so a chosen reader is first put aside.
        if (sheet.picker()->changeButton())
            sheet.picker()->changeButton()->click();
        drainEvents();
        sheet.picker()->tab(RecipientPickerModel::Mode::custom)->click();
        drainEvents();
        RecipientWizard *wizard = sheet.picker()->wizard();
        QVERIFY(wizard);
        // Moves to the second step, so that the buttons for going back and for skipping are
        // expected among the stops.
        wizard->nextButton()->click();
        drainEvents();
        sheet.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        const QList<TabStop> stops = walkTabCycle(&sheet);
        const QStringList names = stopNames(stops);
        // These stops are required by name, because the check for unmarked stops below cannot
        // notice one that the walk did not reach. The scrolled page is listed by its class name.
        for (const char *name :
             {"critique-sheet-close", "QScrollArea", "critique-tab-custom", "critique-wizard-field",
              "critique-wizard-back", "critique-wizard-skip", "critique-wizard-next", "critique-sheet-cancel"})
            QVERIFY2(names.contains(QLatin1String(name)),
                     qPrintable(QString::fromLatin1(name) + QStringLiteral(" not in ") + names.join(u", ")));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", "))));
    }

    // "Read as this reader" sends one request carrying the anchored block,
    // read as the picked reader.
    void applyingReadsAsTheNewReader()
    {
        Env env;
        env.piece(threeParagraphs, QStringLiteral("personalEssay"));
        // Two replies: one for the reading that opens the view, one for the reading as the new
        // reader.
        env.llm.server.enqueue(readingReply(readingDeltas()));
        env.llm.server.enqueue(readingReply(readingDeltas()));
        auto view = env.open();
        QVERIFY(env.waitIdle(*view));
        auto *completed = shown<CompletedCritiqueView>(*view);
        CritiqueViewModel &vm = *view->viewModel();
        // Made on the heap and deleted when it closes, unlike the sheets of the tests above,
        // because here the sheet is left to go away by itself once the reading starts.
        auto *sheet = new ChangeRecipientSheet(vm, completed->result().recipient(), completed);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        drainEvents();
        if (sheet->picker()->changeButton())
            sheet->picker()->changeButton()->click();
        drainEvents();
        // Describe a person instead, in the wizard.
        sheet->picker()->tab(RecipientPickerModel::Mode::custom)->click();
        drainEvents();
        RecipientWizard *wizard = sheet->picker()->wizard();
        QVERIFY(wizard);
        wizard->field()->setPlainText(QStringLiteral("My thesis advisor"));
        wizard->nextButton()->click();
        QVERIFY(windowScreenshot(sheet, QSize(560, 560), QStringLiteral("critique-change-reader-wizard")));
        // The first step is answered and left already; these three go through the remaining ones
        // with nothing written in them. A description made of the relationship alone must be
        // enough.
        for (int i = 0; i < 3; ++i)
            wizard->nextButton()->click();
        drainEvents();
        // The described person is in the view model before "Read as this reader" is pressed.
        QCOMPARE(vm.recipient()->relationship, QStringLiteral("My thesis advisor"));
        QVERIFY(sheet->applyButton()->isEnabled());
        // Puts a minute between the two readings, so that the new one is clearly the latest when
        // it is asked for at the end.
        env.clock().set(env.clock().now().addSecs(60));
        sheet->applyButton()->click();
        // Checked without handling events first: the click itself has to start the reading.
        QCOMPARE(vm.phase().kind, Kind::streaming);
        QVERIFY(env.waitIdle(*view));
        QCOMPARE(env.llm.server.requests().size(), 2);
        // The second request is the one to look at; the first belongs to the reading made on
        // opening.
        const QByteArray body = env.llm.server.requests().at(1).body;
        QVERIFY(body.contains("Anchored re-reading"));
        QVERIFY(body.contains("My thesis advisor"));
        QCOMPARE(vm.latestReading()->recipient()->relationship, QStringLiteral("My thesis advisor"));
    }

    // "Start revising in Composition" leaves the arrival and goes back to
    // the workshop.
    void startRevisingReturnsToTheWorkshop()
    {
        Env env;
        Project *p = env.piece(threeParagraphs, QStringLiteral("personalEssay"));
        env.llm.server.enqueue(readingReply(readingDeltas()));
        // Set to the critique room first, so that the workshop found at the end is the work of the
        // button.
        env.workspace().setLocation(WorkspaceLocation::critique);
        auto view = env.open();
        QVERIFY(env.waitIdle(*view));
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        QCOMPARE(completed->bottomBar()->summary()->text(), QStringLiteral("0 of 3 findings pinned"));
        auto *revise = named<QAbstractButton>(completed->bottomBar(), QStringLiteral("critique-start-revising"));
        QVERIFY(revise);
        QCOMPARE(revise->text(), QStringLiteral("Start revising in Composition"));
        // The header and the bottom bar use the same object name, so each search starts from its
        // own bar. The compact one has a shorter text.
        auto *compact = named<QAbstractButton>(completed->header(), QStringLiteral("critique-start-revising"));
        QCOMPARE(compact->text(), QStringLiteral("Start revising"));
        revise->click();
        // The arrival is left in the workspace with the project's id and the number of findings, 3
        // here, matching the summary in the bar.
        QVERIFY(env.workspace().pendingRevisionArrival());
        QCOMPARE(env.workspace().pendingRevisionArrival()->projectID, p->id());
        QCOMPARE(env.workspace().pendingRevisionArrival()->findingCount, 3);
        QCOMPARE(env.workspace().location(), WorkspaceLocation::workshop);
    }

    // The header, the section bar, the options and the bars of a finished
    // essay reading; the grammar switch brings the note and the badge.
    void findingsWithHeaderAndBars()
    {
        Env env;
        env.piece(paperBody, QStringLiteral("personalEssay"));
        // The reply holds a rubric although the piece is an essay, so the two segments counted
        // below show that the kind of piece decides on that section, not the reply.
        env.llm.server.enqueue(readingReply(fullReading()));
        auto view = env.open();
        QVERIFY(env.waitIdle(*view));
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        CritiqueHeader *header = completed->header();
        QCOMPARE(header->readerChip()->chipText().name, QStringLiteral("Pick a reader"));
        QVERIFY(!header->briefChip());
        // The chip's label may be shortened, so the version is read from its tool tip.
        QVERIFY(header->metaLabel()->toolTip().endsWith(QStringLiteral("v1")));
        const QList<CritiqueSectionSegment *> segments = completed->sectionBar()->segments();
        QCOMPARE(segments.size(), 2);
        QCOMPARE(segments.first()->text(), QStringLiteral("Findings (2)"));
        QVERIFY(segments.first()->isActive());
        QVERIFY(completed->sectionBar()->band());
        QVERIFY(!header->optionsChip()->hasBadge());
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-findings-header")));

        header->toggleOptions();
        drainEvents();
        auto *options = qobject_cast<ReadingOptionsPopover *>(header->optionsPopover()->content());
        QVERIFY(options);
        // No note and no badge before the switch is pressed, or their presence afterwards would
        // prove nothing.
        QVERIFY(!options->note());
        options->toggle()->control()->click();
        drainEvents();
        // One click has to reach four places: the view model, the note in the popover, the badge
        // on the chip and the note in the header.
        QVERIFY(view->viewModel()->includeMechanics());
        QVERIFY(options->note());
        QCOMPARE(options->note()->textLabel()->text(), QStringLiteral("Grammar check on for the next reading"));
        QVERIFY(header->optionsChip()->hasBadge());
        QVERIFY(header->mechanicsNote());
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-options-popover"),
                                 {header->optionsPopover()}));
        header->optionsPopover()->close();
        drainEvents();

        // The reader's experience with its letter.
        segments.at(1)->click();
        drainEvents();
        QCOMPARE(view->viewModel()->activeSection(), CritiqueSection::readerExperience);
        QWidget *section = completed->sectionContent();
        auto *link = named<QAbstractButton>(section, QStringLiteral("critique-paragraph-link"));
        QVERIFY(link);
        // The reply names paragraph 2 as the place where the reader drifts off; the link shows it
        // as 3.
        QCOMPARE(link->text(), QStringLiteral("\u00B63"));
        QVERIFY(named(section, QStringLiteral("critique-letter")));
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-reader-experience")));
        link->click();
        drainEvents();
        // Following the link leaves the reader's experience for the findings, where the paragraph
        // can be shown.
        QCOMPARE(view->viewModel()->activeSection(), CritiqueSection::findings);
    }

    // The rubric section of a paper: band, rubric panel, and the paper check
    // while the audit runs and once it is done; the readings popover.
    void rubricSectionWithTheAudit()
    {
        Env env;
        env.paper();
        // The replies are used in the order queued: the first for the reading, the second for the
        // audit of the paper that follows it.
        env.llm.server.enqueue(readingReply(fullReading()));
        env.llm.server.enqueue(auditReply(1500));
        // Whether the paper check is rolled up is a stored preference, so it is set before the
        // view is built and reads it.
        env.preferences().setValue(QStringLiteral("critique.paperCheck.collapsed"), false);
        auto view = env.open();
        CritiqueViewModel &vm = *view->viewModel();
        QSignalSpy phase(&vm, &CritiqueViewModel::phaseChanged);
        // Waits for the reading to be completed and not for the view model to be idle: the audit
        // still runs at this point, and waiting for idle would skip the state that is checked
        // next.
        while (!vm.phase().is(Kind::completed))
            QVERIFY(phase.wait(10000));
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        vm.showSection(CritiqueSection::rubric);
        drainEvents();
        QVERIFY(completed->header()->briefChip());
        QCOMPARE(completed->header()->briefChip()->text(), QStringLiteral("Rubric \u00B7 2 criteria"));
        QVERIFY(completed->header()->rubricStrip());
        QVERIFY(completed->rubricPanel());
        auto *paper = named<PaperCheckSection>(completed->sectionContent(), QStringLiteral("critique-paper-check"));
        QVERIFY(paper);
        // On a slow machine the audit may have ended before this is reached, so the checks of the
        // running state are made only while it lasts.
        if (vm.auditInProgress()) {
            QVERIFY(paper->header()->summary().contains(QStringLiteral("checking requirements\u2026")));
            QVERIFY(paper->header()->busyIndicator() && paper->header()->busyIndicator()->isVisible());
            QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-rubric-auditing")));
        }
        QVERIFY(env.waitIdle(*view));
        drainEvents();
        // Fetched again, as the section's content may have been rebuilt when the audit came in.
        paper = named<PaperCheckSection>(completed->sectionContent(), QStringLiteral("critique-paper-check"));
        QVERIFY(paper->header()->summary().contains(QStringLiteral("requirements met")));
        QVERIFY(!paper->header()->busyIndicator() || paper->header()->busyIndicator()->isHidden());
        QCOMPARE(paper->header()->accessibleName(), QStringLiteral("Paper check, expanded"));
        // With motion the paper check rolls up and down with its header's
        // 0.18 s ease; under reduce motion it goes at once.
        {
            auto *panel = paper->findChild<PaperCheckPanel *>();
            QVERIFY(panel && panel->isVisible());
            setReduceMotion(false);
            // Puts reduce motion back on even when a check in this block fails and returns early,
            // so that later tests do not meet animations they do not wait for.
            const auto restore = qScopeGuard([] { setReduceMotion(true); });
            paper->header()->click();
            // Looked at right after the click, while the roll is still under way; the end is then
            // waited for.
            QVERIFY(transitions::isPlaying(panel));
            QTRY_VERIFY(panel->isHidden());
            paper->header()->click();
            QVERIFY(transitions::isPlaying(panel));
            QTRY_VERIFY(!transitions::isPlaying(panel));
            QVERIFY(panel->isVisible());
            // With motion reduced the same click must take effect before it returns, so these
            // checks do not wait.
            setReduceMotion(true);
            paper->header()->click();
            QVERIFY(panel->isHidden());
            QVERIFY(!paper->header()->isExpanded());
            QCOMPARE(paper->header()->accessibleName(), QStringLiteral("Paper check, collapsed"));
            paper->header()->click();
            QVERIFY(panel->isVisible());
            QVERIFY(paper->header()->isExpanded());
        }
        // The rubric row links to its paragraph, shown from 1.
        auto *marker = named<QLabel>(completed->rubricPanel(), QStringLiteral("critique-rubric-paragraph"));
        QVERIFY(marker);
        // The reply gives paragraph 1 as the evidence for the first criterion, shown as 2.
        QCOMPARE(marker->text(), QStringLiteral("\u00B62"));
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-rubric")));

        completed->header()->toggleReadings();
        drainEvents();
        auto *readings = qobject_cast<ReadingsPopover *>(completed->header()->readingsPopover()->content());
        QVERIFY(readings);
        // One row: the audit had a reply of its own but is not a reading.
        QCOMPARE(readings->rows().size(), 1);
        QVERIFY(readings->newReadingButton()->isEnabled());
        QVERIFY(readings->sectionMenuButton());
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-readings-popover"),
                                 {completed->header()->readingsPopover()}));
        completed->header()->readingsPopover()->close();
    }

    // A criterion chosen from the header switches to the rubric, unrolls it
    // and brings its panel to the top of the view in the same turn, the
    // section laid out at once, the criterion lit; so it stays.
    void aCriterionLinkBringsTheRubricToTheTop()
    {
        // A low window, so that the rubric panel does not stand at the top by chance and the view
        // has to scroll.
        const QSize small(1100, 520);
        Env env;
        env.paper();
        env.llm.server.enqueue(readingReply(fullReading()));
        env.llm.server.enqueue(auditReply(0));
        env.preferences().setValue(QStringLiteral("critique.paperCheck.collapsed"), false);
        auto view = env.open();
        view->resize(small);
        QVERIFY(env.waitIdle(*view));
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        // Starts on the findings, so the link has to switch the section, build it and scroll to it
        // in one go.
        QCOMPARE(view->viewModel()->activeSection(), CritiqueSection::findings);
        auto *scroll = named<QScrollArea>(completed, QStringLiteral("critique-completed-scroll"));
        QVERIFY(scroll);

        completed->selectCriterion(QStringLiteral("evidence"));
        QCOMPARE(view->viewModel()->activeSection(), CritiqueSection::rubric);
        // Asked before any events are handled. If the section were laid out later, the panel's
        // place would not be known yet and the scroll would go wrong.
        QVERIFY2(atTopOfView(*scroll, completed->rubricPanel()),
                 qPrintable(describePlace(*scroll, completed->rubricPanel())));
        drainEvents();
        // Asked again once events have been handled, as a late layout could push the panel away
        // from the top.
        QVERIFY2(atTopOfView(*scroll, completed->rubricPanel()),
                 qPrintable(describePlace(*scroll, completed->rubricPanel())));
        QVERIFY(completed->rubricPanel()->isExpanded());
        QVERIFY(windowScreenshot(view.get(), small, QStringLiteral("critique-criterion-link")));
    }

    // While streaming: the live dot on the reader's experience, the headline
    // growing, the band once the verdict is in.
    void streamingWithTheLiveDot()
    {
        Env env;
        env.piece(paperBody, QStringLiteral("personalEssay"));
        QStringList deltas = fullReading();
        // The third value slows the reply down, so that the screen can be examined in the middle
        // of the stream.
        env.llm.server.enqueue(readingReply(deltas, QStringLiteral("end_turn"), 300));
        auto view = env.open();
        CritiqueViewModel &vm = *view->viewModel();
        auto *streaming = shown<StreamingProgress>(*view);
        QVERIFY(streaming);
        QSignalSpy live(&vm, &CritiqueViewModel::liveChanged);
        // The central argument comes in two pieces, so there is a stretch in which its tag is open
        // and counts as the live section. The loop rechecks after each change until that is so.
        while (!(vm.liveSection() && vm.liveSection()->tag == QStringLiteral("central_argument")))
            QVERIFY(live.wait(10000));
        vm.showSection(CritiqueSection::readerExperience);
        drainEvents();
        const QList<CritiqueSectionSegment *> segments = streaming->sectionBar()->segments();
        // The section being written belongs to the reader's experience, so the dot is on the
        // second segment and not on the findings.
        QVERIFY(segments.at(1)->showsLiveDot());
        QVERIFY(!segments.at(0)->showsLiveDot());
        QVERIFY(streaming->headline()->isVisible());
        // The verdict was the first piece to arrive, so its band is there long before the reading
        // ends.
        QVERIFY(streaming->sectionBar()->band());
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-streaming-live")));
        // Lets the reply run out, so that nothing is still streaming when the view and the Env are
        // destroyed.
        QVERIFY(env.waitIdle(*view));
    }

    // Both banners: an earlier reading and a section reading.
    void banners()
    {
        Env env;
        env.piece(paperBody, QStringLiteral("personalEssay"));
        // Three replies for three readings: the one made on opening, a second of the whole draft,
        // and one of a single section.
        env.llm.server.enqueue(readingReply(fullReading()));
        env.llm.server.enqueue(readingReply(fullReading()));
        env.llm.server.enqueue(readingReply(fullReading()));
        auto view = env.open();
        QVERIFY(env.waitIdle(*view));
        CritiqueViewModel &vm = *view->viewModel();
        CritiqueResult *first = vm.latestReading();
        // Without the step the two readings would bear the same time, and which one is the latest
        // would be unclear.
        env.clock().set(env.clock().now().addSecs(60));
        vm.startReading(false, std::nullopt);
        QVERIFY(env.waitIdle(*view));
        // The first reading now has a later one after it, so going back to it brings the banner
        // for an earlier reading.
        vm.selectReading(first->id());
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed->banner());
        QCOMPARE(completed->banner()->objectName(), QStringLiteral("critique-earlier-banner"));
        QVERIFY(completed->header()->metaLabel()->toolTip().endsWith(QStringLiteral("reading 2 of this draft")));
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-earlier-banner")));
        // banner() gives a plain widget; the name checked above tells that it is a ReadingBanner
        // before the cast.
        static_cast<ReadingBanner *>(completed->banner())->backButton()->click();
        // Back at the latest reading the banner is gone. The content is fetched again, as the
        // selection may have replaced it.
        completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(!completed->banner());
        QVERIFY(completed->header()->metaLabel()->toolTip().endsWith(QStringLiteral("reading 2 of this draft")));

        const QList<CritiqueSectionScope> sections = vm.sections();
        QVERIFY(!sections.isEmpty());
        env.clock().set(env.clock().now().addSecs(60));
        vm.startReading(false, sections.last());
        QVERIFY(env.waitIdle(*view));
        // The list has the newest reading first, which is the one of the section made just before.
        vm.selectReading(vm.readings().first()->id());
        completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed->banner());
        QCOMPARE(completed->banner()->objectName(), QStringLiteral("critique-section-banner"));
        QVERIFY(static_cast<ReadingBanner *>(completed->banner())->backButton());
        QVERIFY(!static_cast<ReadingBanner *>(completed->banner())->wholePaperButton());
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-section-banner")));
    }

    // Rubric rows: the id stands in for an empty name, an unknown level is
    // muted, only linked rows carry the marker; collapsed shows the summary.
    // The findings count rolls to a new number with motion; under reduce
    // motion, and for the same number, it changes at once.
    void progressCountRolls()
    {
        StreamingProgressHeader header;
        header.resize(900, header.sizeHint().height());
        header.show();
        QVERIFY(QTest::qWaitForWindowExposed(&header));
        // Motion is still reduced here, so even the first number is set without a roll.
        header.setState(1, false, QStringLiteral("Reading the whole draft…"), std::nullopt);
        QVERIFY(!transitions::isEasing(header.countLabel(), "countRoll"));
        QCOMPARE(header.countLabel()->text(), QStringLiteral("1"));
        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        // The same number again, now with motion on: nothing changes, so nothing may move.
        header.setState(1, false, QStringLiteral("Reading the whole draft…"), std::nullopt);
        QVERIFY(!transitions::isEasing(header.countLabel(), "countRoll"));
        header.setState(2, false, QStringLiteral("Reading the whole draft…"), std::nullopt);
        // The label holds the new number from the start of the roll. The easing touches how it is
        // drawn, so reading the text does not depend on the animation's progress.
        QCOMPARE(header.countLabel()->text(), QStringLiteral("2"));
        QVERIFY(transitions::isEasing(header.countLabel(), "countRoll"));
        QTRY_VERIFY(!transitions::isEasing(header.countLabel(), "countRoll"));
        screenshot(&header, QStringLiteral("critique-progress-count-after-roll"));
    }

    void rubricPanelRows()
    {
        // The first line has no name but two paragraphs; the second has a name, a level that is
        // not on the scale and no paragraph. Between them they cover both sides of each rule for a
        // row.
        QList<CritiqueRubricLine> lines{
            {QStringLiteral("thesis"), QString(), QStringLiteral("Good"), {4, 7}, QStringLiteral("Held."), {}},
            {QStringLiteral("voice"), QStringLiteral("Voice"), QStringLiteral("Odd"), {}, QStringLiteral("Flat."), {}}};
        QList<int> picked;
        RubricPanel panel(lines, {QStringLiteral("Excellent"), QStringLiteral("Good")}, true, QStringLiteral("voice"),
                          [&](int p) { picked.append(p); });
        panel.resize(900, 300);
        panel.show();
        QCOMPARE(panel.rows().size(), 2);
        auto *marker = named<QLabel>(panel.rows().at(0), QStringLiteral("critique-rubric-paragraph"));
        // Of the paragraphs 4 and 7 the first one is shown, as 5, and a click hands on the stored
        // 4.
        QCOMPARE(marker->text(), QStringLiteral("\u00B65"));
        QVERIFY(!named<QLabel>(panel.rows().at(1), QStringLiteral("critique-rubric-paragraph")));
        static_cast<QAbstractButton *>(panel.rows().at(0))->click();
        QCOMPARE(picked, QList<int>{4});
        QCOMPARE(panel.rows().at(0)->toolTip(), QStringLiteral("Show the paragraph this evidence comes from"));
        QVERIFY(panel.rows().at(1)->toolTip().isEmpty());
        QVERIFY(panel.header()->isExpanded());
        QCOMPARE(panel.header()->title(), QStringLiteral("RUBRIC \u00B7 ESTIMATED"));
        panel.header()->click();
        QVERIFY(!panel.isExpanded());
        QVERIFY(!panel.header()->isExpanded());
        // Rolled up, the panel keeps no rows at all; the summary in its header takes their place
        // and uses the id for the line without a name.
        QVERIFY(panel.rows().isEmpty());
        QCOMPARE(panel.header()->summary(), QStringLiteral("thesis Good \u00B7 Voice Odd"));
        QCOMPARE(panel.header()->accessibleName(), QStringLiteral("Rubric, estimated, collapsed"));
        // With motion the rows unroll and roll up with the header's 0.18 s
        // ease, and are let go only once rolled up.
        setReduceMotion(false);
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        panel.header()->click();
        QVERIFY(transitions::isPlaying(panel.body()));
        // The rows are made before the panel unrolls, as there has to be something to show while
        // it moves.
        QCOMPARE(panel.rows().size(), 2);
        QTRY_VERIFY(!transitions::isPlaying(panel.body()));
        QVERIFY(panel.body()->isVisible());
        panel.resize(900, panel.sizeHint().height());
        screenshot(&panel, QStringLiteral("critique-rubric-panel-after-unroll"));
        panel.header()->click();
        QVERIFY(transitions::isPlaying(panel.body()));
        // The rows are still there while the panel rolls up. Letting them go at the start would
        // empty the panel before the eye has seen it close.
        QCOMPARE(panel.rows().size(), 2);
        QTRY_VERIFY(panel.body()->isHidden());
        QVERIFY(panel.rows().isEmpty());
    }

    // A ready reading of a student application: the compact form offers only
    // "Ready to submit"; once final the label reads "Ready to submit · date".
    void markFinalForSubmission()
    {
        Env env;
        env.piece(threeParagraphs, QStringLiteral("studentApplication"));
        QStringList deltas = readingDeltas();
        // Replaces the first piece to make the verdict "ready". It has to end in the middle of the
        // tag, since the second piece goes on from there; a complete tag would spoil the reply.
        deltas[0] = QStringLiteral("<readiness>ready: It is ready.</readiness>\n<central_");
        env.llm.server.enqueue(readingReply(deltas));
        auto view = env.open();
        QVERIFY(env.waitIdle(*view));
        auto *completed = shown<CompletedCritiqueView>(*view);
        QVERIFY(completed);
        // Kept across the click further down, so the actions have to change their state in place
        // and not be replaced by a new widget.
        CritiquePrimaryActions *compact = completed->header()->primary();
        QCOMPARE(compact->state(), PrimaryActionsState::ready);
        // The compact form has no room for a second choice; going on with the revision is offered
        // in the bottom bar.
        QVERIFY(!named(compact, QStringLiteral("critique-keep-revising")));
        auto *mark = named<QAbstractButton>(compact, QStringLiteral("critique-mark-final"));
        QVERIFY(mark);
        QCOMPARE(mark->text(), QStringLiteral("Ready to submit"));
        QVERIFY(named(completed->bottomBar()->actions(), QStringLiteral("critique-keep-revising")));
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-ready")));
        mark->click();
        drainEvents();
        QCOMPARE(compact->state(), PrimaryActionsState::final);
        auto *final = named<QLabel>(compact, QStringLiteral("critique-final-label"));
        QVERIFY(final);
        // Only the start is compared, as the date that follows is not what this test is about.
        QVERIFY(final->text().startsWith(QStringLiteral("Ready to submit \u00B7 ")));
    }

    // Before a reading: the picker and the grammar switch on the surface;
    // "Edit" keeps the reader while the wizard is open.
    void surfaceWithPickerAndSwitch()
    {
        Env env;
        Project *p = env.project(QStringLiteral("River Towns"));
        p->writingTypeRaw.set(QStringLiteral("personalEssay"));
        // The text is set as the project's seed and no draft is made, unlike in piece(). Opening
        // the view then shows the surface for choosing a reader and starts no reading, so no reply
        // is queued.
        p->seedText.set(threeParagraphs);
        env.context().save();
        env.workspace().setActiveProject(p);
        auto view = env.open();
        auto *surface = shown<RecipientSurface>(*view);
        QVERIFY(surface);
        auto *picker = surface->findChild<RecipientPicker *>();
        QVERIFY(picker);
        QCOMPARE(picker->cards().size(), 4);
        auto *toggle = surface->findChild<MechanicsToggle *>();
        QVERIFY(toggle);
        QVERIFY(toggle->control()->isMini());
        QVERIFY(windowScreenshot(view.get(), screenSize, QStringLiteral("critique-surface-picker")));
        CritiqueViewModel &vm = *view->viewModel();
        Recipient person;
        person.relationship = QStringLiteral("My editor");
        person.caresAbout = QStringLiteral("Pace.");
        // Set from outside the picker, which has to take up the change and offer to edit the
        // person.
        vm.setRecipient(person);
        drainEvents();
        QVERIFY(picker->editButton());
        picker->editButton()->click();
        drainEvents();
        QVERIFY(picker->wizard());
        // Opening the wizard alone must not touch the reader; the wizard starts from the stored
        // relationship and does not clear it.
        QCOMPARE(vm.recipient(), person);
        QCOMPARE(picker->wizard()->field()->toPlainText(), QStringLiteral("My editor"));
    }
};

// A full QApplication is needed for the widgets, unlike in the engine tests, which run without a
// GUI.
QTEST_MAIN(tst_critique_panels)
#include "tst_critique_panels.moc"
