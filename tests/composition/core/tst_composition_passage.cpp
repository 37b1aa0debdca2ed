/*
 * Tests asking for feedback on one passage of a draft, from the request to the stored findings or
 * the error line. A fake reader records what it was asked and returns a future that stays open
 * until the test delivers findings or an exception, so the state during a read can be checked as
 * well as the state after it. The tests open a room on a fixture with that fake as its passage
 * service, make a request, end the read and wait for it to land before they look at the store. A
 * read has to be requested before it can be delivered, because the promise is made by the request.
 */
#include "CompositionFixture.h"
#include "composition/services/PassageFeedbackGenerating.h"
#include "llm/LLMError.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/PieceModelWork.h"

#include <QPromise>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Keeps just the newest promise. Another call replaces pending, and a QPromise destroyed before
// finish() cancels its future, so a test that needs the first read must end it before a second one
// starts.
struct FakeReader final : PassageFeedbackGenerating {
    struct Call {
        WritingType type;
        QString passage;
        std::optional<QString> note;
    };
    std::vector<Call> calls;
    std::shared_ptr<QPromise<QList<ParsedFinding>>> pending;

    QFuture<QList<ParsedFinding>> generatePassageFeedback(WritingType type, const QString &passage,
                                                          const std::optional<QString> &note) override
    {
        calls.push_back({type, passage, note});
        pending = std::make_shared<QPromise<QList<ParsedFinding>>>();
        // Marks the future as started, so whoever watches it sees a read that is running.
        pending->start();
        return pending->future();
    }
    void deliver(const QList<ParsedFinding> &findings)
    {
        // The whole list is the future's one result. An empty list is therefore a read that
        // completed with nothing in it, which differs from a failed one.
        pending->addResult(findings);
        pending->finish();
    }
};

// Number 1 and anchor 7 match none of the values the tests expect, so a stored number 9 or anchor
// 1 must have been worked out by the code under test and not copied from the reader.
ParsedFinding finding(std::optional<QString> quote = std::nullopt)
{
    ParsedFinding f;
    f.number = 1;
    f.category = FindingCategory::tonal;
    f.paragraphAnchor = 7;
    f.quotedSubstring = quote;
    f.summary = QStringLiteral("S");
    f.readerImpact = QStringLiteral("R");
    f.recommendation = QStringLiteral("C");
    f.confidence = 70;
    return f;
}

// Keeps the findings that carry a passage session, which leaves out those a test inserts by hand.
// They are sorted by number so that at(0) and at(1) don't depend on the order in which the piece
// returns them.
QList<CritiqueFinding *> sessionFindings(Project *piece)
{
    QList<CritiqueFinding *> found;
    for (CritiqueFinding *f : piece->passageFindings()) {
        if (f->passageSessionID())
            found.append(f);
    }
    std::sort(found.begin(), found.end(),
              [](const CritiqueFinding *a, const CritiqueFinding *b) { return a->number() < b->number(); });
    return found;
}

} // namespace

// The reader is owned here as well as by the services given to the view model, so a test can still
// end a read after the view model that asked for it is gone.
class TestCompositionPassage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeReader> reader;

    // Stores the chunks of the buffer as paragraphs of f.first and then sets the same text as the
    // editor buffer, so that store and editor agree. Empty chunks between blank lines are stored
    // too, which the anchor test needs.
    CompositionViewModel &open(CompositionFixture &f, const QString &buffer)
    {
        const QStringList paragraphs = buffer.split(QStringLiteral("\n\n"));
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            f.paragraph(paragraphs.at(i), i, f.first);
        // QVERIFY does a plain return on failure, which would not compile in a function that
        // returns a reference. The lambda returns void and takes that return instead.
        [&] { QVERIFY(f.context().save()); }();
        CompositionViewModel::Services services;
        services.passageFeedbackService = reader;
        CompositionViewModel &model = f.appear(services);
        model.setEditorBuffer(buffer);
        return model;
    }

private slots:
    // Qt Test calls init() before each test function and each data row, so calls.front() and the
    // call count belong to the current run alone.
    void init() { reader = std::make_shared<FakeReader>(); }

    // Numbered after three passage findings and the five of the newest
    // reading; a finding without a quote keeps the whole passage.
    void storesNumberedFindings()
    {
        CompositionFixture f;
        // These hang directly on the piece and get no passage session, so sessionFindings() skips
        // them although they count for the numbering.
        for (int i = 0; i < 3; ++i) {
            auto *old = f.context().insert(std::make_unique<CritiqueFinding>(
                QUuid::createUuid(), CritiqueFinding::Observation{i + 1, FindingCategory::audience}, f.clock().now()));
            old->project.set(f.piece);
        }
        auto *draft =
            f.context().insert(std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("B"), 1, f.clock()));
        draft->project.set(f.piece);
        const QUuid readingID = QUuid::createUuid();
        auto *reading = f.context().insert(std::make_unique<CritiqueResult>(
            readingID, CritiqueResult::Reading{}, f.clock().now(), CritiqueResult::resultsFileName(readingID)));
        reading->draft.set(draft);
        for (int i = 0; i < 5; ++i) {
            auto *critiqueFinding = f.context().insert(std::make_unique<CritiqueFinding>(
                QUuid::createUuid(), CritiqueFinding::Observation{i + 1, FindingCategory::tonal}, f.clock().now()));
            // Linked to the reading and not to the piece, so they are reached by way of the draft
            // and its reading.
            critiqueFinding->critique.set(reading);
        }
        CompositionViewModel &model = open(f, QStringLiteral("One.\n\nThe road runs on.\n\nThree."));
        // The passage is trimmed before it is sent, and a note of blanks counts as no note: the
        // reader gets "The road" and nullopt.
        model.requestPassageFeedback(QStringLiteral("  The road  "), QStringLiteral("  "));
        // Flag and preview are set before the request returns, so no wait is needed here.
        QVERIFY(model.passageFeedbackStreaming());
        QCOMPARE(model.streamingPassagePreview(), std::optional(QStringLiteral("The road")));
        QCOMPARE(reader->calls.front().passage, QStringLiteral("The road"));
        QVERIFY(!reader->calls.front().note);

        // Pressing again while the read runs changes nothing.
        model.requestPassageFeedback(QStringLiteral("Three."), QString());
        QCOMPARE(reader->calls.size(), 1u);

        reader->deliver({finding(QStringLiteral("road")), finding()});
        // Runs the event loop until the result has been handled; looking at the store right after
        // deliver() could come too early.
        QTRY_VERIFY(!model.passageFeedbackStreaming());
        const QList<CritiqueFinding *> stored = sessionFindings(f.piece);
        QCOMPARE(stored.size(), 2);
        // Three findings on the piece and five in the reading make 8, so the new ones get 9 and
        // 10, though the reader called both number 1.
        QCOMPARE(stored.at(0)->number(), 9);
        QCOMPARE(stored.at(1)->number(), 10);
        QCOMPARE(stored.at(0)->quotedSubstring(), std::optional(QStringLiteral("road")));
        QCOMPARE(stored.at(1)->quotedSubstring(), std::optional(QStringLiteral("The road")));
        // Counted from 0: "The road runs on." is the second of three paragraphs.
        QCOMPARE(stored.at(0)->paragraphAnchor(), std::optional<qint64>(1));
        // One read gives its findings one common session ID, which marks them as a group.
        QCOMPARE(stored.at(0)->passageSessionID(), stored.at(1)->passageSessionID());
        // Findings that land bring the critique tab forward; an empty or failed read leaves the
        // discussion tab, as nothingStored() checks.
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::critique);
        QVERIFY(!model.streamingPassagePreview());
    }

    // The anchor is the paragraph as the buffer's paragraphs are numbered:
    // blank chunks never count, and the writer's selection picks which of
    // several occurrences.
    void anchor_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("passage");
        QTest::addColumn<std::optional<qsizetype>>("selectionStart");
        QTest::addColumn<std::optional<qint64>>("anchor");
        // Anchors count from 0, and part of a paragraph is enough for a match.
        QTest::newRow("third paragraph") << QStringLiteral("A.\n\nB.\n\nC here.") << QStringLiteral("C here")
                                         << std::optional<qsizetype>() << std::optional<qint64>(2);
        // Splitting gives "A.", two empty chunks and "B here."; with the empty ones left out the
        // anchor is 1 and not 3.
        QTest::newRow("after blank chunks") << QStringLiteral("A.\n\n\n\n\n\nB here.") << QStringLiteral("B here")
                                            << std::optional<qsizetype>() << std::optional<qint64>(1);
        // "Again." and "Other." take 8 characters each with their line breaks, so offset 16 is the
        // start of the second "Again.", in paragraph 2. The text alone would fit paragraph 0 as
        // well.
        QTest::newRow("the selected occurrence")
            << QStringLiteral("Again.\n\nOther.\n\nAgain.") << QStringLiteral("Again.") << std::optional<qsizetype>(16)
            << std::optional<qint64>(2);
        QTest::newRow("no longer in the text") << QStringLiteral("A.\n\nB.") << QStringLiteral("Gone")
                                               << std::optional<qsizetype>() << std::optional<qint64>();
    }

    void anchor()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, passage);
        QFETCH(std::optional<qsizetype>, selectionStart);
        QFETCH(std::optional<qint64>, anchor);
        CompositionFixture f;
        CompositionViewModel &model = open(f, buffer);
        model.requestPassageFeedback(passage, QString(), selectionStart);
        reader->deliver({finding()});
        QTRY_VERIFY(!model.passageFeedbackStreaming());
        // front() needs a stored finding, so the row whose passage is gone also relies on the
        // finding being kept without an anchor.
        QCOMPARE(sessionFindings(f.piece).front()->paragraphAnchor(), anchor);
    }

    // A read with no usable finding stores nothing and says so; a failure
    // says it could not reach the model.
    void nothingStored_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("error");
        QTest::newRow("no usable finding") << false
                                           << QStringLiteral("Scrivet didn't return any feedback on that passage. Try "
                                                             "again.");
        // The end of the message comes from LLMError itself, so the row fixes the prefix and
        // follows the wording of the description.
        QTest::newRow("model error") << true
                                     << QStringLiteral("Couldn't reach Scrivet: ") +
                LLMError::unauthorized(QStringLiteral("bad key")).description();
    }

    void nothingStored()
    {
        QFETCH(bool, fails);
        QFETCH(QString, error);
        CompositionFixture f;
        CompositionViewModel &model = open(f, QStringLiteral("A passage here."));
        model.requestPassageFeedback(QStringLiteral("A passage"), QStringLiteral("is it landing?"));
        QCOMPARE(reader->calls.front().note, std::optional(QStringLiteral("is it landing?")));
        if (fails) {
            // setException() puts the failure into the future, but finish() is still needed to end
            // it.
            reader->pending->setException(std::make_exception_ptr(LLMError::unauthorized(QStringLiteral("bad key"))));
            reader->pending->finish();
        } else {
            reader->deliver({});
        }
        QTRY_VERIFY(!model.passageFeedbackStreaming());
        QCOMPARE(model.lastPassageFeedbackError(), std::optional(error));
        QVERIFY(sessionFindings(f.piece).isEmpty());
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::discussion);

        // The next request clears the line.
        model.requestPassageFeedback(QStringLiteral("passage"), QString());
        QVERIFY(!model.lastPassageFeedbackError());
    }

    // The writer leaves the room while the passage is read: the findings
    // are still stored for the piece and the room shows them on return
    // (reading while it still reads); a failure is said on return.
    void aReadOutlivesTheRoom_data()
    {
        // The two flags are never both true: the failing row is about an error that arises while
        // no room is open.
        QTest::addColumn<bool>("backWhileRunning");
        QTest::addColumn<bool>("fails");
        QTest::newRow("back after it landed") << false << false;
        QTest::newRow("back while it reads") << true << false;
        QTest::newRow("it fails while away") << false << true;
    }

    void aReadOutlivesTheRoom()
    {
        QFETCH(bool, backWhileRunning);
        QFETCH(bool, fails);
        CompositionFixture f;
        CompositionViewModel &model = open(f, QStringLiteral("One.\n\nThe road runs on."));
        model.requestPassageFeedback(QStringLiteral("The road"), QString());
        model.flushOnDisappear();
        // Drops the view model that asked for the read, so the reference model must not be used
        // below. The promise lives on in reader.
        f.model.reset();
        CompositionViewModel::Services services;
        services.passageFeedbackService = reader;
        if (backWhileRunning) {
            // A new view model takes up the running read: it reports streaming without having
            // asked, and it refuses a second request for the same reason.
            CompositionViewModel &back = f.appear(services);
            QVERIFY(back.passageFeedbackStreaming());
            back.requestPassageFeedback(QStringLiteral("One."), QString());
            QCOMPARE(reader->calls.size(), 1u);
        }
        if (fails) {
            reader->pending->setException(std::make_exception_ptr(LLMError::unauthorized(QStringLiteral("bad key"))));
            reader->pending->finish();
        } else {
            reader->deliver({finding(QStringLiteral("road"))});
        }
        // Without an open room there is no streaming flag to watch, so the wait goes by the work
        // the workspace counts as running for this piece.
        QTRY_VERIFY(f.workspace().pieceWork().runningCount(f.piece->id()) == 0);
        drainEvents();
        QCOMPARE(sessionFindings(f.piece).size(), fails ? 0 : 1);

        // If the writer is already back, the view model made during the read must have received
        // the result itself; otherwise a new one is opened only now.
        CompositionViewModel &back = backWhileRunning ? *f.model : f.appear(services);
        QVERIFY(!back.passageFeedbackStreaming());
        if (fails) {
            // This view model did not exist when the read failed, so the message has to be kept
            // outside the view model until the room opens again.
            QCOMPARE(back.lastPassageFeedbackError(),
                     std::optional(QStringLiteral("Couldn't reach Scrivet: ") +
                                   LLMError::unauthorized(QStringLiteral("bad key")).description()));
            return;
        }
        QVERIFY(!back.lastPassageFeedbackError());
        QCOMPARE(back.critiqueFindings().size(), 1);
        QCOMPARE(back.critiqueFindings().first()->quotedSubstring(), std::optional(QStringLiteral("road")));
    }

    // The preview shows at most 120 characters and adds an ellipsis when it cuts: 121 letters
    // become 120 and U+2026, while exactly 120 stay whole.
    void preview()
    {
        CompositionFixture f;
        CompositionViewModel &model = open(f, QStringLiteral("x"));
        model.requestPassageFeedback(QString(121, u'a'), QString());
        QCOMPARE(model.streamingPassagePreview(), std::optional(QString(120, u'a') + QChar(0x2026)));
        reader->deliver({});
        // The first read has to end here, or the next request would be refused and the old preview
        // would stay.
        QTRY_VERIFY(!model.passageFeedbackStreaming());
        model.requestPassageFeedback(QString(120, u'b'), QString());
        QCOMPARE(model.streamingPassagePreview(), std::optional(QString(120, u'b')));
        model.requestPassageFeedback(QStringLiteral(" \n "), QString());
        QCOMPARE(reader->calls.size(), 2u);
    }
};

// Runs the tests on a QCoreApplication, which gives the event loop that futures and QTRY_VERIFY
// need without a display. The .moc include has to follow because the Q_OBJECT class is defined in
// a .cpp file.
QTEST_GUILESS_MAIN(TestCompositionPassage)
#include "tst_composition_passage.moc"
