/*
 * Checks the stored records of a project's conversations: interview turns, composition turns and
 * the assembly blocks built from them. Most tests insert records, link them to a project, reload
 * from the store and compare. Together they fix three rules: order indexes run through the whole
 * project and not per prompt, raw strings are matched exactly, and a block keeps the id of its
 * source turn after that turn is gone. Interview and composition turns are numbered separately.
 */
#include "RecordStoreFixture.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Prompt.h"
#include "model/project/PromptScoped.h"

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

class TestConversationRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void turnsOfAllPromptsShareOneSequence()
    {
        RecordStore store;
        Project *project = store.newProject();
        // Two prompts are used so that a numbering kept per prompt would show: the last turn below
        // belongs to P, which has no turns before it.
        const QUuid promptP = newUuid();
        const QUuid promptQ = newUuid();
        // A project without turns starts at 0.
        QCOMPARE(InterviewTurn::nextOrderIndex(*project), 0);
        QCOMPARE(CompositionTurn::nextOrderIndex(*project), 0);
        for (int i = 0; i < 7; ++i) {
            auto *turn = store.context().insert(std::make_unique<InterviewTurn>(InterviewSpeaker::writer, u"answer"_s,
                                                                                InterviewTurn::nextOrderIndex(*project),
                                                                                promptQ, store.clock()));
            // The turn counts towards nextOrderIndex through its project, so it must be linked
            // before the next pass asks for an index. The seven turns then get 0 to 6.
            turn->project.set(project);
        }
        auto *composition = store.context().insert(
            std::make_unique<CompositionTurn>(u"writer"_s, u"hi"_s, CompositionTurn::nextOrderIndex(*project), promptQ,
                                              std::nullopt, false, store.clock()));
        composition->project.set(project);
        // Leaves a gap on purpose: one turn with index 4. The next index is the highest one plus
        // one, 5, and not the number of turns, which would give 1.
        composition->orderIndex.set(4);

        const QUuid id = project->id();
        project = store.reload<Project>(id);
        // The index continues after the reload, 6 plus 1, and the composition turn has no part in
        // it.
        QCOMPARE(InterviewTurn::nextOrderIndex(*project), 7);
        QCOMPARE(CompositionTurn::nextOrderIndex(*project), 5);
        auto *next = store.context().insert(std::make_unique<InterviewTurn>(
            InterviewSpeaker::writer, u"more"_s, InterviewTurn::nextOrderIndex(*project), promptP, store.clock()));
        next->project.set(project);
        // The first turn of prompt P gets 7 and not 0, since the turns of Q come before it in the
        // same sequence.
        QCOMPARE(next->orderIndex(), 7);
        QCOMPARE(InterviewTurn::nextOrderIndex(*project), 8);
    }

    void sufficiencyIsReadExactly_data()
    {
        // Both columns are optional, so that absent text and unknown text can be told apart on the
        // input side; both must read as no sufficiency.
        QTest::addColumn<std::optional<QString>>("raw");
        QTest::addColumn<std::optional<InterviewSufficiency>>("sufficiency");
        QTest::newRow("sufficient") << std::optional(u"sufficient"_s)
                                    << std::optional(InterviewSufficiency::sufficient);
        QTest::newRow("growing") << std::optional(u"growing"_s) << std::optional(InterviewSufficiency::growing);
        // A difference in letter case is enough to make the value unknown, and no default takes
        // its place.
        QTest::newRow("other case") << std::optional(u"Sufficient"_s) << std::optional<InterviewSufficiency>();
        QTest::newRow("other word") << std::optional(u"enough"_s) << std::optional<InterviewSufficiency>();
        QTest::newRow("absent") << std::optional<QString>() << std::optional<InterviewSufficiency>();
    }

    void sufficiencyIsReadExactly()
    {
        QFETCH(std::optional<QString>, raw);
        QFETCH(std::optional<InterviewSufficiency>, sufficiency);
        InterviewTurn turn;
        turn.sufficiencyRaw.set(raw);
        QCOMPARE(turn.sufficiency(), sufficiency);
    }

    void speakersAreReadExactly()
    {
        InterviewTurn turn;
        turn.speakerRaw.set(u"Mentor"_s);
        // An unknown speaker reads as none instead of being taken for either side.
        QVERIFY(!turn.speaker());
        turn.speakerRaw.set(u"mentor"_s);
        QCOMPARE(turn.speaker(), std::optional(InterviewSpeaker::mentor));
        QVERIFY(!enumFromRaw<InterviewSpeaker>(u"Mentor"));
    }

    void interviewTurnRoundTrip()
    {
        RecordStore store;
        Project *project = store.newProject();
        const QUuid prompt = newUuid();
        // The fragments hold quotes and a slash, characters that JSON text escapes, to show that
        // they come back unchanged.
        auto *mentor = store.context().insert(std::make_unique<InterviewTurn>(
            InterviewSpeaker::mentor, u"What happened next?"_s, 0, prompt, store.clock(), InterviewSufficiency::growing,
            QStringList{u"the red door"_s, u"\"quoted\" / slashed"_s}));
        // A mentor turn without fragments, for the check that they are stored as absent.
        auto *quiet = store.context().insert(std::make_unique<InterviewTurn>(
            InterviewSpeaker::mentor, u"Go on."_s, 1, prompt, store.clock(), InterviewSufficiency::insufficient));
        // The writer's turn has neither a prompt nor a sufficiency; its missing prompt matters for
        // the lookup at the end.
        auto *writer = store.context().insert(
            std::make_unique<InterviewTurn>(InterviewSpeaker::writer, u"It shut."_s, 2, std::nullopt, store.clock()));
        for (auto *turn : {mentor, quiet, writer})
            turn->project.set(project);
        // The ids are kept because the turns are looked up again by id once the store has been
        // reloaded.
        const QUuid mentorID = mentor->id();
        const QUuid quietID = quiet->id();
        const QUuid writerID = writer->id();

        // One reload serves all three turns; the other two are then taken from the same context.
        mentor = store.reload<InterviewTurn>(mentorID);
        QVERIFY(mentor);
        QCOMPARE(mentor->speaker(), std::optional(InterviewSpeaker::mentor));
        // The clock moves only when told to, so the stored time can be compared for equality.
        QCOMPARE(mentor->createdAt(), store.clock().now());
        QCOMPARE(mentor->sufficiency(), std::optional(InterviewSufficiency::growing));
        QCOMPARE(mentor->elevatedFragmentsRaw(),
                 std::optional(QStringList{u"the red door"_s, u"\"quoted\" / slashed"_s}));
        QVERIFY(mentor->hiddenPromptIDs().isEmpty());
        QCOMPARE(mentor->promptID(), std::optional(prompt));

        // No flagged fragment is stored absent, not as an empty list.
        quiet = store.context().object<InterviewTurn>(quietID);
        QVERIFY(!quiet->elevatedFragmentsRaw());
        writer = store.context().object<InterviewTurn>(writerID);
        QVERIFY(!writer->sufficiencyRaw());
        QVERIFY(!writer->elevatedFragmentsRaw());

        // A turn without a prompt is found under every prompt; one of another
        // prompt is not.
        const QList<InterviewTurn *> ofOther = recordsOfPrompt(mentor->project()->interviewTurns(), newUuid());
        // The new id belongs to no turn at all, so the two mentor turns fall away and the writer's
        // turn without a prompt is left.
        QCOMPARE(ofOther, QList<InterviewTurn *>{writer});
    }

    void compositionFlagsReadFalseWhenNotStored()
    {
        RecordStore store;
        Project *project = store.newProject();
        // Kept as text for the SQL below and for the last check, so the project object is not used
        // after the store is reopened.
        const QString projectID = uuidText(project->id());
        store.reopen();
        // The row is written by SQL because the constructor always takes a value for
        // revisionApplied. The statement leaves out both flags, as in a row that was stored
        // without them.
        QVERIFY(store.exec(QStringLiteral("INSERT INTO \"CompositionTurn\" (\"id\", \"speakerRaw\", \"text\", "
                                          "\"orderIndex\", \"createdAt\", \"project\") VALUES ('%1', 'mentor', 'x', 0, "
                                          "0, '%2')")
                               .arg(uuidText(newUuid()), projectID)));
        // Reopened so that the fetch reads the inserted row from the store.
        store.reopen();
        const auto turns = store.context().fetch<CompositionTurn>();
        QCOMPARE(turns.size(), 1);
        // A flag without a stored value reads as false, so callers get a plain bool and need not
        // handle absence.
        QCOMPARE(turns.first()->revisionApplied(), false);
        QCOMPARE(turns.first()->isDraftHandoff(), false);
        QCOMPARE(turns.first()->project()->id(), uuidFromText(projectID));
    }

    void compositionTurnKeepsItsRevision()
    {
        RecordStore store;
        Project *project = store.newProject();
        auto *turn = store.context().insert(std::make_unique<CompositionTurn>(
            u"mentor"_s, u"Try this."_s, 0, std::nullopt, u"old words"_s, false, store.clock()));
        turn->project.set(project);
        // The excerpt comes in through the constructor, but these three fields start absent and
        // are set one by one.
        QVERIFY(!turn->proposedRevision() && !turn->revisionScopeRaw() && !turn->draftFingerprint());
        turn->proposedRevision.set(u"new words"_s);
        turn->setRevisionScope(RevisionScope::replace(2, 4));
        turn->draftFingerprint.set(u"cbf29ce484222325"_s);

        turn = store.reload<CompositionTurn>(turn->id());
        // The scope is stored as text: replace(2, 4) becomes "2-4" and is read back from that.
        QCOMPARE(turn->revisionScopeRaw(), std::optional(u"2-4"_s));
        QCOMPARE(turn->revisionScope(), std::optional(RevisionScope::replace(2, 4)));
        QCOMPARE(turn->quotedExcerpt(), std::optional(u"old words"_s));
        // Without a number after the colon the text names no place, so the scope reads as none
        // although the raw text is still there.
        turn->revisionScopeRaw.set(u"after:"_s);
        QVERIFY(!turn->revisionScope());
        // Setting no scope clears the raw text, even one that could not be read.
        turn->setRevisionScope(std::nullopt);
        QVERIFY(!turn->revisionScopeRaw());
    }

    void blockKinds_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<AssemblyBlockKind>("kind");
        QTest::newRow("writeHere") << u"writeHere"_s << AssemblyBlockKind::writeHere;
        QTest::newRow("fragment") << u"fragment"_s << AssemblyBlockKind::fragment;
        QTest::newRow("prompt") << u"prompt"_s << AssemblyBlockKind::prompt;
        // Unlike speaker and sufficiency, a block kind has a fallback: anything unknown, the empty
        // string included, reads as prompt.
        QTest::newRow("other case") << u"WriteHere"_s << AssemblyBlockKind::prompt;
        QTest::newRow("empty") << QString() << AssemblyBlockKind::prompt;
    }

    void blockKinds()
    {
        QFETCH(QString, raw);
        QFETCH(AssemblyBlockKind, kind);
        AssemblyBlock block;
        block.kindRaw.set(raw);
        QCOMPARE(block.kind(), kind);
    }

    void scaffoldKeepsOrderAndOutlivesItsSourceTurn()
    {
        RecordStore store;
        Project *project = store.newProject();
        auto *turn = store.context().insert(std::make_unique<InterviewTurn>(InterviewSpeaker::writer, u"the red door"_s,
                                                                            0, std::nullopt, store.clock()));
        turn->project.set(project);
        // Taken before the turn is removed, since the blocks must still name it afterwards.
        const QUuid turnID = turn->id();
        const QUuid prompt = newUuid();
        for (int i = 0; i < 9; ++i) {
            // The last member is the source turn's id. It is a plain value and not a link, which
            // is what lets a block outlive its turn.
            AssemblyBlock::Content content{AssemblyBlockKind::fragment,
                                           u"words %1"_s.arg(i),
                                           std::nullopt,
                                           std::nullopt,
                                           u"Discovery · Session 1"_s,
                                           turnID};
            // The loop counter is the order index as well, so block i must come back at place i.
            auto *block = store.context().insert(std::make_unique<AssemblyBlock>(content, i, prompt, store.clock()));
            block->project.set(project);
        }
        // Removed before the reload, so the checks below see what the deletion left in the store.
        store.context().remove(turn);
        project = store.reload<Project>(project->id());
        const QList<AssemblyBlock *> blocks = project->assemblyBlocks();
        QCOMPARE(blocks.size(), 9);
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(blocks.at(i)->orderIndex(), i);
            // The id is neither cleared nor does it take the block with it, though no turn has it
            // any more. Code that follows it must be ready to find nothing.
            QCOMPARE(blocks.at(i)->sourceTurnID(), std::optional(turnID));
            QCOMPARE(blocks.at(i)->kind(), AssemblyBlockKind::fragment);
        }
        QVERIFY(project->interviewTurns().isEmpty());

        // Deleting a block leaves the project and the other blocks.
        store.context().remove(blocks.first());
        project = store.reload<Project>(project->id());
        QVERIFY(project);
        // One of nine is gone. The remaining blocks are not deleted along with it.
        QCOMPARE(project->assemblyBlocks().size(), 8);
    }
};

QTEST_GUILESS_MAIN(TestConversationRecords)
#include "tst_conversation_records.moc"
