/*
 * Drives the mirror screen's model through the answers a writer can give and checks that an answer
 * counts just when the finding on the screen is still the stored pending one. The stored finding
 * and the one the model is built with are supplied separately, so a test can make them agree or
 * differ. After each answer the tests read the model's result, the stored voice decisions and two
 * callback counters. The hedge marking and the blank-sentence check are static and need no stored
 * finding.
 */
#include "WorkspaceFixture.h"
#include "voicelab/models/VoiceLabMirrorModel.h"
#include "workspace/WorkspaceVoice.h"

using namespace scrivet;
using namespace scrivet::test;
using Result = VoiceLabMirrorModel::Result;

class TestVoiceLabMirror : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }
    // Each counter belongs to one callback given to the model, so a test can tell which way an
    // answer sent the writer, and how often.
    int m_portrait = 0;
    int m_bringPages = 0;

    // Two findings built from the same number match in every field set here; another number
    // changes just the draft ID and version. The number completes the last twelve-digit group of
    // the ID, so it has to stay a single digit.
    static VoiceDecisions::MirrorFinding finding(int draft)
    {
        VoiceDecisions::MirrorFinding f;
        f.axis = VoiceAxis::plainOrnate;
        f.pieceTitle = QStringLiteral("Letter");
        f.draftID = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000%1}").arg(draft));
        f.draftVersion = draft;
        f.draftDate = WorkspaceFixture::at(1);
        f.wrote = QStringLiteral("I wrote it plainly.");
        f.chose = QStringLiteral("I would have written it with a flourish.");
        return f;
    }

    void pend(const VoiceDecisions::MirrorFinding &f)
    {
        QVERIFY(voice().updateVoiceDecisions([&](VoiceDecisions &d) {
            d.pendingFinding = f;
            // activeGap is empty until assigned, so a fresh state goes in before the axis is set
            // through it. That also replaces a gap left by an earlier pend().
            d.activeGap = VoiceDecisions::GapState{};
            d.activeGap->axis = f.axis;
        }));
    }

    // The callbacks capture the test object. The models are locals of a test, so they are
    // destroyed before cleanup() releases the workspace they were built on.
    std::unique_ptr<VoiceLabMirrorModel> mirror(const VoiceDecisions::MirrorFinding &f)
    {
        return std::make_unique<VoiceLabMirrorModel>(
            workspace(), f, [this] { ++m_portrait; }, [this] { ++m_bringPages; });
    }

private slots:
    // Runs before each test and each data row. Without the resets, portrait calls would add up
    // across the rows of aReplacedFindingIsNotAnswered(), which expects exactly one in each.
    void init()
    {
        m_fixture = std::make_unique<WorkspaceFixture>();
        m_portrait = 0;
        m_bringPages = 0;
    }
    void cleanup() { m_fixture.reset(); }

    void anAnswerActsOnTheFindingShown()
    {
        pend(finding(1));
        auto model = mirror(finding(1));
        QVERIFY(model->isPending());
        QVERIFY(model->followGap());
        QCOMPARE(model->result(), Result::thread);
        // Following the gap uses up the finding but keeps the gap itself, which is why activeGap
        // is still expected at the end.
        QVERIFY(!voice().voiceDecisions().pendingFinding);
        QCOMPARE(m_portrait, 0);
        // A second answer from the same screen changes nothing.
        QVERIFY(!model->leaveGap());
        QCOMPARE(model->result(), Result::thread);
        QVERIFY(voice().voiceDecisions().activeGap);
    }

    void aReplacedFindingIsNotAnswered_data()
    {
        // The rows are plain indices into the switch below. A further answer needs both a new case
        // there and a higher bound here.
        QTest::addColumn<int>("answer");
        for (int answer = 0; answer < 7; ++answer)
            QTest::newRow(qPrintable(QString::number(answer))) << answer;
    }
    void aReplacedFindingIsNotAnswered()
    {
        QFETCH(int, answer);
        auto model = mirror(finding(1));
        // Another draft's finding is pending now.
        pend(finding(2));
        // Copied after the second pend(), so the final comparison covers nothing but what the
        // answer did.
        const VoiceDecisions before = voice().voiceDecisions();
        // Starts as true so that an index without a case fails the test instead of passing
        // unnoticed.
        bool answered = true;
        switch (answer) {
        case 0: answered = model->followGap(); break;
        case 1: answered = model->leaveGap(); break;
        case 2: answered = model->notMe(); break;
        case 3: answered = model->rejectDraft(); break;
        case 4: answered = model->admireNotWrite(); break;
        case 5: answered = model->placeSentence(QStringLiteral("I kept it as plain as I could.")); break;
        case 6: answered = model->clearFinding(); break;
        }
        QVERIFY(!answered);
        QVERIFY(!model->result());
        // A stale answer sends the writer to the portrait once and records no result. This differs
        // from a blank sentence, which is refused without a callback.
        QCOMPARE(m_portrait, 1);
        QCOMPARE(m_bringPages, 0);
        QCOMPARE(voice().voiceDecisions(), before);
    }

    void hedgesAreMarkedOnlyOnHedgedCommitted_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("every occurrence, any case")
            << static_cast<int>(VoiceAxis::hedgedCommitted) << QStringLiteral("Perhaps it is. perhaps not.")
            << QStringList{QStringLiteral("Perhaps"), QStringLiteral("perhaps")};
        QTest::newRow("a longer phrase") << static_cast<int>(VoiceAxis::hedgedCommitted)
                                         << QStringLiteral("It seems late, I think.")
                                         << QStringList{QStringLiteral("I think"), QStringLiteral("It seems")};
        QTest::newRow("no hedge") << static_cast<int>(VoiceAxis::hedgedCommitted)
                                  << QStringLiteral("The bridge closes in June.") << QStringList{};
        QTest::newRow("another axis") << static_cast<int>(VoiceAxis::plainOrnate) << QStringLiteral("Perhaps it is.")
                                      << QStringList{};
    }
    void hedgesAreMarkedOnlyOnHedgedCommitted()
    {
        QFETCH(int, axis);
        QFETCH(QString, text);
        QFETCH(QStringList, marked);
        QStringList found;
        // Each range is a start and a length in the original text, so mid() recovers the match
        // with its own capitals.
        for (const auto &[start, length] : VoiceLabMirrorModel::hedgeRanges(static_cast<VoiceAxis>(axis), text))
            found.append(text.mid(start, length));
        // Repeats collapse to one entry, but "Perhaps" and "perhaps" differ by case and both stay.
        found.removeDuplicates();
        found.sort(Qt::CaseSensitive);
        QCOMPARE(found, marked);
    }

    void placingASentence()
    {
        pend(finding(1));
        auto model = mirror(finding(1));
        QVERIFY(!VoiceLabMirrorModel::canPlace(QStringLiteral(" \t ")));
        // Spaces and tabs alone are refused while a lone newline is accepted, so this check is
        // narrower than a full whitespace trim.
        QVERIFY(VoiceLabMirrorModel::canPlace(QStringLiteral("\n")));
        QVERIFY(!model->placeSentence(QStringLiteral("  ")));
        QCOMPARE(m_portrait, 0);
        QVERIFY(model->isPending());
    }

    void theOtherAnswers()
    {
        pend(finding(1));
        auto model = mirror(finding(1));
        QVERIFY(model->notMe());
        QCOMPARE(m_bringPages, 1);
        QVERIFY(!voice().voiceDecisions().pendingFinding);

        // The previous answer used up its finding, so each further answer needs a new one and a
        // model built for it.
        pend(finding(3));
        auto admire = mirror(finding(3));
        // Nothing heard of the writer's own writing yet: the answer is offered disabled.
        QVERIFY(!admire->canAdmireNotWrite());
        QVERIFY(!admire->admireNotWrite());
        QVERIFY(voice().voiceDecisions().pendingFinding);
        // Keeping this paragraph supplies the writer's own evidence. The existing model then
        // offers the answer without being rebuilt, so it must look at the stored state on each
        // call.
        QVERIFY(voice().keepSittingParagraph(
            QStringLiteral("It rained for all of Saturday, so we stayed inside and did some chores we had been "
                           "putting off. The house was quiet and a bit cold. On Sunday the weather cleared, and we "
                           "went for a stroll by the lake. It was a good weekend overall, partly useful and partly "
                           "restful."),
            *VoiceSittingContent::paragraphSource(u"weekend")));
        QVERIFY(admire->canAdmireNotWrite());
        QVERIFY(admire->admireNotWrite());
        QCOMPARE(admire->result(), Result::admire);
        QCOMPARE(VoiceLabMirrorModel::replyHeading(Result::admire),
                 QStringLiteral("Then I mistook your taste for your aim."));

        pend(finding(4));
        auto clear = mirror(finding(4));
        QVERIFY(clear->clearFinding());
        // The count is still one at the end of the test, so the two earlier answers made no
        // portrait call.
        QCOMPARE(m_portrait, 1);
        QVERIFY(!voice().voiceDecisions().pendingFinding);
    }
};

QTEST_GUILESS_MAIN(TestVoiceLabMirror)
#include "tst_voicelab_mirror.moc"
