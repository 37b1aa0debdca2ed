// The selection actions over the editor in the room: the band shows for a
// passage of 20 characters, the note freezes the passage, "Add to
// Discussion" confirms only what was queued, and "Request Feedback" reads
// the passage the writer selected and is off while a read runs.

#include "ScreenFixture.h"
#include "Screenshot.h"
#include "composition/CompositionView.h"
#include "composition/CompositionWorkbench.h"
#include "composition/EditorPane.h"
#include "composition/SelectionActionsBand.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/RememberedMarginTabs.h"
#include "composition/editor/CompositionEditorView.h"
#include "composition/services/PassageFeedbackGenerating.h"
#include "design/Transitions.h"
#include "design/core/Motion.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPromise>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// ¶1 and ¶3 share a sentence, so where the selection starts decides which
// paragraph a read is about.
const QString bandPieceText = QStringLiteral("The gulls were first to wake. The harbor answered them.\n\n"
                                             "My father kept the tide tables in a drawer.\n\n"
                                             "Then, at dusk, the gulls were first to wake. The harbor answered them.");

// A reader that the test controls. It notes the passage it was asked about and returns a future
// that stays unfinished until deliver() is called, so a test can look at the room in the middle of
// a read for as long as it needs. The writing type and the optional text are ignored.
struct FakeReader final : PassageFeedbackGenerating {
    QStringList passages;
    // Null until the first request, and replaced by the next one. It has to be kept, because a
    // promise destroyed before it finishes cancels its future.
    std::shared_ptr<QPromise<QList<ParsedFinding>>> pending;

    QFuture<QList<ParsedFinding>> generatePassageFeedback(WritingType, const QString &passage,
                                                          const std::optional<QString> &) override
    {
        passages.append(passage);
        pending = std::make_shared<QPromise<QList<ParsedFinding>>>();
        // Started before the future is handed out, so the caller sees a read that is under way.
        pending->start();
        return pending->future();
    }
    // Ends the pending read with one finding. It needs a request before it, since pending is
    // dereferenced, and is meant to be called once per request.
    void deliver()
    {
        ParsedFinding finding;
        finding.number = 1;
        finding.category = FindingCategory::tonal;
        finding.summary = QStringLiteral("The echo lands.");
        finding.readerImpact = QStringLiteral("The reader hears the morning again.");
        finding.recommendation = QStringLiteral("Keep it.");
        finding.confidence = 70;
        // The future carries a single result that is itself a list, so the finding is wrapped in a
        // list of one.
        pending->addResult(QList<ParsedFinding>{finding});
        pending->finish();
    }
};

// Holds a personal essay of three paragraphs with its room already open, so a test can begin by
// selecting text. The reader is shared with the room's services, which lets the test see the
// requests and decide when they finish.
class BandFixture : public ScreenFixture {
public:
    RememberedMarginTabs tabs;
    Project *piece = nullptr;
    std::shared_ptr<FakeReader> reader = std::make_shared<FakeReader>();
    std::unique_ptr<CompositionView> room;

    BandFixture()
    {
        piece = project(QStringLiteral("The harbor"), 1, Phase::composition);
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        prompt(piece, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        context().save();
        // The project must be active before the loop, which dereferences activePrompt() for every
        // paragraph.
        workspace().setActiveProject(piece);
        const QStringList parts = bandPieceText.split(QStringLiteral("\n\n"));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(parts[i], i, clock()));
            paragraph->project.set(piece);
            paragraph->promptID.set(workspace().activePrompt()->id());
        }
        context().save();
        // A lambda can't capture a member by name, so the pointer is copied to a local first. The
        // services then share ownership of the reader and don't depend on the fixture's address.
        std::shared_ptr<FakeReader> passages = reader;
        // Starts from the standard services and replaces just the passage reader, so the rest of
        // the room works as it normally does.
        room = std::make_unique<CompositionView>(screenContext(), *piece, tabs, [passages](const ScreenContext &c) {
            CompositionViewModel::Services services = CompositionView::standardServices(c);
            services.passageFeedbackService = passages;
            return services;
        });
        room->resize(1440, 900);
        room->show();
        room->appeared();
        drainEvents();
    }

    CompositionViewModel &model() { return *room->viewModel(); }
    EditorPane *pane() { return room->workbench()->editorPane(); }
    SelectionActionsBand *band() { return pane()->selectionActionsBand(); }
    CompositionEditorView *editor() { return room->findChild<CompositionEditorView *>(); }
    bool bandShows() { return band()->isVisible(); }

    // Selects from one position to the other; equal values leave a bare caret. Callers pass
    // offsets into bandPieceText, which works as long as the editor holds the same text, with both
    // line breaks between paragraphs counted.
    void select(qsizetype from, qsizetype to)
    {
        QTextCursor cursor = editor()->textCursor();
        cursor.setPosition(int(from));
        cursor.setPosition(int(to), QTextCursor::KeepAnchor);
        editor()->setTextCursor(cursor);
        drainEvents();
    }
    // The first sentence of ¶1 or ¶3: "the gulls were first to wake." (29
    // characters).
    void selectEcho(bool inLastParagraph)
    {
        // It starts at "gulls" because ¶1 has "The" before it and ¶3 has "the", so the same string
        // is found in both. Its 25 characters are enough for the band to show.
        const QString sentence = QStringLiteral("gulls were first to wake.");
        // The first occurrence lies in ¶1 and the last in ¶3.
        const qsizetype at = inLastParagraph ? bandPieceText.lastIndexOf(sentence) : bandPieceText.indexOf(sentence);
        select(at, at + sentence.size());
    }
};

} // namespace

// The tests follow a passage from selection to its two ways out, the discussion queue and a read.
// They run with reduce motion on, apart from the one about the fade, which turns it off for
// itself.
class TestSelectionActionsBand : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // 19 characters after trimming show nothing; 20 show the band.
    void theBandShowsForAPassage_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("shows");
        // With its leading space this selection is 20 characters long, so it would pass if the
        // count were taken before trimming.
        QTest::newRow("19 after trimming") << QStringLiteral(" kept the tide table") << false;
        QTest::newRow("20") << QStringLiteral("kept the tide tables") << true;
    }

    void theBandShowsForAPassage()
    {
        QFETCH(QString, selected);
        QFETCH(bool, shows);
        BandFixture f;
        QVERIFY(!f.bandShows());
        const QString trimmed = selected.trimmed();
        const qsizetype at = bandPieceText.indexOf(selected);
        // Without this check a typo in the table would give -1 and select some other text.
        QVERIFY(at >= 0);
        f.select(at, at + selected.size());
        QCOMPARE(f.bandShows(), shows);
        QCOMPARE(f.band()->objectName(), QStringLiteral("selectionActionsBand"));
        // The remaining checks concern a band that is showing, so the short row ends here.
        if (!shows)
            return;
        QCOMPARE(f.band()->passageText(), trimmed);
        QCOMPARE(f.model().editorSelectionPassage(), std::optional<QString>(trimmed));
        QCOMPARE(f.band()->noteField()->placeholderText(),
                 QStringLiteral("Add a note (optional) \u2014 e.g., \"is this metaphor landing?\""));
        // A caret alone clears the passage while no note is typed.
        f.select(3, 3);
        QVERIFY(!f.bandShows());
    }

    // While the writer drags, the band waits for the release, so the text
    // does not move under the pointer.
    void theBandWaitsForTheEndOfADrag()
    {
        BandFixture f;
        QWidget *viewport = f.editor()->viewport();
        // The middle of the caret's rectangle at the start of the document, so the press lands on
        // the text.
        const QPoint start = f.editor()->cursorRect(QTextCursor(f.editor()->document())).center();
        // The button stays down until the release below. The selection made in between is set
        // through the cursor and plays the part of the drag.
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        f.selectEcho(false);
        // The passage is already known to the pane at this point; what waits for the release is
        // showing the band.
        QVERIFY(f.pane()->selectedPassage());
        QVERIFY(!f.bandShows());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);
        drainEvents();
        QVERIFY(f.bandShows());
    }

    // With motion the confirmation fades in, and fades out again when its
    // two seconds are over (under reduce motion, as in the test below, it
    // comes and goes at once).
    void theConfirmationFadesWithMotion()
    {
        BandFixture f;
        setReduceMotion(false);
        // Puts reduce motion back even when a failed check leaves the function early.
        const auto restore = qScopeGuard([] { setReduceMotion(true); });
        f.selectEcho(true);
        f.band()->addButton()->click();
        // The pointer stays in use to the end, because the band is hidden after its fade and not
        // removed.
        QWidget *band = f.pane()->findChild<QWidget *>(QStringLiteral("confirmationBand"));
        QVERIFY(band);
        QVERIFY(transitions::isPlaying(band));
        QTRY_VERIFY(!transitions::isPlaying(band));
        QVERIFY(band->isVisible());
        closeUp(band, QStringLiteral("composition-queue-confirmation-after-fade"), 2);
        // Four seconds leave room for the two that the confirmation stays up. Its text is cleared
        // first and the fade out begins then, which is why the band must still be playing on the
        // next line.
        QTRY_VERIFY_WITH_TIMEOUT(!f.pane()->queueConfirmation(), 4000);
        QVERIFY(transitions::isPlaying(band));
        QTRY_VERIFY(band->isHidden());
    }

    // A note freezes the passage; Add to Discussion queues both and
    // confirms; with nothing queued there is no confirmation.
    void addToDiscussionConfirmsOnlyWhatWasQueued()
    {
        BandFixture f;
        f.selectEcho(false);
        QVERIFY(f.bandShows());
        QTest::keyClicks(f.band()->noteField(), QStringLiteral("Is this echo too neat?"));
        QCOMPARE(f.pane()->annotationNote(), QStringLiteral("Is this echo too neat?"));
        // The selection moves while a note is typed. The band keeps the passage the note was
        // written for, while the model's selection follows the editor, so the two differ from here
        // on.
        f.select(bandPieceText.indexOf(QStringLiteral("My father")),
                 bandPieceText.indexOf(QStringLiteral(" in a drawer")));
        QCOMPARE(f.band()->passageText(), QStringLiteral("gulls were first to wake."));
        QCOMPARE(f.model().editorSelectionPassage(),
                 std::optional<QString>(QStringLiteral("My father kept the tide tables")));
        screenshot(f.pane(), QStringLiteral("composition-selection-actions"));
        closeUp(f.band(), QStringLiteral("composition-selection-actions-closeup"), 2);

        f.band()->addButton()->click();
        drainEvents();
        // One item is queued, and adding it clears the note and closes the band, so the next
        // selection starts fresh.
        QCOMPARE(f.model().discussionQueue().size(), 1);
        QCOMPARE(f.model().discussionQueue().first()->writerNote(),
                 std::optional<QString>(QStringLiteral("Is this echo too neat?")));
        QVERIFY(!f.bandShows());
        QCOMPARE(f.pane()->queueConfirmation(), std::optional<QString>(QStringLiteral("Added to Discussion queue")));
        QVERIFY(f.pane()->visibleBands().contains(QStringLiteral("confirmationBand")));
        QVERIFY(!transitions::isPlaying(f.pane()->findChild<QWidget *>(QStringLiteral("confirmationBand"))));
        QVERIFY(f.pane()->annotationNote().isEmpty());
        QVERIFY(f.band()->noteField()->toPlainText().isEmpty());
        // Waits for the first confirmation to go, so that the check for none further down can't be
        // confused by it.
        QTRY_VERIFY_WITH_TIMEOUT(!f.pane()->queueConfirmation(), 4000);

        // The piece is gone from the workspace: nothing is queued, nothing said.
        f.selectEcho(true);
        QVERIFY(f.bandShows());
        // The room stays open and the band is showing, but there is no active project to queue
        // for. The click still closes the band.
        f.workspace().setActiveProject(nullptr);
        f.band()->addButton()->click();
        drainEvents();
        QVERIFY(!f.pane()->queueConfirmation());
        QVERIFY(!f.bandShows());
    }

    // The read is about the occurrence the writer selected; while it runs
    // the button is off with its reason, and the passage and note stay.
    void requestFeedbackReadsTheSelectionAndWaits()
    {
        BandFixture f;
        f.selectEcho(true);
        QVERIFY(f.band()->requestFeedbackButton()->isEnabled());
        f.band()->requestFeedbackButton()->click();
        drainEvents();
        // The reader receives the text alone, which is the same for ¶1 and ¶3. Where the finding
        // belongs must therefore come from the selection.
        QCOMPARE(f.reader->passages, QStringList({QStringLiteral("gulls were first to wake.")}));
        QVERIFY(f.model().passageFeedbackStreaming());
        QVERIFY(!f.bandShows());

        // A second passage and note are entered while the first read is still pending, to see that
        // they are held and not sent.
        f.select(bandPieceText.indexOf(QStringLiteral("My father")),
                 bandPieceText.indexOf(QStringLiteral(" in a drawer")));
        QTest::keyClicks(f.band()->noteField(), QStringLiteral("And this?"));
        QAbstractButton *request = f.band()->requestFeedbackButton();
        QVERIFY(!request->isEnabled());
        QCOMPARE(
            request->toolTip(),
            QStringLiteral("Scrivet is still reading a passage. Your passage and note stay here until it's done."));
        // A mouse event is sent, as a writer would do it, and the disabled button must not pass it
        // on: the reader's list stays at one entry.
        QTest::mouseClick(request, Qt::LeftButton);
        QCOMPARE(f.reader->passages.size(), 1);
        QCOMPARE(f.band()->passageText(), QStringLiteral("My father kept the tide tables"));
        QCOMPARE(f.pane()->annotationNote(), QStringLiteral("And this?"));
        screenshot(f.pane(), QStringLiteral("composition-selection-actions-reading"));

        f.reader->deliver();
        // The result comes back through the event loop, so the test polls for the end of the read.
        // The button kept from before must then be usable again.
        QTRY_VERIFY(!f.model().passageFeedbackStreaming());
        QVERIFY(request->isEnabled());
        // The finding is stored on the piece. Its anchor counts from 0, so 2 stands for the third
        // paragraph; a search for the text from the top would have given 0.
        const QList<CritiqueFinding *> found = f.piece->passageFindings();
        QCOMPARE(found.size(), 1);
        // ¶3, where the selection started, not ¶1 where the text first occurs.
        QCOMPARE(found.first()->paragraphAnchor(), std::optional<qint64>(2));
    }
};

QTEST_MAIN(TestSelectionActionsBand)
#include "tst_selection_actions_band.moc"
