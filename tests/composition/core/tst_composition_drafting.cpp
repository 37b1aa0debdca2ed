/*
 * Drives the view model through first drafts, hand-off notes, re-drafts and seeding from assembly
 * blocks, with two fake services in place of the model calls. Each fake records its request and
 * returns the future of a promise that stays open until the test answers it, so the generating
 * phase can be checked in between. A test stores its records, saves, lets the room appear, answers
 * the pending request, then waits for the task to clear before it reads phase, buffer and store.
 * The hand-off can be answered only after the first draft has landed, because that is when it is
 * requested.
 */
#include "CompositionFixture.h"
#include "composition/services/DraftGenerating.h"
#include "composition/services/DraftHandoffGenerating.h"
#include "core/Text.h"
#include "llm/LLMError.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/AuthorshipLedger.h"
#include "model/project/Draft.h"
#include "model/project/MintTrigger.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QPromise>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// A generator whose draft arrives when the test says.
struct FakeGenerator final : DraftGenerating {
    std::vector<Request> requests;
    // Holds the newest request's promise only: a second call replaces it, and before the first
    // call it is null, so deliver() and fail() need a request to have been made.
    std::shared_ptr<QPromise<std::vector<GeneratedParagraph>>> pending;

    QFuture<std::vector<GeneratedParagraph>> generateDraft(const Request &request) override
    {
        requests.push_back(request);
        pending = std::make_shared<QPromise<std::vector<GeneratedParagraph>>>();
        // Started but not finished, the future counts as running, and whoever waits on it keeps
        // waiting until the test answers.
        pending->start();
        return pending->future();
    }
    void deliver(const QStringList &paragraphs)
    {
        // An empty list still adds a result, an empty vector, so an empty draft arrives as a
        // successful answer and takes another path than fail().
        std::vector<GeneratedParagraph> draft;
        for (const QString &text : paragraphs)
            draft.push_back({text});
        pending->addResult(draft);
        pending->finish();
    }
    void fail(const LLMError &error)
    {
        // The exception pointer keeps the LLMError type, so a handler for that type can catch it
        // when the result is taken. The promise still has to be finished afterwards for the future
        // to end.
        pending->setException(std::make_exception_ptr(error));
        pending->finish();
    }
};

// Works like FakeGenerator, with the same need for a request before deliver(). The result is
// optional, so the service can also answer that there is no note.
struct FakeHandoff final : DraftHandoffGenerating {
    std::vector<Request> requests;
    std::shared_ptr<QPromise<std::optional<QString>>> pending;

    QFuture<std::optional<QString>> generateHandoff(const Request &request) override
    {
        requests.push_back(request);
        pending = std::make_shared<QPromise<std::optional<QString>>>();
        pending->start();
        return pending->future();
    }
    void deliver(std::optional<QString> note)
    {
        pending->addResult(note);
        pending->finish();
    }
};

QString words(int count)
{
    // The repeat leaves a space at the end, which trimming removes: a count of 3 gives "word word
    // word", and 0 gives an empty string.
    return QStringLiteral("word ").repeated(count).trimmed();
}

} // namespace

class TestCompositionDrafting : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeGenerator> generator;
    // The fakes are shared between the test and the services handed to the room, so a test can
    // still answer a request after the room has been destroyed.
    std::shared_ptr<FakeHandoff> handoff;

    // Hands out the current fakes, so a second room opened in the same test adds to the same
    // request lists.
    CompositionViewModel::Services services()
    {
        CompositionViewModel::Services services;
        services.draftGenerator = generator;
        services.draftHandoffService = handoff;
        return services;
    }

    CompositionTurn *turn(CompositionFixture &f, const QString &text, qint64 orderIndex)
    {
        // The turn is tied to the first prompt by id and to the piece by the relation set below;
        // both are in place before the tests save.
        auto *t = f.context().insert(std::make_unique<CompositionTurn>(QStringLiteral("writer"), text, orderIndex,
                                                                       f.first->id(), std::nullopt, false, f.clock()));
        t->project.set(f.piece);
        return t;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so request counts start at
    // zero each time.
    void init()
    {
        generator = std::make_shared<FakeGenerator>();
        handoff = std::make_shared<FakeHandoff>();
    }

    // The draft is stored as the mentor's, its sentences recorded, and the
    // hand-off note goes before the turns already there.
    void firstDraftAndHandoff()
    {
        CompositionFixture f;
        // Indexes 0 and 1 are already taken, so a note placed in front has to move both turns:
        // Earlier goes from 0 to 1 and Later from 1 to 2.
        turn(f, QStringLiteral("Earlier"), 0);
        turn(f, QStringLiteral("Later"), 1);
        QVERIFY(f.context().save());
        // With no paragraphs stored for the prompt, appearing is enough to request a first draft;
        // no explicit start call is made.
        CompositionViewModel &model = f.appear(services());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::generating());
        QCOMPARE(generator->requests.size(), 1u);
        QCOMPARE(generator->requests.front().writingType, WritingType::personalEssay);

        generator->deliver({QStringLiteral("The monitors failed."), QStringLiteral("I stayed.")});
        // The wait runs the event loop, which lets the answer be handled; the checks below hold
        // only once the task is gone.
        QTRY_VERIFY(!model.generationTask());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        QCOMPARE(f.stored(f.first), QStringList({QStringLiteral("The monitors failed."), QStringLiteral("I stayed.")}));
        QCOMPARE(model.editorBuffer(), QStringLiteral("The monitors failed.\n\nI stayed."));
        QCOMPARE(model.paragraphs().front()->origin(), ParagraphOrigin::aiAssembled);
        // Each of the two paragraphs is a single sentence, hence two ledger entries.
        QCOMPARE(f.piece->authorshipLedger().sentences.size(), std::size_t(2));

        // The landed draft has triggered the hand-off by itself, and the request carries both new
        // paragraphs.
        QCOMPARE(handoff->requests.size(), 1u);
        QCOMPARE(handoff->requests.front().draftParagraphs.size(), 2u);
        handoff->deliver(QStringLiteral("  I led with the failure.  "));
        QTRY_VERIFY(!model.handoffTask());
        const QList<CompositionTurn *> &turns = model.conversationTurns();
        QCOMPARE(turns.size(), 3);
        QVERIFY(turns.at(0)->isDraftHandoff());
        // The note was delivered with spaces around it and is stored trimmed.
        QCOMPARE(turns.at(0)->text(), QStringLiteral("I led with the failure."));
        QCOMPARE(turns.at(0)->speakerRaw(), QStringLiteral("mentor"));
        QCOMPARE(turns.at(0)->orderIndex(), 0);
        QCOMPARE(turns.at(1)->text(), QStringLiteral("Earlier"));
        QCOMPARE(turns.at(1)->orderIndex(), 1);
        QCOMPARE(turns.at(2)->orderIndex(), 2);

        // One hand-off per prompt.
        model.startDraftHandoff(*f.piece);
        QCOMPARE(handoff->requests.size(), 1u);
    }

    // The writer leaves the room before the hand-off note comes: it is still
    // stored as the first turn of the draft's prompt and shown on return.
    void handoffOutlivesTheRoom()
    {
        CompositionFixture f;
        turn(f, QStringLiteral("Earlier"), 0);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear(services());
        generator->deliver({QStringLiteral("The monitors failed.")});
        QTRY_VERIFY(!model.generationTask());
        QCOMPARE(handoff->requests.size(), 1u);
        model.flushOnDisappear();
        // The room is destroyed here, so the model reference must not be used any more; the rest
        // of the test goes through the fixture, the fakes and the new room.
        f.model.reset();
        f.workspace().setActivePrompt(f.second);

        handoff->deliver(QStringLiteral("I led with the failure."));
        // There is no room left whose task could be watched, so the wait is on the piece itself:
        // one earlier turn plus the note makes two.
        QTRY_VERIFY(f.piece->compositionTurns().size() == 2);
        f.workspace().setActivePrompt(f.first);
        CompositionViewModel &back = f.appear(services());
        const QList<CompositionTurn *> &turns = back.conversationTurns();
        QCOMPARE(turns.size(), 2);
        QVERIFY(turns.at(0)->isDraftHandoff());
        QCOMPARE(turns.at(0)->text(), QStringLiteral("I led with the failure."));
        QCOMPARE(turns.at(1)->text(), QStringLiteral("Earlier"));
        QCOMPARE(turns.at(1)->orderIndex(), 1);
        // The new room finds the stored note, so even an explicit start makes no second request.
        back.startDraftHandoff(*f.piece);
        QCOMPARE(handoff->requests.size(), 1u);
    }

    // A first draft lands in the prompt it was asked for, even when another
    // prompt is open by then; the open prompt is not reloaded over.
    void firstDraftLandsInItsOwnPrompt()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear(services());
        // The prompt changes between the request and its answer, which is the case under test.
        f.workspace().setActivePrompt(f.second);
        generator->deliver({QStringLiteral("For the first prompt.")});
        QTRY_VERIFY(!model.generationTask());
        QCOMPARE(f.stored(f.first), QStringList{QStringLiteral("For the first prompt.")});
        QCOMPARE(f.stored(f.second), QStringList());
        QVERIFY(model.paragraphs().isEmpty());
        // The draft was stored for a prompt that is no longer open, and no hand-off is requested
        // for it.
        QVERIFY(handoff->requests.empty());
    }

    // An empty draft stores nothing and shows the failed view with its
    // sentence; a model failure shows the error's sentence.
    void failedFirstDraft_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("empty draft") << true << QStringLiteral("Scrivet didn't return a draft. Try again.");
        QTest::newRow("model error") << false << userMessageForLLMError(LLMError::network(QStringLiteral("offline")));
    }

    void failedFirstDraft()
    {
        QFETCH(bool, empty);
        QFETCH(QString, sentence);
        CompositionFixture f;
        CompositionViewModel &model = f.appear(services());
        if (empty)
            generator->deliver({});
        else
            generator->fail(LLMError::network(QStringLiteral("offline")));
        QTRY_VERIFY(!model.generationTask());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::failed(sentence));
        QCOMPARE(f.stored(f.first), QStringList());
        // A failure leaves no version behind either, so the prompt still counts as having no
        // draft.
        QVERIFY(!f.piece->latestDraft(f.first->id()));
        QVERIFY(handoff->requests.empty());
    }

    // The edited text is kept as v3 before the call; the re-draft is v4.
    void reDraftKeepsTheWritersText()
    {
        CompositionFixture f;
        // Two versions exist before the room opens, v2 with v1 as its parent. The paragraph stored
        // below is newer text, which the re-draft has to save as v3 before it asks for anything.
        f.workspaceFixture.draft(f.piece, f.first->id(), 1, 1);
        f.workspaceFixture.draft(f.piece, f.first->id(), 2, 2, 1);
        f.paragraph(QStringLiteral("Edited since v2."), 0, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear(services());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());

        model.startReDraftFromConcept(*f.piece);
        QCOMPARE(model.phase(), CompositionViewModel::Phase::generating());
        // This is read before the generator answers, which shows that the writer's text is kept
        // ahead of the call and not together with its result.
        const Draft *kept = f.piece->latestDraft(f.first->id());
        QCOMPARE(kept->version(), 3);
        QCOMPARE(kept->body(), QStringLiteral("Edited since v2."));
        QCOMPARE(kept->parentVersion(), std::optional<qint64>(2));
        // The kept version carries no trigger; the one minted from the generator's answer does.
        QVERIFY(!kept->mintTrigger());

        generator->deliver({QStringLiteral("Fresh one."), QStringLiteral("Fresh two.")});
        QTRY_VERIFY(!model.generationTask());
        const Draft *redraft = f.piece->latestDraft(f.first->id());
        QCOMPARE(redraft->version(), 4);
        QCOMPARE(redraft->mintTrigger(), std::optional(MintTrigger::reDraftFromConcept));
        // The parents form a chain: v3 comes from v2, and v4 from v3, the text it replaced.
        QCOMPARE(redraft->parentVersion(), std::optional<qint64>(3));
        QCOMPARE(redraft->body(), QStringLiteral("Fresh one.\n\nFresh two."));
        QCOMPARE(f.stored(f.first), QStringList({QStringLiteral("Fresh one."), QStringLiteral("Fresh two.")}));
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        QCOMPARE(f.workspace().draftVersionToastMessage(),
                 QStringLiteral("v4 created \u00B7 v3 preserved in Versions"));
        // The hand-off note belongs to first drafts, so a successful re-draft requests none.
        QVERIFY(handoff->requests.empty());
    }

    // A failed or empty re-draft never replaces the writer's paragraphs: no
    // new version, and the room goes back to the draft with the sentence
    // told, not to the failure view (whose "Try again" asks for a first
    // draft the paragraphs would never take).
    void failedReDraftReturnsToTheDraft_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("empty draft") << true << QStringLiteral("Scrivet didn't return a draft. Try again.");
        QTest::newRow("model error") << false << userMessageForLLMError(LLMError::network(QStringLiteral("offline")));
    }
    void failedReDraftReturnsToTheDraft()
    {
        QFETCH(bool, empty);
        QFETCH(QString, sentence);
        CompositionFixture f;
        f.paragraph(QStringLiteral("Mine."), 0, f.first);
        QVERIFY(f.context().save());
        // The request is left in the workspace before the room exists; the room picks it up on
        // appearing and goes straight to generating.
        f.workspace().requestReDraft();
        CompositionViewModel &model = f.appear(services());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::generating());
        // No version existed, so keeping "Mine." makes v1. The same number after the failure below
        // shows that nothing further was minted.
        QCOMPARE(f.piece->latestDraft(f.first->id())->version(), 1);
        if (empty)
            generator->deliver({});
        else
            generator->fail(LLMError::network(QStringLiteral("offline")));
        QTRY_VERIFY(!model.generationTask());
        QCOMPARE(f.stored(f.first), QStringList{QStringLiteral("Mine.")});
        QCOMPARE(f.piece->latestDraft(f.first->id())->version(), 1);
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        QCOMPARE(model.editorBuffer(), QStringLiteral("Mine."));
        QCOMPARE(f.workspace().draftVersionToastMessage(), sentence);
        // Back in the draft, the room has its rescue poll running again, as after a refused
        // re-draft.
        QVERIFY(model.rescuePollTask());
    }

    // A re-draft refused at its start leaves the waiting view, starts the
    // poll and says why; exactly 2,000 words proceeds.
    void reDraftWordLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("proceeds");
        QTest::newRow("2,000 words") << 2000 << true;
        QTest::newRow("2,001 words") << 2001 << false;
    }

    // Both rows take the same route, a request waiting in the workspace when the room appears, and
    // differ by a single word to pin the limit: 2,000 reaches the generator, 2,001 makes no
    // request.
    void reDraftWordLimit()
    {
        QFETCH(int, count);
        QFETCH(bool, proceeds);
        CompositionFixture f;
        f.paragraph(words(count), 0, f.first);
        QVERIFY(f.context().save());
        f.workspace().requestReDraft();
        CompositionViewModel &model = f.appear(services());
        QCOMPARE(generator->requests.size(), proceeds ? 1u : 0u);
        if (proceeds) {
            QCOMPARE(model.phase(), CompositionViewModel::Phase::generating());
            // The accepted row ends with its request unanswered, as only the start is under test.
            return;
        }
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        QVERIFY(model.rescuePollTask());
        // The toast repeats the model's own reason, which must therefore have a value here.
        QCOMPARE(f.workspace().draftVersionToastMessage(), *model.reDraftUnavailableReason());
        QVERIFY(f.workspace().draftVersionToastMessage().startsWith(QStringLiteral("Re-draft from Concept is off")));
    }

    // The scaffold goes through the ordinary commit: the records are the
    // buffer's paragraphs, trimmed, none empty.
    void seedFromAssembly()
    {
        CompositionFixture f;
        const auto block = [&](AssemblyBlockKind kind, const QString &content, qint64 index) {
            auto *b = f.context().insert(std::make_unique<AssemblyBlock>(
                AssemblyBlock::Content{kind, content, {}, {}, {}, {}}, index, f.first->id(), f.clock()));
            b->project.set(f.piece);
        };
        // Of the five blocks only two reach the buffer: the prompt block is left out, the blank
        // and the empty one are dropped, and "  two  " is trimmed, which gives "one", a blank line
        // and "two".
        block(AssemblyBlockKind::prompt, QStringLiteral("Why nursing?"), 0);
        block(AssemblyBlockKind::fragment, QStringLiteral("one"), 1);
        block(AssemblyBlockKind::writeHere, QStringLiteral("  two  "), 2);
        block(AssemblyBlockKind::writeHere, QStringLiteral("   "), 3);
        block(AssemblyBlockKind::fragment, QString(), 4);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear(services());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        QCOMPARE(model.editorBuffer(), QStringLiteral("one\n\ntwo"));
        QCOMPARE(f.stored(f.first), text::splitIntoParagraphs(model.editorBuffer()));
        // The seeded buffer already counts as committed, so it doesn't stand as an unsaved edit.
        QCOMPARE(model.lastCommittedBuffer(), std::optional(model.editorBuffer()));
        // Seeded text is recorded as the writer's own, unlike a generated draft, whose paragraphs
        // are marked aiAssembled.
        QCOMPARE(model.paragraphs().front()->origin(), ParagraphOrigin::writerOriginal);
        // Usable blocks take the place of a first draft, so the generator is not asked.
        QVERIFY(generator->requests.empty());
    }
};

QTEST_GUILESS_MAIN(TestCompositionDrafting)
#include "tst_composition_drafting.moc"
