/*
 * Tests how a prompt's status follows from the drafts, turns, harvests and composed paragraphs
 * that carry its id. A data row names the records to make; the test builds them in the listed
 * order, reopens the store and asks the workspace for the status. A separate test fixes the raw
 * values, the case order and the hash of the status enums.
 */
#include "WorkspaceFixture.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/project/ProjectStatus.h"
#include "workspace/PromptStatus.h"

using namespace scrivet;
using namespace scrivet::test;

class TestPromptStatus : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;

    // Without a prompt id the turn still belongs to the piece but to no prompt, which the
    // unprompted rows rely on.
    void turn(Project *piece, const std::optional<QUuid> &promptID)
    {
        auto *turn = m_fixture->context().insert(std::make_unique<InterviewTurn>(
            InterviewSpeaker::writer, QStringLiteral("Hello"), 0, promptID, m_fixture->clock()));
        turn->project.set(piece);
    }

    void harvest(Project *piece, const std::optional<QUuid> &promptID)
    {
        auto *record = m_fixture->context().insert(std::make_unique<DiscoveryHarvestRecord>());
        record->promptID.set(promptID);
        record->project.set(piece);
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void theStatusComesFromThePromptsRecords_data()
    {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<PromptStatus>("status");
        QTest::newRow("nothing yet") << QStringList{} << PromptStatus::notStarted;
        // The trashed draft does not count as a draft, but the turn still shows that work has
        // begun, so the status is inDiscovery rather than drafted or notStarted.
        QTest::newRow("a trashed draft and its own turns")
            << QStringList{"trashed draft", "turn"} << PromptStatus::inDiscovery;
        QTest::newRow("a harvest without turns") << QStringList{"harvest"} << PromptStatus::inDiscovery;
        QTest::newRow("a live draft") << QStringList{"draft", "turn"} << PromptStatus::drafted;
        QTest::newRow("final, nothing composed since") << QStringList{"final draft"} << PromptStatus::final;
        // The draft's body is "One.", a blank line, then "Two.". Paragraphs "One." and "Two." give
        // the same text, so the draft stays final; with "Three." in second place the text differs
        // and the status falls back to drafted.
        QTest::newRow("final, matching the composed text")
            << QStringList{"final draft", "same paragraphs"} << PromptStatus::final;
        QTest::newRow("final, but the composed text moved on")
            << QStringList{"final draft", "other paragraphs"} << PromptStatus::drafted;
        QTest::newRow("records of another prompt")
            << QStringList{"other's draft", "other's turn", "other's harvest"} << PromptStatus::notStarted;
        QTest::newRow("records of no prompt")
            << QStringList{"unprompted draft", "unprompted turn"} << PromptStatus::notStarted;
        QTest::newRow("detached from its piece") << QStringList{"draft", "detached"} << PromptStatus::notStarted;
    }

    void theStatusComesFromThePromptsRecords()
    {
        QFETCH(QStringList, records);
        QFETCH(PromptStatus, status);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Mine"));
        const QUuid other = m_fixture->prompt(piece, QStringLiteral("Other"), 1)->id();
        const QUuid mine = prompt->id();
        // Each name in a data row has to match a branch here exactly. An unknown name makes no
        // record and raises no error, so a misspelt row would test less than it says.
        for (const QString &record : records) {
            if (record == u"draft" || record == u"final draft") {
                // A final draft differs from a plain one just by its finalizedAt date; the body is
                // the same, ready to be compared with the paragraphs.
                Draft *draft = m_fixture->draft(piece, mine, 1, 1);
                draft->body.set(QStringLiteral("One.\n\nTwo."));
                if (record == u"final draft")
                    draft->finalizedAt.set(WorkspaceFixture::at(2));
            } else if (record == u"trashed draft") {
                m_fixture->draft(piece, mine, 1, 1)->deletedAt.set(WorkspaceFixture::at(2));
            } else if (record == u"same paragraphs" || record == u"other paragraphs") {
                Paragraph *one = m_fixture->paragraph(piece, QStringLiteral("One."));
                one->promptID.set(mine);
                Paragraph *two = m_fixture->paragraph(
                    piece, record == u"same paragraphs" ? QStringLiteral("Two.") : QStringLiteral("Three."));
                two->promptID.set(mine);
                // The index places this paragraph after "One.", since the composed text must
                // follow the order of the draft's body to match it.
                two->orderIndex.set(1);
            } else if (record == u"turn") {
                turn(piece, mine);
            } else if (record == u"harvest") {
                harvest(piece, mine);
            } else if (record == u"other's draft") {
                m_fixture->draft(piece, other, 1, 1);
            } else if (record == u"other's turn") {
                turn(piece, other);
            } else if (record == u"other's harvest") {
                harvest(piece, other);
            } else if (record == u"unprompted draft") {
                m_fixture->draft(piece, std::nullopt, 1, 1);
            } else if (record == u"unprompted turn") {
                turn(piece, std::nullopt);
            } else if (record == u"detached") {
                // Only the prompt loses its piece. The draft made before it still carries the
                // prompt's id and stays with the piece, yet the expected status is notStarted. The
                // name must come after the draft's in the row.
                prompt->project.set(nullptr);
            }
        }
        // The pointer is replaced by the one from the reopened store, so the status is worked out
        // from stored records and not from objects left over from the setup.
        prompt = m_fixture->reopened(prompt);
        QCOMPARE(m_fixture->workspace().promptStatus(*prompt), status);
    }

    void theStatusesReadTheirRawValues()
    {
        QCOMPARE(rawValue(PromptStatus::inDiscovery), QStringLiteral("inDiscovery"));
        QCOMPARE(enumFromRaw<PromptStatus>(u"final"), std::optional(PromptStatus::final));
        QVERIFY(!enumFromRaw<PromptStatus>(u"Final"));
        QCOMPARE(std::size(allCases<ProjectStatus>()), size_t(4));
        // This pins the order of the cases: revising must stay third, at index 2, of the four.
        QCOMPARE(allCases<ProjectStatus>()[2].value, ProjectStatus::revising);
        QCOMPARE(enumFromRaw<ProjectStatus>(u"drafting"), std::optional(ProjectStatus::drafting));
        QVERIFY(!enumFromRaw<ProjectStatus>(u"DRAFTING"));
        // A status hashes like its raw text, so the two give the same hash for an equal seed.
        QCOMPARE(qHash(PromptStatus::drafted), qHash(QStringLiteral("drafted")));
    }
};

QTEST_GUILESS_MAIN(TestPromptStatus)
#include "tst_prompt_status.moc"
