/*
 * Checks how text sources are reduced to one voice fingerprint: a source's score is its share of
 * rare words, and the scores are summed up as a mean and a spread. The shared scorer knows only
 * four words, and words() mixes chosen numbers of known and unknown ones, so the figures can be
 * worked by hand. The minimum number of content words is passed to build, which returns nothing
 * when the sources fall short.
 */
#include "voice/engine/VoiceFingerprintBuilder.h"

#include "core/JsonRead.h"

#include <QTest>
#include <cmath>

using namespace scrivet;
using FingerprintSource = VoiceFingerprintBuilder::Source;

namespace {

// A corpus of "common" (rank 1) and V = 4, so "common" scores 0 and any word
// missing from it scores 1: a source's composite is its share of rare words.
const VoiceCeiling::Scorer scorer{FrequencyCorpus::fromLines({QStringLiteral("common"), QStringLiteral("usual"),
                                                              QStringLiteral("plain"), QStringLiteral("simple")}),
                                  1.0, 0.0};

QString words(int common, int rare)
{
    QStringList list(common, QStringLiteral("common"));
    // Each rare word has a different length, rarez, rarezz and so on, so the words are distinct
    // and none is in the corpus.
    for (int i = 0; i < rare; ++i)
        list.append(QStringLiteral("rare") + QString(i + 1, u'z'));
    return list.join(u' ');
}

} // namespace

class TestVoiceFingerprint : public QObject {
    Q_OBJECT

private slots:
    void needsAScorer()
    {
        // The 40 words meet the minimum of 40, so the null scorer is the only reason left for no
        // result.
        QCOMPARE(VoiceFingerprintBuilder::build({{words(40, 0), false}}, 40, nullptr), std::nullopt);
    }

    void skipsThinSourcesEntirely()
    {
        const QList<FingerprintSource> sources{
            {words(8, 0), false}, {words(8, 0), false}, {words(8, 0), false},
            {words(8, 0), false}, {words(0, 7), true}, // 7 content words: no value, no words, no cross-project count
        };
        QCOMPARE(VoiceFingerprintBuilder::build(sources, 40, &scorer), std::nullopt);

        QList<FingerprintSource> five = sources;
        five.append({words(8, 0), false});
        const std::optional<VoiceFingerprint> print = VoiceFingerprintBuilder::build(five, 40, &scorer);
        QVERIFY(print);
        QCOMPARE(print->sourceCount, 5);
        // Five sources of 8 words reach 40 exactly. The 7-word source adds nothing here, nor its
        // rare words to the mean, nor its flag to the cross-project count.
        QCOMPARE(print->sampleContentWordCount, 40);
        QCOMPARE(print->crossProjectSourceCount, 0);
        QCOMPARE(print->compositeMean, 0.0);
        QCOMPARE(print->compositeStdDev, 0.0);
        QCOMPARE(print->schemaVersion, 1);
    }

    void summarisesTheComposites()
    {
        // 4 of 10 and 6 of 10 words rare: composites 0.4 and 0.6.
        const QList<FingerprintSource> sources{{words(6, 4), false}, {words(4, 6), true}};
        const std::optional<VoiceFingerprint> print = VoiceFingerprintBuilder::build(sources, 20, &scorer);
        QVERIFY(print);
        QVERIFY(std::abs(print->compositeMean - 0.5) < 1e-12);
        // The spread divides by the number of sources, not one less: both lie 0.1 from the mean,
        // giving 0.1 where the sample formula would give about 0.141.
        QVERIFY(std::abs(print->compositeStdDev - 0.1) < 1e-12);
        QCOMPARE(print->sourceCount, 2);
        QCOMPARE(print->crossProjectSourceCount, 1);
        QCOMPARE(print->sampleContentWordCount, 20);
    }

    void singleSourceHasNoSpread()
    {
        const std::optional<VoiceFingerprint> print =
            VoiceFingerprintBuilder::build({{words(30, 10), true}}, 40, &scorer);
        QVERIFY(print);
        QCOMPARE(print->compositeStdDev, 0.0);
        QCOMPARE(print->compositeMean, 0.25);
        QCOMPARE(print->crossProjectSourceCount, 1);
        // Even a minimum of 0 gives no fingerprint without sources, as there is no mean to take.
        QCOMPARE(VoiceFingerprintBuilder::build({}, 0, &scorer), std::nullopt);
    }

    void roundTripsItsJson()
    {
        const VoiceFingerprint print{1, 0.5, 0.125, 40, 5, 2};
        QCOMPARE(print.encoded(),
                 QByteArray("{\"schemaVersion\":1,\"compositeMean\":0.5,\"compositeStdDev\":0.125,"
                            "\"sampleContentWordCount\":40,\"sourceCount\":5,\"crossProjectSourceCount\":2}"));
        QCOMPARE(VoiceFingerprint::fromJson(json::parse(print.encoded())), print);

        const QByteArray missingKey("{\"schemaVersion\":1,\"compositeMean\":0.5,\"compositeStdDev\":0,"
                                    "\"sampleContentWordCount\":40,\"sourceCount\":5}");
        QVERIFY_THROWS_EXCEPTION(JsonError, VoiceFingerprint::fromJson(json::parse(missingKey)));
        const QByteArray fraction("{\"schemaVersion\":1,\"compositeMean\":0.5,\"compositeStdDev\":0,"
                                  "\"sampleContentWordCount\":40.5,\"sourceCount\":5,\"crossProjectSourceCount\":0}");
        // A count with a fraction is refused rather than rounded to 40 or 41.
        QVERIFY_THROWS_EXCEPTION(JsonError, VoiceFingerprint::fromJson(json::parse(fraction)));
    }
};

QTEST_GUILESS_MAIN(TestVoiceFingerprint)
#include "tst_voice_fingerprint.moc"
