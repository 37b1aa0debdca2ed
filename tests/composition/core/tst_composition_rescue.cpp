/*
 * Checks how the room notices a writer who is stuck and what it then offers. Edits recorded per
 * paragraph position and the time the caret has rested feed a poll, which can log a detection, ask
 * the ambient service for a remark and make an offer; answering the offer starts a discussion turn
 * or ranks the working notes. RescueFixture opens a piece with FakeAmbient as that service. A test
 * places the caret first and then lets time pass, because without an active paragraph nothing is
 * detected.
 */
#include "CompositionFixture.h"
#include "ScriptedFileChooser.h"

#include "composition/services/AmbientFeedbackGenerating.h"
#include "core/Text.h"
#include "model/conversation/CompositionTurn.h"
#include "model/discovery/WorkingNote.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"

#include <QPromise>
#include <QScopeGuard>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

// Remarks that arrive when the test says so.
class FakeAmbient final : public AmbientFeedbackGenerating {
public:
    // The promise is started but left unfinished, so the remark stays in flight until the test
    // calls answer().
    QFuture<QString> generateAmbientNote(const Request &request) override
    {
        requests.append(request);
        promises.append(std::make_shared<QPromise<QString>>());
        promises.last()->start();
        return promises.last()->future();
    }
    // Answers the newest request, so at least one must have been made. Events are drained before
    // it returns, which lets a test check the outcome on its next line.
    void answer(const QString &note)
    {
        promises.last()->addResult(note);
        promises.last()->finish();
        drainEvents();
    }
    QList<Request> requests;
    // Kept for as long as the fake lives: a QPromise destroyed before it is finished cancels its
    // future.
    QList<std::shared_ptr<QPromise<QString>>> promises;
};

// The times are null because only the order and the lengths matter for counting cycles.
QList<ParagraphEditEvent> events(const QList<qint64> &lengths)
{
    QList<ParagraphEditEvent> list;
    for (qint64 length : lengths)
        list.append({QDateTime(), length});
    return list;
}

} // namespace

struct RescueFixture : CompositionFixture {
    RescueFixture() : CompositionFixture(QStringLiteral("studentSchoolAssignment")) { }

    // Shared, so that a test can hand the same service to a second room while a request made by
    // the first is still open.
    std::shared_ptr<FakeAmbient> ambient = std::make_shared<FakeAmbient>();

    // A piece of the given paragraphs, opened with the ambient service.
    CompositionViewModel &open(const QStringList &texts)
    {
        // An empty list adds no paragraph and opens a blank piece.
        for (int i = 0; i < texts.size(); ++i)
            paragraph(texts.at(i), i, first);
        [&] { QVERIFY(context().save()); }();
        CompositionViewModel::Services services;
        services.ambientFeedbackService = ambient;
        return appear(services);
    }
    // Time passes on both clocks; the poll runs every 5 s of it.
    void pass(int seconds)
    {
        // Time moves in steps of one second, and the clock goes first, so a poll that fires during
        // the wait already reads the new time. One big jump would let polls miss the idle times in
        // between.
        for (int i = 0; i < seconds; ++i) {
            clock().advance(1000);
            wait(1s);
        }
    }
    // The caret into paragraph `index` of the buffer.
    void caretIn(int index)
    {
        // In "ab\n\ncd" paragraph 1 starts at offset 4. An index without a range puts the caret at
        // offset 0.
        const auto range = paragraphTextRange(index, std::nullopt, model->editorBuffer());
        model->updateActiveParagraph(range ? range->location : 0);
    }
};

class TestCompositionRescue : public QObject {
    Q_OBJECT

private slots:
    void countsDeleteRewriteCycles_data()
    {
        QTest::addColumn<QList<qint64>>("lengths");
        QTest::addColumn<int>("cycles");
        // A cycle is a drop to a very short text followed by a return to a long one: 50 to 5 to
        // 45, then 0 to 60, then 12 to 41, which makes three.
        QTest::newRow("three") << QList<qint64>{50, 5, 45, 0, 60, 12, 41} << 3;
        // The last drop to 0 has no recovery after it, so it adds nothing and takes nothing away.
        QTest::newRow("three, then emptied") << QList<qint64>{50, 5, 45, 0, 60, 12, 41, 0} << 3;
        // After the drop to 5, the lengths 30 and 20 neither complete the cycle nor cancel it; 45
        // completes it.
        QTest::newRow("middle lengths keep the dip") << QList<qint64>{50, 5, 30, 20, 45} << 1;
        // 20 is not short enough to count as a drop, and in the next row 30 is not long enough to
        // count as a recovery.
        QTest::newRow("no dip") << QList<qint64>{50, 20, 60} << 0;
        QTest::newRow("no recovery") << QList<qint64>{5, 30} << 0;
        QTest::newRow("empty") << QList<qint64>{} << 0;
    }
    void countsDeleteRewriteCycles()
    {
        QFETCH(QList<qint64>, lengths);
        QFETCH(int, cycles);
        QCOMPARE(ParagraphEditHistory{events(lengths)}.deleteRewriteCycles(), cycles);
    }

    void recordsEditsByPosition()
    {
        RescueFixture f;
        CompositionViewModel &model = f.open({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs});
        f.type(QStringLiteral("a\n\nb\n\nchanged\n\nd\n\ne"));
        // Edits are recorded when the buffer is committed, a short delay after typing. Without the
        // wait the histories would still be empty.
        f.wait(300ms);
        QCOMPARE(model.paragraphEditHistories().keys(), QList<int>{2});
        QCOMPARE(model.paragraphEditHistories().value(2).events, (QList<ParagraphEditEvent>{{f.clock().now(), 7}}));
        f.type(QStringLiteral("a\n\nb\n\nchanged\n\nd\n\ne\n\nsixth \U0001F600"));
        f.wait(300ms);
        // Five letters, a space and one emoji make 7 characters, although the QString holds 8 code
        // units.
        QCOMPARE(model.paragraphEditHistories().value(5).events.first().charCount, 7);
        f.type(QStringLiteral("a\n\nb\n\nchanged\n\nd\n\ne"));
        f.wait(300ms);
        // Taking the sixth paragraph away adds no event and does not drop its history: positions 2
        // and 5 remain, the latter with its single event.
        QCOMPARE(model.paragraphEditHistories().size(), 2);
        QCOMPARE(model.paragraphEditHistories().value(5).events.size(), 1);

        QStringList previous = text::splitIntoParagraphs(model.editorBuffer());
        // Seventeen edits give position 0 the lengths 1 to 17. A history holds 16 events and drops
        // the oldest, so 2 is the first one kept.
        for (int i = 0; i < 17; ++i) {
            QStringList next = previous;
            next[0] = QString(i + 1, u'x');
            model.recordParagraphEdits(next, previous);
            previous = next;
        }
        const QList<ParagraphEditEvent> kept = model.paragraphEditHistories().value(0).events;
        QCOMPARE(kept.size(), 16);
        QCOMPARE(kept.first().charCount, 2);
        QCOMPARE(kept.last().charCount, 17);
    }

    // Each commit adds to the history of every position whose text changed,
    // with the characters of the text now there: paragraphs added or taken
    // away above move the texts below to other positions.
    void recordsEachPositionsNewText_data()
    {
        QTest::addColumn<QStringList>("drafts");
        // Per position, the characters of each event, oldest first.
        QTest::addColumn<QList<QList<qint64>>>("events");
        // Three characters as a reader sees them (emoji, space, accented e), but five code units,
        // so a count by QString length would show up as 5.
        const QString face = QStringLiteral("\U0001F600 e\u0301");
        // Adding "new" shifts everything down one place, giving 3, 1, 2 and 3 for positions 0 to
        // 3. Taking it away shifts everything back, giving 1, 2 and 3 for positions 0 to 2, while
        // position 3 is gone and gets no second event.
        QTest::newRow("a paragraph added at the top, then taken away")
            << QStringList{u"new\n\na\n\nbb\n\n"_qs + face, u"a\n\nbb\n\n"_qs + face}
            << QList<QList<qint64>>{{3, 1}, {1, 2}, {2, 3}, {3}};
        // Position 0 keeps its text and gets no event. The old second and third texts now count at
        // positions 3 and 4, the last one with its added mark as 4.
        QTest::newRow("two added in the middle, one edited below")
            << QStringList{u"a\n\nx\n\nyy\n\nbb\n\n"_qs + face + u"!"_qs}
            << QList<QList<qint64>>{{}, {1}, {2}, {2}, {4}};
        // Position 2 ends with the text it began with, yet gets an event, because it was absent
        // from the commit in between.
        QTest::newRow("the first taken away, then written back longer")
            << QStringList{u"bb\n\n"_qs + face, u"aaaa\n\nbb\n\n"_qs + face}
            << QList<QList<qint64>>{{2, 4}, {3, 2}, {3}};
    }
    void recordsEachPositionsNewText()
    {
        QFETCH(QStringList, drafts);
        QFETCH(QList<QList<qint64>>, events);
        RescueFixture f;
        CompositionViewModel &model = f.open({u"a"_qs, u"bb"_qs, QStringLiteral("\U0001F600 e\u0301")});
        for (const QString &draft : drafts) {
            f.type(draft);
            f.wait(300ms);
        }
        // A position without a history yields an empty list, which matches the rows that expect no
        // events there.
        for (qsizetype position = 0; position < events.size(); ++position) {
            QList<qint64> counts;
            for (const ParagraphEditEvent &event : model.paragraphEditHistories().value(int(position)).events)
                counts.append(event.charCount);
            QCOMPARE(counts, events.at(position));
        }
        // The number of histories must equal the number of positions with events, so one at an
        // unexpected position, or an empty one, fails here.
        QCOMPARE(model.paragraphEditHistories().size(),
                 std::count_if(events.cbegin(), events.cend(), [](const QList<qint64> &e) { return !e.isEmpty(); }));
    }

    // Three cycles report rewriting even on an emptied paragraph; the mentor
    // speaks up once and the offer is made once.
    void offersHelpToARewriter()
    {
        RescueFixture f;
        CompositionViewModel &model = f.open({u"x"_qs});
        f.caretIn(0);
        model.recordParagraphEdits({u"x"_qs}, {u"x"_qs});
        QHash<int, ParagraphEditHistory> histories;
        histories.insert(0, ParagraphEditHistory{events({50, 5, 45, 0, 60, 12, 41, 0})});
        model.setParagraphEditHistories(histories);
        LogCapture log;
        // Five seconds bring one poll, far short of the idle limit, so the signal can only come
        // from the rewriting.
        f.pass(5);
        QCOMPARE(log.texts(u"rescue"_qs), QStringList{u"rescueDetected reason=repetition paragraph=0 cycles=3"_qs});
        QCOMPARE(f.ambient->requests.size(), 1);
        QCOMPARE(
            f.ambient->requests.first().reason,
            QStringLiteral("The writer has rewritten this paragraph from scratch 3 times \u2014 they're cycling."));
        QCOMPARE(f.ambient->requests.first().paragraphText, QStringLiteral("x"));
        // The channel shuts when the remark is asked for, before any answer has come.
        QVERIFY(!model.ambientChannelOpen());
        QVERIFY(model.rescueOffer());
        QCOMPARE(model.rescueOffer()->paragraphIndex, 0);
        QCOMPARE(model.rescuedParagraphIndices(), QSet<int>{0});

        // With the discussion out of view, the arriving remark counts as unread.
        model.setMarginTab(CompositionViewModel::MarginTab::critique);
        f.ambient->answer(QStringLiteral("  Try saying it aloud.  "));
        QCOMPARE(model.conversationTurns().last()->text(), QStringLiteral("Try saying it aloud."));
        QCOMPARE(model.unreadAmbientCount(), 1);
        // Once the answer is in, the task is cleared.
        QCOMPARE(model.ambientFeedbackTask(), std::nullopt);

        // Still stuck: logged again, no second remark while the channel is shut.
        log.clear();
        f.pass(5);
        QCOMPARE(log.texts(u"rescue"_qs).size(), 1);
        QCOMPARE(f.ambient->requests.size(), 1);
        model.setAmbientChannelOpen(true); // the writer sent a turn
        f.pass(5);
        QCOMPARE(f.ambient->requests.size(), 2);
    }

    // A remark asked for just before the room is left still arrives: it is
    // stored as a turn of the piece and prompt it was asked for, and the
    // room shows it when the writer comes back (also while it still runs).
    void aRemarkOutlivesTheRoom_data()
    {
        QTest::addColumn<bool>("backWhileRunning");
        QTest::addColumn<bool>("otherPieceOpen");
        QTest::newRow("back after it arrived") << false << false;
        QTest::newRow("back while it runs") << true << false;
        QTest::newRow("another piece open when it arrives") << false << true;
    }

    void aRemarkOutlivesTheRoom()
    {
        QFETCH(bool, backWhileRunning);
        QFETCH(bool, otherPieceOpen);
        RescueFixture f;
        CompositionViewModel &model = f.open({u"x"_qs});
        f.caretIn(0);
        QHash<int, ParagraphEditHistory> histories;
        histories.insert(0, ParagraphEditHistory{events({50, 5, 45, 0, 60, 12, 41, 0})});
        model.setParagraphEditHistories(histories);
        f.pass(5);
        QCOMPARE(f.ambient->requests.size(), 1);
        model.flushOnDisappear();
        // The room is destroyed while the request is still open, so the answer has to be stored
        // without it.
        f.model.reset();
        if (otherPieceOpen)
            f.workspace().setActiveProject(f.workspaceFixture.project(QStringLiteral("Other")));

        CompositionViewModel::Services services;
        services.ambientFeedbackService = f.ambient;
        if (backWhileRunning) {
            CompositionViewModel &back = f.appear(services);
            back.setMarginTab(CompositionViewModel::MarginTab::critique);
            // Even with the channel open again, a poll in the new room must not ask a second time.
            back.setAmbientChannelOpen(true);
            f.pass(5);
            QCOMPARE(f.ambient->requests.size(), 1);
        }
        f.ambient->answer(QStringLiteral("Try saying it aloud."));

        // Read from the piece and not from a room, since in two of the rows no room is open when
        // the answer arrives.
        QList<CompositionTurn *> stored = f.piece->compositionTurns();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()->text(), QStringLiteral("Try saying it aloud."));
        QCOMPARE(stored.first()->promptID(), std::optional(f.first->id()));
        if (otherPieceOpen)
            f.workspace().setActiveProject(f.piece);
        // The room that came back early must show the remark by itself; in the other rows a room
        // is opened only now and loads it from the piece.
        CompositionViewModel &back = backWhileRunning ? *f.model : f.appear(services);
        QCOMPARE(back.conversationTurns().size(), 1);
        QCOMPARE(back.conversationTurns().first()->text(), QStringLiteral("Try saying it aloud."));
        // Unread counts only what arrives while a room is open on another tab. A remark loaded
        // with the conversation adds nothing.
        QCOMPARE(back.unreadAmbientCount(), backWhileRunning ? 1 : 0);
    }

    void noticesAParkedWriter()
    {
        RescueFixture f;
        CompositionViewModel &model = f.open({u"A paragraph with words."_qs, QString()});
        f.caretIn(0);
        LogCapture log;
        f.pass(85);
        f.type(QStringLiteral("A paragraph with words!"));
        f.wait(300ms); // an edit at 85 s: the idle clock restarts
        // The caret has now rested for 115 s, but only 30 s have passed since the edit, so nothing
        // may be logged yet.
        f.pass(30);
        QVERIFY(log.texts(u"rescue"_qs).isEmpty());
        // Only the fixture's clock moves here. At the last poll 30 + 0.7 + 60 = 90.7 s have passed
        // since the edit, just over the limit of 90 s.
        f.clock().advance(700);
        f.pass(60);
        // 90 s idle reached at 175.7 s on the paragraph; polled at 5 s steps.
        const QStringList lines = log.texts(u"rescue"_qs);
        QVERIFY(!lines.isEmpty());
        // The number of seconds is left open, because it depends on which poll sees the limit
        // passed.
        QVERIFY2(lines.first().startsWith(u"rescueDetected reason=idle paragraph=0 idleSeconds="),
                 qPrintable(lines.first()));
        QCOMPARE(f.ambient->requests.size(), 1);
        QVERIFY(
            f.ambient->requests.first().reason.startsWith(u"The writer has been parked on this paragraph for about "));
        // The remainder is dropped: 150.7 reads as 150, not 151.
        QCOMPARE(
            CompositionViewModel::ambientReasonText(StuckSignal::IdleOnParagraph{150.7}),
            QStringLiteral("The writer has been parked on this paragraph for about 150 seconds without moving on."));
    }

    void staysQuietWhenNothingIsStuck_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("empty paragraph") << QStringLiteral("empty");
        QTest::newRow("generating") << QStringLiteral("generating");
        QTest::newRow("no caret") << QStringLiteral("caret");
        QTest::newRow("pending edit resets idle") << QStringLiteral("pending");
    }
    void staysQuietWhenNothingIsStuck()
    {
        QFETCH(QString, why);
        RescueFixture f;
        CompositionViewModel &model = f.open({u"Words here."_qs});
        if (why == QStringLiteral("empty")) {
            // The caret in a paragraph the records do not hold yet.
            model.setActiveParagraphIndex(3);
            // Setting the index by hand does not go through the caret update, so the start of the
            // rest is set by hand as well.
            model.setActiveParagraphSince(f.clock().now());
        } else if (why != QStringLiteral("caret")) {
            f.caretIn(0);
        }
        if (why == QStringLiteral("generating"))
            model.setPhase(CompositionViewModel::Phase::generating());
        LogCapture log;
        if (why == QStringLiteral("pending")) {
            // The paragraph goes past the idle limit first. The edit after it is not committed
            // when the check runs, so the check has to take the pending edit into account by
            // itself.
            f.pass(100);
            log.clear();
            model.setEditorBuffer(QStringLiteral("Words here, now."));
            model.editorBufferDidChange();
            model.checkForStuckParagraph();
        } else {
            f.pass(200);
        }
        // Only detections are forbidden. A line about a withdrawn offer may appear, since the
        // typing in the pending row can end an offer made earlier.
        for (const QString &line : log.texts(u"rescue"_qs))
            QVERIFY2(!line.startsWith(u"rescueDetected"), qPrintable(line));
        QCOMPARE(model.rescueOffer(), std::nullopt);
    }

    // Offers are 300 s apart and one per paragraph until the piece reloads.
    void spacesOffers()
    {
        RescueFixture f;
        CompositionViewModel &model = f.open({u"First words."_qs, u"Second words."_qs});
        const QDateTime start = f.clock().now();
        const auto signal = [&](int paragraph) {
            return StuckSignal{paragraph, StuckSignal::IdleOnParagraph{100}, f.clock().now()};
        };
        model.recordRescueOffer(signal(0), start);
        // 299 s is one second too early and records nothing. At 300 s the same signal is accepted,
        // so the limit itself counts as far enough.
        model.recordRescueOffer(signal(1), start.addSecs(299));
        QCOMPARE(model.rescuedParagraphIndices(), QSet<int>{0});
        model.recordRescueOffer(signal(1), start.addSecs(300));
        QCOMPARE(model.rescuedParagraphIndices(), (QSet<int>{0, 1}));
        model.setRescueOffer(std::nullopt);
        // 900 s is far enough from the last offer, but paragraph 0 has had its own. The refused
        // call also leaves the time of the last offer unchanged.
        model.recordRescueOffer(signal(0), start.addSecs(900));
        QCOMPARE(model.rescueOffer(), std::nullopt);
        QCOMPARE(model.lastRescueOfferAt(), start.addSecs(300));
        model.loadFromProject(*f.piece);
        QVERIFY(model.rescuedParagraphIndices().isEmpty());
    }

    // A piece marked final and unchanged logs, but gets neither remark nor offer.
    void leavesAFinalPieceAlone()
    {
        RescueFixture f;
        ScriptedFileChooser chooser;
        WorkspaceWordExport wordExport(f.workspace(), chooser);
        WorkspaceFinishing finishing(f.workspace(), wordExport, chooser);
        CompositionViewModel &model = f.open({u"Finished words."_qs});
        model.setFinishing(&finishing);
        model.markFinal();
        QVERIFY(model.hasFinalDraft());
        f.caretIn(0);
        LogCapture log;
        // 95 s passes the idle limit of 90 s, so there is a detection to log; the missing remark
        // and offer then come from the final mark and not from a lack of signal.
        f.pass(95);
        QVERIFY(!log.texts(u"rescue"_qs).isEmpty());
        QVERIFY(f.ambient->requests.isEmpty());
        QCOMPARE(model.rescueOffer(), std::nullopt);
    }

    void followsTheCaret_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<std::optional<int>>("index");
        // Offset 0 lies in the blank lines ahead of the text and belongs to no paragraph, so there
        // is no index and no start time.
        QTest::newRow("before blank lines") << QStringLiteral("\n\nabc") << qsizetype(0) << std::optional<int>();
        QTest::newRow("blank buffer") << QStringLiteral(" \n\n  ") << qsizetype(3) << std::optional<int>();
        QTest::newRow("second") << QStringLiteral("ab\n\ncd") << qsizetype(4) << std::optional<int>(1);
    }
    void followsTheCaret()
    {
        QFETCH(QString, buffer);
        QFETCH(qsizetype, offset);
        QFETCH(std::optional<int>, index);
        RescueFixture f;
        CompositionViewModel &model = f.open({});
        model.setEditorBuffer(buffer);
        model.updateActiveParagraph(offset);
        QCOMPARE(model.activeParagraphIndex(), index);
        // Index and start time are set and cleared together.
        QCOMPARE(model.activeParagraphSince().has_value(), index.has_value());
    }

    void withdrawsTheOfferWhenTheCaretMoves()
    {
        RescueFixture f;
        CompositionViewModel &model = f.open({u"p0"_qs, u"p1"_qs, u"p2"_qs, u"p3"_qs});
        f.caretIn(2);
        const QDateTime since = *model.activeParagraphSince();
        f.clock().advance(5000);
        // One character further in the same paragraph must not restart the rest time, although 5 s
        // have passed.
        model.updateActiveParagraph(paragraphTextRange(2, std::nullopt, model.editorBuffer())->location + 1);
        QCOMPARE(model.activeParagraphSince(), since);
        model.setRescueOffer(StuckSignal{2, StuckSignal::IdleOnParagraph{95}, since});
        LogCapture log;
        // Moving to another paragraph withdraws the offer and starts the rest time anew. The
        // logged paragraph is the one the offer was for, not the one entered.
        f.caretIn(3);
        QCOMPARE(model.rescueOffer(), std::nullopt);
        QCOMPARE(model.activeParagraphSince(), f.clock().now());
        QCOMPARE(log.texts(u"rescue"_qs), QStringList{u"rescueDismissed paragraph=2 reason=changedParagraph"_qs});

        model.setRescueOffer(StuckSignal{3, StuckSignal::IdleOnParagraph{95}, since});
        log.clear();
        f.type(QStringLiteral("p0\n\np1\n\np2\n\np3 typed"));
        f.wait(300ms);
        QCOMPARE(log.texts(u"rescue"_qs), QStringList{u"rescueDismissed paragraph=3 reason=resumedTyping"_qs});
    }

    // The rescue lines come at every offer, so the application writes them
    // only where the logging rules ask for them.
    void writesItsLinesOnlyWhenAskedFor_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no rules") << QString() << QStringList();
        // The two false arguments in the test select resumedTyping for the dismissal and
        // talkItThrough for the acceptance.
        QTest::newRow("asked for") << QStringLiteral("scrivet.composition.rescue.info=true")
                                   << QStringList{u"rescueDetected reason=idle paragraph=1 idleSeconds=95"_qs,
                                                  u"rescueDismissed paragraph=1 reason=resumedTyping"_qs,
                                                  u"rescueAccepted paragraph=1 affordance=talkItThrough"_qs};
    }
    void writesItsLinesOnlyWhenAskedFor()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, lines);
        QLoggingCategory::setFilterRules(rules);
        // Filter rules apply to the whole process, and a failed comparison returns early, so the
        // guard puts them back on every way out.
        const auto rulesBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        LogCapture log;
        logRescueDetected(StuckSignal{1, StuckSignal::IdleOnParagraph{95}, QDateTime()});
        logRescueDismissed(1, false);
        logRescueAccepted(1, false);
        QCOMPARE(log.texts(u"rescue"_qs), lines);
    }

    void talksTheParagraphThrough()
    {
        RescueFixture f;
        CompositionViewModel &model = f.open({u"p0"_qs, u"The stuck one."_qs});
        model.setMarginTab(CompositionViewModel::MarginTab::critique);
        model.setRescueOffer(StuckSignal{1, StuckSignal::IdleOnParagraph{95}, f.clock().now()});
        // Only trailing spaces are added, so there is a commit to flush but no change of paragraph
        // text that would withdraw the offer.
        f.type(QStringLiteral("p0\n\nThe stuck one.  ")); // pending, the paragraphs unchanged
        LogCapture log;
        // The answer commits the pending buffer first, then opens the discussion with a turn that
        // quotes the paragraph without its trailing spaces.
        model.respondToRescueOffer(false);
        QVERIFY(!model.hasPendingCommit());
        QCOMPARE(model.lastCommittedBuffer(), QStringLiteral("p0\n\nThe stuck one.  "));
        QCOMPARE(log.texts(u"rescue"_qs).last(), QStringLiteral("rescueAccepted paragraph=1 affordance=talkItThrough"));
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::discussion);
        QCOMPARE(model.rescueRevisionTarget(), QStringLiteral("The stuck one."));
        const CompositionTurn *turn = model.conversationTurns().last();
        QCOMPARE(turn->text(),
                 QStringLiteral("Say this paragraph to me plainly \u2014 the way you'd say it to someone "
                                "across the table. What are you actually trying to get across here?"));
        QCOMPARE(turn->quotedExcerpt(), QStringLiteral("The stuck one."));
        QCOMPARE(turn->promptID(), f.first->id());
        QCOMPARE(model.unreadAmbientCount(), 0);
        QCOMPARE(f.tabs.tab(f.piece->id()), std::nullopt); // not remembered

        const int turns = model.conversationTurns().size();
        // The first answer used up the offer, so a second one adds no turn.
        model.respondToRescueOffer(false);
        QCOMPARE(model.conversationTurns().size(), turns);
    }

    void ranksWorkingNotesForTheParagraph()
    {
        RescueFixture f;
        const auto note = [&](const QString &text, int minute) {
            // The minutes fall from 4 to 1, so each note inserted later is older than the one
            // before it.
            f.clock().set(WorkspaceFixture::at(1, minute));
            WorkingNote::Material material;
            material.text = text;
            auto *n = f.context().insert(std::make_unique<WorkingNote>(material, f.clock()));
            n->project.set(f.piece);
            return n;
        };
        WorkingNote *cold = note(u"A cold night."_qs, 4);
        WorkingNote *bridge = note(u"The river under the bridge."_qs, 3);
        WorkingNote *stone = note(u"Stone, river, bridge."_qs, 2);
        WorkingNote *nothing = note(u"Unrelated."_qs, 1);
        CompositionViewModel &model = f.open({u"The river and the stone bridge."_qs, u"It was a cold night."_qs});
        // Without an anchor the ranking is the plain order of the notes.
        QCOMPARE(model.rankedWorkingNotes(), model.workingNotes());
        model.setRescueOffer(StuckSignal{0, StuckSignal::IdleOnParagraph{95}, f.clock().now()});
        model.respondToRescueOffer(true);
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::material);
        QCOMPARE(model.materialRankAnchor(), QStringLiteral("The river and the stone bridge."));
        // The stone note shares stone, river and bridge with the paragraph, the bridge note only
        // river and bridge. The other two share no word and follow newest first.
        QCOMPARE(model.rankedWorkingNotes(), (QList<WorkingNote *>{stone, bridge, cold, nothing}));
        model.seeRelatedMaterial(1);
        // Only the cold note shares words with this paragraph, so the remaining three fall back to
        // newest first.
        QCOMPARE(model.rankedWorkingNotes(), (QList<WorkingNote *>{cold, bridge, stone, nothing}));
        // An index past the last paragraph leaves the anchor as it was.
        model.seeRelatedMaterial(9);
        QCOMPARE(model.materialRankAnchor(), QStringLiteral("It was a cold night."));
        model.loadFromProject(*f.piece);
        QCOMPARE(model.materialRankAnchor(), std::nullopt);
    }
};

QTEST_MAIN(TestCompositionRescue)
#include "tst_composition_rescue.moc"
