/*
 * Drives the map view as a user would, with clicks, scrolling and Tab, and reads the outcome from
 * its child widgets, the model and the stored notes. Each test builds a Screen, adds what it needs
 * and calls show, which creates the view and its model; find, model and score work from then on. A
 * run is started by a click or through the model, stays open in the ControlledFitService and ends
 * when the test answers or fails it. Events are then processed, so that the view catches up before
 * it is read.
 */
#include "Awaiting.h"
#include "MaterialFixture.h"
#include "Screenshot.h"
#include "TabCycle.h"
#include "design/LinkButton.h"
#include "design/ScrivetFonts.h"
#include "material/MaterialMapControls_p.h"
#include "material/MaterialMapView.h"
#include "material/MaterialNoteRow.h"
#include "material/core/MaterialMapViewModel.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

using namespace scrivet;
using namespace scrivet::test;
using detail::CapsuleButton;
using detail::FilterChip;
using detail::FitCellButton;

namespace {

// A piece with three prompts and four notes, shown in a view of the sheet's
// size.
struct Screen {
    // First, because the prompts below are made through it as the struct is initialised. The view
    // comes last and so is destroyed first, while the store, the clock and the service it was
    // built on still exist.
    MaterialFixture fixture;
    // Shared with the model, while the test keeps its own handle to inspect calls and to end them.
    std::shared_ptr<ControlledFitService> service = std::make_shared<ControlledFitService>();
    Prompt *a = fixture.addPrompt(QStringLiteral("Why this college?"), 0);
    Prompt *b = fixture.addPrompt(QStringLiteral("A challenge you met"), 1);
    Prompt *c = fixture.addPrompt(QStringLiteral("Something you love"), 2);
    QList<WorkingNote *> notes;
    std::unique_ptr<MaterialMapView> view;

    // The four notes differ on purpose: the third has no surprise score, the fourth has no
    // dimension and contains markup characters. Without notes the three prompts remain, which is
    // the case for the empty state.
    Screen(bool withNotes = true)
    {
        fixture.project().title.set(QStringLiteral("College applications"));
        if (withNotes) {
            notes.append(fixture.addNote(
                QStringLiteral("My grandmother ran the bakery on Alder Street; I learned fractions from her bread "
                               "ratios before I learned them at school."),
                0.82, CoverageDimension::voice));
            notes.append(fixture.addNote(
                QStringLiteral("The night the power went out during the robotics qualifier, we rewired the arm by "
                               "phone light."),
                0.625, CoverageDimension::tension));
            notes.append(fixture.addNote(QStringLiteral("I want to study urban hydrology."), std::nullopt,
                                         CoverageDimension::argument));
            notes.append(fixture.addNote(QStringLiteral("Sunday choir & the <odd> hymn numbering."), 0.3));
        }
    }

    // Kept apart from the constructor so that a test can add more notes before the model is
    // created.
    void show()
    {
        view = std::make_unique<MaterialMapView>(
            MaterialMapViewModel::create(fixture.project(), fixture.context(), service, fixture.clock()));
        view->resize(760, 620);
        view->show();
        QCoreApplication::processEvents();
    }

    MaterialMapViewModel &model() { return view->viewModel(); }

    // Runs one whole scoring with fixed numbers. It needs the four notes of the constructor, as it
    // picks them by position.
    void score(const QString &firstRationale = QStringLiteral("Shows curiosity the college prizes."))
    {
        // The service must have recorded the call by the time this returns, because answer below
        // closes the latest one.
        const QFuture<void> run = model().runScoring();
        // Takes the scores for the three prompts in the order a, b, c. The first rationale is the
        // caller's, so that a test can follow its own text into a tooltip.
        auto fits = [&](double x, double y, double z) {
            return std::vector<PromptFit>{{a->id(), x, firstRationale},
                                          {b->id(), y, QStringLiteral("A real obstacle, met.")},
                                          {c->id(), z, QStringLiteral("Love of the craft.")}};
        };
        // Each scored note has a different best prompt: c with 0.91, b with 0.88 and a with 0.72.
        // The second note also has 0.64 for c, hence its split flag. The fourth comes back without
        // fits and is what the map shows as not yet mapped.
        std::vector<NoteFitResult> results{
            {notes[0]->id(), fits(0.35, 0.2, 0.91), false},
            {notes[1]->id(), fits(0.3, 0.88, 0.64), true},
            {notes[2]->id(), fits(0.72, 0.1, 0.125), false},
            {notes[3]->id(), {}, false},
        };
        service->answer(results);
        QVERIFY(awaitFuture(run));
        // The future being done does not mean the widgets are up to date; this lets pending
        // updates run.
        QCoreApplication::processEvents();
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return view->findChild<T *>(name);
    }

    // Twelve characters are enough to tell the notes apart, and keep the expected lists short. The
    // order is that in which findChildren meets the rows.
    QStringList rowTexts() const
    {
        QStringList texts;
        for (auto *row : view->findChildren<MaterialNoteRow *>())
            texts.append(row->findChild<QLabel *>(QStringLiteral("noteText"))->text().left(12));
        return texts;
    }
};

} // namespace

class TestMapView : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the application's fonts are there when the first view is
    // laid out.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void emptyState()
    {
        Screen screen(false);
        screen.show();
        QVERIFY(screen.find<QWidget>(QStringLiteral("emptyState")));
        QCOMPARE(screen.find<QLabel>(QStringLiteral("messageTitle"))->text(), QStringLiteral("Nothing to map yet"));
        // The button and the banner exist in this state too and are merely hidden; the lookup must
        // not give null here.
        QVERIFY(!screen.find<CapsuleButton>(QStringLiteral("recomputeButton"))->isVisible());
        QVERIFY(!screen.find<QWidget>(QStringLiteral("banner"))->isVisible());
        test::screenshot(screen.view.get(), QStringLiteral("material-empty"));
    }

    void introductionAndScoring()
    {
        Screen screen;
        screen.show();
        QVERIFY(screen.find<QWidget>(QStringLiteral("introduction")));
        auto *start = screen.find<CapsuleButton>(QStringLiteral("startButton"));
        QCOMPARE(start->text(), QStringLiteral("Map material across prompts"));
        test::screenshot(screen.view.get(), QStringLiteral("material-introduction"));

        QTest::mouseClick(start, Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(screen.service->calls.size(), size_t(1));
        // Looked up again, so that the check reads the button now on screen, whether or not the
        // view kept the old one.
        start = screen.find<CapsuleButton>(QStringLiteral("startButton"));
        QCOMPARE(start->text(), QStringLiteral("Mapping your material\u2026"));
        QVERIFY(start->isBusy());
        QVERIFY(!start->isEnabled());
        test::screenshot(screen.view.get(), QStringLiteral("material-scoring"));

        // A first run that fails leaves the introduction, with the banner.
        screen.service->fail(LLMError::missingAPIKey());
        // The failure reaches the model through the event loop, so the end of the run has to be
        // waited for.
        QTRY_VERIFY(!screen.model().isScoring());
        QCoreApplication::processEvents();
        QVERIFY(screen.find<QWidget>(QStringLiteral("introduction")));
        QVERIFY(screen.find<QWidget>(QStringLiteral("banner"))->isVisible());
        QCOMPARE(screen.find<QLabel>(QStringLiteral("bannerSentence"))->text(),
                 QStringLiteral("Add your API key in settings, then try mapping again."));
        // Only Settings mends a missing key: the banner leads there, not to a retry.
        auto *banner = screen.find<LinkButton>(QStringLiteral("bannerButton"));
        QCOMPARE(banner->text(), QStringLiteral("Open Settings"));
        test::screenshot(screen.view.get(), QStringLiteral("material-error-first-run"));
        QSignalSpy settings(screen.view.get(), &MaterialMapView::settingsRequested);
        QTest::mouseClick(banner, Qt::LeftButton);
        QCOMPARE(settings.size(), 1);
        // Still one call: the click asked for the settings and did not start another run.
        QCOMPARE(screen.service->calls.size(), size_t(1));

        // A failure a retry can mend keeps the retry.
        screen.model().runScoring();
        // Two, counting the run that failed for want of a key. This also makes sure that fail
        // below closes the new call and not the old one.
        QCOMPARE(screen.service->calls.size(), size_t(2));
        screen.service->fail(LLMError::network(QStringLiteral("down")));
        QTRY_VERIFY(!screen.model().isScoring());
        QCoreApplication::processEvents();
        QCOMPARE(screen.find<LinkButton>(QStringLiteral("bannerButton"))->text(), QStringLiteral("Retry"));
    }

    // The model's rationale is shown as written, and no chip shows a
    // prompt's text.
    void tooltipsShowOutsideTextAsWritten_data()
    {
        QTest::addColumn<QString>("rationale");
        QTest::newRow("comparisons") << QStringLiteral("cost < b and c > d");
        QTest::newRow("markup") << QStringLiteral("<b>bold</b> & <i>more</i>");
        // Whitespace counts as well: the line break and the two spaces of indentation must survive
        // the tooltip's rich text, which would normally fold them into one space.
        QTest::newRow("two lines") << QStringLiteral("Fits.\n  Indented.");
    }
    void tooltipsShowOutsideTextAsWritten()
    {
        QFETCH(QString, rationale);
        Screen screen;
        screen.show();
        screen.score(rationale);
        QList<FitCellButton *> cells = screen.view->findChildren<FitCellButton *>();
        QVERIFY(!cells.isEmpty());
        bool found = false;
        for (FitCellButton *cell : cells) {
            QTextDocument shown;
            // Reads the tooltip as Qt shows rich text and compares what remains as plain text.
            // Unescaped, the markup row would come out as bold & more, without its tags.
            shown.setHtml(cell->toolTip());
            if (shown.toPlainText() == rationale)
                found = true;
        }
        // One matching cell is enough, since the rationale under test goes to the first prompt
        // while the others keep fixed texts.
        QVERIFY(found);
        // The object names count from one, so 1 to 3 are the chips of a, b and c.
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(screen.find<FilterChip>(QStringLiteral("filterPrompt%1").arg(i))->toolTip(), QString());
    }

    void scoredMap()
    {
        Screen screen;
        screen.show();
        screen.score();
        QVERIFY(screen.find<QWidget>(QStringLiteral("map")));
        auto *recompute = screen.find<CapsuleButton>(QStringLiteral("recomputeButton"));
        QVERIFY(recompute->isVisible());
        QCOMPARE(recompute->text(), QStringLiteral("Recompute"));
        QVERIFY(!screen.find<QWidget>(QStringLiteral("banner"))->isVisible());
        // With no filter set, the rows stand in the order in which the notes were added.
        QCOMPARE(screen.rowTexts(),
                 (QStringList{QStringLiteral("My grandmoth"), QStringLiteral("The night th"),
                              QStringLiteral("I want to st"), QStringLiteral("Sunday choir")}));
        QVERIFY(screen.find<QLabel>(QStringLiteral("notYetMapped")));
        test::screenshot(screen.view.get(), QStringLiteral("material-scored"));

        // The second prompt's chip brings its notes up and marks its cells.
        QTest::mouseClick(screen.find<FilterChip>(QStringLiteral("filterPrompt2")), Qt::LeftButton);
        QCoreApplication::processEvents();
        // For the second prompt the scores are 0.2, 0.88 and 0.1, and the last note has none, so
        // the note about the power cut comes first.
        QCOMPARE(screen.rowTexts().first(), QStringLiteral("The night th"));
        QVERIFY(screen.find<FilterChip>(QStringLiteral("filterPrompt2"))->isSelected());

        // Tapping a cell reserves the note there; tapping it again clears it.
        auto cellOf = [&](int row, int prompt) {
            // Searches the view on each call, since a click or a filter may change the rows. The
            // row counts from zero and the prompt from one, so cellOf(0, 2) is the top note's cell
            // for prompt b.
            const auto rows = screen.view->findChildren<MaterialNoteRow *>();
            return rows.at(row)->findChild<FitCellButton *>(QStringLiteral("fitCell%1").arg(prompt));
        };
        FitCellButton *cell = cellOf(0, 2);
        QVERIFY(cell->cell().isFiltered);
        QCOMPARE(cell->accessibleName(), QStringLiteral("Prompt 2 fit"));
        QTest::mouseClick(cell, Qt::LeftButton);
        QCoreApplication::processEvents();
        // Under the filter the top row is notes[1], not notes[0]. The reservation is read from the
        // note itself, which shows that the click reached the data and not just the cell.
        QCOMPARE(screen.notes[1]->assignedPromptID(), std::optional(screen.b->id()));
        // Asks for the cell anew, to read the state drawn after the click.
        QVERIFY(cellOf(0, 2)->cell().isAssigned);
        test::screenshot(screen.view.get(), QStringLiteral("material-scored-filtered-reserved"));
        QTest::mouseClick(cellOf(0, 2), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The second click on the same cell leaves the note with no prompt at all, rather than
        // with a different one.
        QVERIFY(!screen.notes[1]->assignedPromptID());
    }

    // Every stop of the scored map's Tab cycle shows where the keyboard is:
    // the chips and cells, and the list of notes that scrolls past notes
    // with nothing to stop at.
    void everyStopShowsTheFocus()
    {
        Screen screen;
        screen.show();
        screen.score();
        // Keyboard focus shows only in the active window, so the walk has to wait for activation.
        screen.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.view.get()));
        const QList<TabStop> stops = walkTabCycle(screen.view.get());
        const QStringList names = stopNames(stops);
        const QString joined = names.join(QStringLiteral(", "));
        // Guards the check below: a walk that found no stops would have no unseen ones either and
        // would pass. The list of notes and the chip for all prompts must both be among the stops.
        QVERIFY2(names.contains(QStringLiteral("noteList")) && names.contains(QStringLiteral("filterAll")),
                 qPrintable(joined));
        const QStringList unseen = stopsShowingNoFocus(stops);
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QStringLiteral(", ")) + QStringLiteral(" of ") + joined));
    }

    void rowsAreBuiltAsTheyScrollIntoView()
    {
        Screen screen;
        // Added to the four from the constructor, which gives the 84 rows expected below. They
        // must be there before show and before the run.
        for (int i = 0; i < 80; ++i)
            screen.fixture.addNote(QStringLiteral("Note %1").arg(i));
        screen.show();
        screen.model().runScoring();
        std::vector<NoteFitResult> results;
        // Every note gets an entry without fits: this test is about the number of rows, not about
        // what they hold.
        for (const WorkingNote *note : screen.fixture.project().workingNotes())
            results.push_back({note->id(), {}, false});
        screen.service->answer(results);
        QTRY_VERIFY(screen.find<QWidget>(QStringLiteral("map")));
        const auto rowCount = [&] { return screen.view->findChildren<MaterialNoteRow *>().size(); };
        // Before any scrolling just the first batch exists. The count is taken as soon as the map
        // appears, ahead of the next turn of events.
        QCOMPARE(rowCount(), MaterialMapView::rowBatch);
        QCoreApplication::processEvents();
        // Fetched on each use, so the loop never works with a scroll bar from an earlier list.
        const auto bar = [&] { return screen.find<QScrollArea>(QStringLiteral("noteList"))->verticalScrollBar(); };
        // Each jump to the end brings in more rows, which moves the end further down, so maximum()
        // is read again every time. The limit of five rounds turns a list that stops growing into
        // a failed check instead of an endless loop.
        for (int i = 0; i < 5 && rowCount() < 84; ++i) {
            bar()->setValue(bar()->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(rowCount(), 84);
        // A change keeps the rows built so far and the place in the list.
        bar()->setValue(bar()->maximum() / 2);
        // Halfway down, and checked to be above zero: at the very top, a list that lost its place
        // would look the same as one that kept it.
        const int place = bar()->value();
        QVERIFY(place > 0);
        screen.model().setPromptFilter(screen.b->id());
        QCoreApplication::processEvents();
        QCOMPARE(rowCount(), 84);
        // Retried, as the scroll position may settle only after the new layout.
        QTRY_COMPARE(bar()->value(), place);
    }

    void staleAndError()
    {
        Screen screen;
        screen.show();
        screen.score();
        // The manual clock stands still by itself. Without this step the new note would carry the
        // same time as the scoring and would not count as added after it.
        screen.fixture.clock().advance(5000);
        screen.fixture.addNote(QStringLiteral("A new note about the flood."));
        QCoreApplication::processEvents();
        // A second turn, for updates that were queued while the first was being handled.
        QCoreApplication::processEvents();
        QVERIFY(screen.find<QWidget>(QStringLiteral("banner"))->isVisible());
        QCOMPARE(screen.find<QLabel>(QStringLiteral("bannerSentence"))->text(),
                 QStringLiteral("You've added material since this map was last computed."));
        test::screenshot(screen.view.get(), QStringLiteral("material-stale"));

        QTest::mouseClick(screen.find<LinkButton>(QStringLiteral("bannerButton")), Qt::LeftButton);
        QCoreApplication::processEvents();
        // Disabled while the run is open, so a second click can't start another one beside it.
        QVERIFY(!screen.find<LinkButton>(QStringLiteral("bannerButton"))->isEnabled());
        QCOMPARE(screen.find<CapsuleButton>(QStringLiteral("recomputeButton"))->text(),
                 QStringLiteral("Mapping\u2026"));
        test::screenshot(screen.view.get(), QStringLiteral("material-recomputing"));
        // Ends the rerun from the banner, the second call of this test; the first was answered in
        // score.
        screen.service->fail(LLMError::network(QStringLiteral("down")));
        QTRY_VERIFY(!screen.model().isScoring());
        QCoreApplication::processEvents();
        QCOMPARE(screen.find<QLabel>(QStringLiteral("bannerSentence"))->text(),
                 QStringLiteral("Couldn't map your material \u2014 a network or service error. Try again."));
        QVERIFY(screen.find<LinkButton>(QStringLiteral("bannerButton"))->isEnabled());
        // A failed rerun keeps the earlier map on screen, unlike a failed first run, which has no
        // map to fall back on.
        QVERIFY(screen.find<QWidget>(QStringLiteral("map")));
        test::screenshot(screen.view.get(), QStringLiteral("material-error"));

        // The view asks to be closed and leaves the closing to its owner, so the signal is all
        // there is to check here.
        QSignalSpy closing(screen.view.get(), &MaterialMapView::closeRequested);
        QTest::mouseClick(screen.find<QWidget>(QStringLiteral("closeButton")), Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
    }
};

// These tests show real widgets and so need a full QApplication.
QTEST_MAIN(TestMapView)
#include "tst_map_view.moc"
