/*
 * Checks three decisions behind the voice chart: how crowded labels on an axis are staggered,
 * which verdict results when the writer presses one, and how the verdict options read on screen
 * and aloud. The first two are table-driven: a slot ending in _data fills the rows and Qt Test
 * runs the slot of the same name once for each row. The wording test is a single sequence on one
 * gap, whose verdict changes hands before the last check.
 */
#include "voicelab/core/VoiceAxisDots.h"
#include "voicelab/core/VoiceVerdictPicking.h"

#include <QTest>

using namespace scrivet;

class TestVoiceChartChoices : public QObject {
    Q_OBJECT

private slots:
    void dotSteps_data()
    {
        QTest::addColumn<std::vector<double>>("xs");
        QTest::addColumn<std::vector<int>>("steps");
        // Neighbours 10 apart are too close, so the step climbs 0, 1, 2; the gap of 30 before 60
        // starts again at 0.
        QTest::newRow("a run then clear") << std::vector<double>{10, 20, 30, 60} << std::vector<int>{0, 1, 2, 0};
        // The limit itself counts as clear: 26 - 10 = 16 needs no step.
        QTest::newRow("exactly 16 apart") << std::vector<double>{10, 26} << std::vector<int>{0, 0};
        QTest::newRow("none") << std::vector<double>{} << std::vector<int>{};
    }
    void dotSteps()
    {
        QFETCH(std::vector<double>, xs);
        QFETCH(std::vector<int>, steps);
        QCOMPARE(VoiceAxisDots::labelSteps(xs), steps);
    }

    void choose_data()
    {
        // plainOrnate is a detected core axis: work is suggested.
        QTest::addColumn<int>("inForce");
        QTest::addColumn<bool>("writers");
        QTest::addColumn<int>("pressed");
        QTest::addColumn<std::optional<VoiceVerdict>>("chosen");
        // Pressing what is suggested anyway gives no verdict at all, not an explicit work.
        QTest::newRow("suggested pressed over the writer's")
            << int(VoiceVerdict::leave) << true << int(VoiceVerdict::work) << std::optional<VoiceVerdict>();
        // Pressing the verdict in force again keeps it; it does not toggle off.
        QTest::newRow("writer's pressed again") << int(VoiceVerdict::leave) << true << int(VoiceVerdict::leave)
                                                << std::optional<VoiceVerdict>(VoiceVerdict::leave);
        QTest::newRow("another verdict") << int(VoiceVerdict::work) << false << int(VoiceVerdict::try_)
                                         << std::optional<VoiceVerdict>(VoiceVerdict::try_);
    }
    void choose()
    {
        QFETCH(int, inForce);
        QFETCH(bool, writers);
        QFETCH(int, pressed);
        QFETCH(std::optional<VoiceVerdict>, chosen);
        PortraitBuilder::Gap gap;
        gap.axis = VoiceAxis::plainOrnate;
        gap.verdict = VoiceVerdict(inForce);
        gap.verdictIsWriters = writers;
        QCOMPARE(VoiceVerdictPicking::choice(gap, VoiceVerdict(pressed)), chosen);
    }

    void wording()
    {
        PortraitBuilder::Gap gap;
        gap.axis = VoiceAxis::plainOrnate;
        gap.verdict = VoiceVerdict::leave;
        gap.verdictIsWriters = true;
        QCOMPARE(VoiceVerdictPicking::helpText(gap, VoiceVerdict::work),
                 QStringLiteral("Scrivet suggests this. Worth coaching toward."));
        QCOMPARE(VoiceVerdictPicking::helpText(gap, VoiceVerdict::leave),
                 QStringLiteral("Right for this kind of writing."));
        QCOMPARE(VoiceVerdictPicking::spokenLabel(gap, VoiceVerdict::leave),
                 QStringLiteral("Leave, right for this kind of writing, your choice"));
        QCOMPARE(VoiceVerdictPicking::spokenLabel(gap, VoiceVerdict::try_),
                 QStringLiteral("Try, worth one experiment"));
        // The ending of the spoken label depends on who set the verdict in force: "your choice"
        // for the writer's, "suggested" otherwise.
        gap.verdict = VoiceVerdict::work;
        gap.verdictIsWriters = false;
        QCOMPARE(VoiceVerdictPicking::spokenLabel(gap, VoiceVerdict::work),
                 QStringLiteral("Work, worth coaching toward, suggested"));
    }
};

QTEST_GUILESS_MAIN(TestVoiceChartChoices)
#include "tst_voice_chart_choices.moc"
