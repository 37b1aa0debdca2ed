/*
 * Pins the fixed tables behind the voice axes: raw names, pole labels, layers, scoring kinds,
 * guide texts and suggested verdicts. Several tests walk every axis through axes(), which reads
 * the enum's own case table, so a new axis enters those loops by itself. The hand-written tables
 * and the counts of ten do not grow that way and need editing alongside the enum. Nothing is
 * stored between tests.
 */
#include "model/voice/VoiceAxis.h"

#include "SharedMetaTypes.h"
#include <QTest>

using namespace scrivet;

namespace {

// Keeps the order of RawEnum's case table, which casesKeepTheirOrder relies on when it checks the
// first and last entries.
QList<VoiceAxis> axes()
{
    QList<VoiceAxis> list;
    for (const auto &c : RawEnum<VoiceAxis>::cases)
        list.append(c.value);
    return list;
}

} // namespace

class TestVoiceAxis : public QObject {
    Q_OBJECT

private slots:
    // Reading a raw name is exact: a changed capital, a leading space or an empty text gives
    // nullopt, with no trimming or nearest match.
    void rawStringsMatchExactly()
    {
        QCOMPARE(enumFromRaw<VoiceAxis>(u"plainOrnate"), VoiceAxis::plainOrnate);
        QCOMPARE(enumFromRaw<VoiceAxis>(u"PlainOrnate"), std::nullopt);
        QCOMPARE(enumFromRaw<VoiceAxis>(u" plainOrnate"), std::nullopt);
        QCOMPARE(enumFromRaw<VoiceAxis>(u""), std::nullopt);
        // The enumerator ends in an underscore because try is a C++ keyword; the raw text is the
        // plain word.
        QCOMPARE(enumFromRaw<VoiceVerdict>(u"try"), VoiceVerdict::try_);
        QCOMPARE(enumFromRaw<VoiceVerdict>(u"Work"), std::nullopt);
        // Writing and reading back must return the same axis, which also rules out two axes
        // sharing one raw name.
        for (VoiceAxis axis : axes())
            QCOMPARE(enumFromRaw<VoiceAxis>(rawValue(axis)), axis);
    }

    // Guards the number of axes, both ends of their order and the raw verdict names, so that an
    // insertion or renaming is noticed.
    void casesKeepTheirOrder()
    {
        const QList<VoiceAxis> list = axes();
        QCOMPARE(list.size(), 10);
        QCOMPARE(list.first(), VoiceAxis::plainOrnate);
        QCOMPARE(list.last(), VoiceAxis::compressedUnfolded);
        QCOMPARE(rawValue(VoiceVerdict::work), QStringLiteral("work"));
        QCOMPARE(rawValue(VoiceVerdict::leave), QStringLiteral("leave"));
    }

    // One row per axis. Layer and scoring are independent of each other: all four combinations of
    // isCore and isDetected occur, for example coolWarm with neither and concreteAbstract with
    // core alone.
    void fixedValuesPerAxis_data()
    {
        QTest::addColumn<VoiceAxis>("axis");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("isCore");
        QTest::addColumn<bool>("isDetected");
        QTest::addColumn<QString>("description");
        QTest::newRow("plainOrnate") << VoiceAxis::plainOrnate << "Plain"
                                     << "Ornate" << true << true << "How much ornament your sentences carry.";
        QTest::newRow("hedgedCommitted") << VoiceAxis::hedgedCommitted << "Hedged"
                                         << "Committed" << false << true << "How sure your claims sound.";
        QTest::newRow("clippedRolling") << VoiceAxis::clippedRolling << "Clipped"
                                        << "Rolling" << true << true << "How long your sentences run.";
        QTest::newRow("coolWarm") << VoiceAxis::coolWarm << "Cool"
                                  << "Warm" << false << false << "How close you let the reader stand.";
        QTest::newRow("concreteAbstract")
            << VoiceAxis::concreteAbstract << "Concrete"
            << "Abstract" << true << false << "Whether you name the thing or the pattern.";
        QTest::newRow("absentPresent") << VoiceAxis::absentPresent << "Absent"
                                       << "Present" << false << true << "How much you stand in your own writing.";
        QTest::newRow("earnestWry") << VoiceAxis::earnestWry << "Earnest"
                                    << "Wry" << false << false << "How straight you say it.";
        QTest::newRow("directOblique") << VoiceAxis::directOblique << "Direct"
                                       << "Oblique" << true << false << "How much you say outright.";
        QTest::newRow("formalConversational") << VoiceAxis::formalConversational << "Formal"
                                              << "Conversational" << false << true << "How formal you sound.";
        QTest::newRow("compressedUnfolded") << VoiceAxis::compressedUnfolded << "Compressed"
                                            << "Unfolded" << true << true << "How much you pack into a sentence.";
    }

    void fixedValuesPerAxis()
    {
        QFETCH(VoiceAxis, axis);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, isCore);
        QFETCH(bool, isDetected);
        QFETCH(QString, description);
        QCOMPARE(poleLabels(axis), std::make_pair(left, right));
        // The enums are reduced to booleans, so a false in the table means any layer other than
        // core, and likewise any scoring other than detected.
        QCOMPARE(layer(axis) == VoiceAxisLayer::core, isCore);
        QCOMPARE(scoring(axis) == VoiceAxisScoring::detected, isDetected);
        QCOMPARE(axisDescription(axis), description);
    }

    void everyAxisHasItsTexts()
    {
        // Sets drop duplicates. If two axes shared a definition through a copying slip, the size
        // would be 9 and the final comparison would fail.
        QSet<QString> definitions;
        QSet<QString> meanings;
        for (VoiceAxis axis : axes()) {
            const VoiceAxisGuide &g = guide(axis);
            // Covers the definition and every guide text for both poles. Text made of spaces
            // counts as missing, and the failure message names the axis at fault.
            for (const QString &text : {anchorDefinition(axis), g.meaning, g.impact, g.practice, g.left.when,
                                        g.left.how, g.left.writers, g.right.when, g.right.how, g.right.writers})
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(rawValue(axis)));
            // Each definition has to begin by saying what the score 0 stands for.
            QVERIFY(anchorDefinition(axis).startsWith(u"0 = "));
            definitions.insert(anchorDefinition(axis));
            meanings.insert(g.meaning);
        }
        QCOMPARE(definitions.size(), 10);
        QCOMPARE(meanings.size(), 10);
    }

    // Holds on to particular phrases in the guide texts. Rewording a guide is fine as long as
    // these fragments survive; otherwise the test has to change with it.
    void guidesKeepTheirAgreements()
    {
        QVERIFY(guide(VoiceAxis::plainOrnate).meaning.startsWith(u"How much the language itself asks to be noticed."));
        QVERIFY(guide(VoiceAxis::hedgedCommitted).meaning.startsWith(u"How sure the claims sound."));
        QVERIFY(anchorDefinition(VoiceAxis::absentPresent).contains(u"stands in the frame \u2014 first person"));

        const QString rolling = guide(VoiceAxis::clippedRolling).practice;
        // Finds the last full stop followed by a space and skips those two characters. The closing
        // full stop has no space after it and so is not matched. For "One. Two." the index is 3,
        // and mid(5) gives "Two.".
        const QString lastSentence = rolling.mid(rolling.lastIndexOf(u". ") + 2);
        QVERIFY(lastSentence.contains(u"dominates"));
        QVERIFY(lastSentence.contains(u"variation separately"));

        const QString formal = guide(VoiceAxis::formalConversational).meaning;
        QVERIFY(formal.contains(u"distance and ceremony"));
        QVERIFY(formal.contains(u"without a single contraction can still read as conversational"));
    }

    // The rows follow three rules. A core axis ignores the mode: detected gives work, otherwise
    // try. Any other axis without a mode follows the same split. Once a mode is given, such an
    // axis takes a verdict that depends on the pair, so coolWarm moves from try to work for
    // transactional and to leave for analytical.
    void suggestsVerdicts_data()
    {
        QTest::addColumn<VoiceAxis>("axis");
        QTest::addColumn<std::optional<Mode>>("mode");
        QTest::addColumn<VoiceVerdict>("expected");
        const std::optional<Mode> none;
        QTest::newRow("core detected ignores mode")
            << VoiceAxis::plainOrnate << std::optional(Mode::analytical) << VoiceVerdict::work;
        // directOblique is core but not detected, so it stays at try even though a mode is
        // supplied.
        QTest::newRow("core judged ignores mode")
            << VoiceAxis::directOblique << std::optional(Mode::narrative) << VoiceVerdict::try_;
        QTest::newRow("core judged without mode") << VoiceAxis::concreteAbstract << none << VoiceVerdict::try_;
        QTest::newRow("register judged without mode") << VoiceAxis::coolWarm << none << VoiceVerdict::try_;
        QTest::newRow("register detected without mode") << VoiceAxis::hedgedCommitted << none << VoiceVerdict::work;
        QTest::newRow("coolWarm transactional")
            << VoiceAxis::coolWarm << std::optional(Mode::transactional) << VoiceVerdict::work;
        QTest::newRow("coolWarm analytical")
            << VoiceAxis::coolWarm << std::optional(Mode::analytical) << VoiceVerdict::leave;
        // Ambiguous is a mode in its own right and not the same as none: this axis gives work
        // without a mode but try here.
        QTest::newRow("hedgedCommitted ambiguous")
            << VoiceAxis::hedgedCommitted << std::optional(Mode::ambiguous) << VoiceVerdict::try_;
        QTest::newRow("hedgedCommitted artistic")
            << VoiceAxis::hedgedCommitted << std::optional(Mode::artistic) << VoiceVerdict::leave;
        QTest::newRow("absentPresent reflective")
            << VoiceAxis::absentPresent << std::optional(Mode::reflective) << VoiceVerdict::leave;
        QTest::newRow("earnestWry narrative")
            << VoiceAxis::earnestWry << std::optional(Mode::narrative) << VoiceVerdict::try_;
        // The same axis swings from work to leave in the next row, so the mode decides and not the
        // scoring kind.
        QTest::newRow("formalConversational transactional")
            << VoiceAxis::formalConversational << std::optional(Mode::transactional) << VoiceVerdict::work;
        QTest::newRow("formalConversational reflective")
            << VoiceAxis::formalConversational << std::optional(Mode::reflective) << VoiceVerdict::leave;
    }

    void suggestsVerdicts()
    {
        QFETCH(VoiceAxis, axis);
        QFETCH(std::optional<Mode>, mode);
        QFETCH(VoiceVerdict, expected);
        QCOMPARE(suggestedVerdict(axis, mode), expected);
    }

    // These are wordings shown as they stand, so the label is "Try" without the enumerator's
    // underscore.
    void verdictWording()
    {
        QCOMPARE(label(VoiceVerdict::try_), QStringLiteral("Try"));
        QCOMPARE(meaning(VoiceVerdict::work), QStringLiteral("worth coaching toward"));
        QCOMPARE(meaning(VoiceVerdict::try_), QStringLiteral("worth one experiment"));
        QCOMPARE(meaning(VoiceVerdict::leave), QStringLiteral("right for this kind of writing"));
    }
};

QTEST_GUILESS_MAIN(TestVoiceAxis)
#include "tst_voice_axis.moc"
