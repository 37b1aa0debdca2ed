/*
 * Checks how a new piece gets its first prompt, how prompts are numbered and sorted, how a stored
 * phase is read, and how records are matched to a prompt. The ordering test opens a store in a
 * temporary directory, and the others work on plain objects without one. The tests share one
 * manual clock, which none of them moves.
 */
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/PromptScoped.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

class PromptTest : public QObject {
    Q_OBJECT

private:
    // The clock stands at a fixed UTC time, so a created date can be compared exactly with now().
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};

private slots:
    void firstPromptOfANewPiece_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("made");
        // The leading spaces matter: the prompt's text is compared with the seed as given, so the
        // seed must not be trimmed. Whitespace is only looked at to decide whether the seed is
        // blank, and outside discovery even a good seed makes no prompt.
        QTest::newRow("discovery with seed") << "  Why teach?" << Phase::discovery << true;
        QTest::newRow("blank seed") << " \n\t" << Phase::discovery << false;
        QTest::newRow("composition") << "Why teach?" << Phase::composition << false;
    }

    void firstPromptOfANewPiece()
    {
        QFETCH(QString, seed);
        QFETCH(Phase, phase);
        QFETCH(bool, made);
        Project project(QStringLiteral("T"), seed, std::nullopt, std::nullopt, phase, m_clock);
        auto prompt = Prompt::firstPromptOf(&project, m_clock);
        QCOMPARE(bool(prompt), made);
        if (prompt) {
            QCOMPARE(prompt->text(), seed);
            QVERIFY(!prompt->wordLimit());
            QCOMPARE(prompt->orderIndex(), 0);
            QCOMPARE(prompt->currentPhaseRaw(), QStringLiteral("discovery"));
            QCOMPARE(prompt->createdAt(), m_clock.now());
        }
    }

    void orderIndexesAndOrdering()
    {
        QTemporaryDir dir;
        auto context = store::Context::open(dir.filePath(QStringLiteral("s.store")));
        auto *project = context->insert(std::make_unique<Project>(QStringLiteral("T"), QString(), std::nullopt,
                                                                  std::nullopt, Phase::discovery, m_clock));
        QCOMPARE(project->nextPromptOrderIndex(), 0);
        const auto add = [&](qint64 order) {
            return context->insert(
                std::make_unique<Prompt>(QStringLiteral("P"), std::nullopt, order, Phase::discovery, project, m_clock));
        };
        // The indexes are added out of order, with a gap and a duplicate. The next index is the
        // highest plus one, 4 + 1 = 5, and not the count of 3. The two prompts at 4 are expected
        // in the order they were inserted.
        Prompt *four = add(4);
        Prompt *zero = add(0);
        Prompt *alsoFour = add(4);
        QCOMPARE(project->nextPromptOrderIndex(), 5);
        QCOMPARE(project->orderedPrompts(), (QList<Prompt *>{zero, four, alsoFour}));
    }

    void phaseReadsLikeTheProjects()
    {
        Prompt prompt;
        QCOMPARE(prompt.currentPhaseRaw(), QStringLiteral("discovery"));
        // Raw phases are matched by exact case, so "Composition" is not recognised and reads as
        // discovery.
        prompt.currentPhaseRaw.set(QStringLiteral("Composition"));
        QCOMPARE(prompt.currentPhase(), Phase::discovery);
        prompt.setCurrentPhase(Phase::composition);
        QCOMPARE(prompt.currentPhase(), Phase::composition);
    }

    void promptScoping()
    {
        const QUuid p = QUuid::createUuid();
        const QUuid deleted = QUuid::createUuid();
        Paragraph own(QStringLiteral("own"), 0, m_clock);
        own.promptID.set(p);
        // This paragraph is given no prompt id, which makes it belong to whichever prompt is asked
        // about.
        Paragraph everywhere(QStringLiteral("any"), 1, m_clock);
        Paragraph orphan(QStringLiteral("orphan"), 2, m_clock);
        // An id that matches no current prompt is not the same as no id: the orphan stays out
        // instead of showing up everywhere.
        orphan.promptID.set(deleted);
        QVERIFY(belongsToPrompt(own, p));
        QVERIFY(belongsToPrompt(everywhere, p));
        QVERIFY(belongsToPrompt(everywhere, QUuid::createUuid()));
        QVERIFY(!belongsToPrompt(orphan, p));
        QCOMPARE(recordsOfPrompt(QList<Paragraph *>{&own, &everywhere, &orphan}, p),
                 (QList<Paragraph *>{&own, &everywhere}));
    }
};

QTEST_GUILESS_MAIN(PromptTest)
#include "tst_prompt.moc"
