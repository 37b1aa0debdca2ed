/*
 * Checks the detectors that place a piece of prose on voice axes running from 0 to 100. The small
 * steps are pinned first: quotations are cut out, words are normalised, and hedges and
 * contractions are recognised. Whole texts then go through measure, and its position, raw metric
 * and driver sentences are compared with figures worked by hand. A null scorer leaves the
 * plain/ornate axis out, so the tests of that axis build a scorer from a tiny corpus.
 */
#include "voice/engine/VoiceDetectors.h"

#include "SharedMetaTypes.h"
#include <QTest>
#include <cmath>

using namespace scrivet;
using namespace scrivet::VoiceDetectors;

namespace {

// A sentence of exactly `count` plain words ending in a full stop.
QString sentenceOf(int count, const QString &word = QStringLiteral("plain"))
{
    // The words are repeated so that a text's mean sentence length can be set exactly; count must
    // be at least 1, since first() needs an element.
    QStringList words(count, word);
    words.first() = QStringLiteral("Then");
    return words.join(u' ') + u'.';
}

QList<VoiceAxis> keysOf(const Measurements &measurements)
{
    QList<VoiceAxis> keys;
    for (const auto &[axis, m] : measurements)
        keys.append(axis);
    return keys;
}

// The axes measured without a scorer, in the order measure returns them; plainOrnate joins in
// front when a scorer is given.
const QList<VoiceAxis> detectorAxes{VoiceAxis::hedgedCommitted, VoiceAxis::clippedRolling, VoiceAxis::absentPresent,
                                    VoiceAxis::formalConversational, VoiceAxis::compressedUnfolded};

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the test
// named before the suffix. The two names must change together, as must the column names and their
// QFETCH lines.
class TestVoiceDetectors : public QObject {
    Q_OBJECT

private slots:
    void stripsQuotations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("curly quotation") << QStringLiteral("He said \u201CI might go\u201D and left.")
                                         << QStringLiteral("He said and left.");
        QTest::newRow("space before punctuation")
            << QStringLiteral("She shouted \u201Cnow\u201D , then \"later\" !") << QStringLiteral("She shouted, then!");
        // With no closing mark the cut runs on past the full stop to the end of the text, and the
        // space before the mark stays.
        QTest::newRow("unclosed straight quote")
            << QStringLiteral("Keep this \"and drop all of this. And this.") << QStringLiteral("Keep this ");
        QTest::newRow("line breaks untouched") << QStringLiteral("One\n\n  Two") << QStringLiteral("One\n\n Two");
        // U+2019 is both the apostrophe and the closing single quote, so reading single quotes as
        // quotation marks would also catch words such as It's.
        QTest::newRow("single quotes stay")
            << QStringLiteral("It\u2019s \u2018fine\u2019.") << QStringLiteral("It\u2019s \u2018fine\u2019.");
    }

    void stripsQuotations()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(stripQuotations(text), stripped);
    }

    void normalisesWords()
    {
        // Curly apostrophes turn straight and stay inside a word, while the dash and the hyphen
        // split words, so well-known counts as two. Digits count as a word.
        QCOMPARE(words(u"Don\u2019t stop\u2014the well-known \u2018quote\u2019, 42 times!"),
                 (QStringList{QStringLiteral("don't"), QStringLiteral("stop"), QStringLiteral("the"),
                              QStringLiteral("well"), QStringLiteral("known"), QStringLiteral("quote"),
                              QStringLiteral("42"), QStringLiteral("times")}));
        QCOMPARE(normalizedText(u"  Cafe\u0301 -- ''  NA\u00CFVE "), QStringLiteral("cafe\u0301 na\u00EFve"));
        QCOMPARE(words(u"\u2014 ... ''"), QStringList());
    }

    void findsHedges_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QStringList>("hedges");
        QTest::newRow("seems like counts once")
            << QStringLiteral("It seems like rain.") << QStringList{QStringLiteral("seems like")};
        // Results follow phrase length, not place in the text: it seems has 8 characters and i
        // think has 7, though i think comes first in the sentence.
        QTest::newRow("longest first") << QStringLiteral("I think it seems fine.")
                                       << QStringList{QStringLiteral("it seems"), QStringLiteral("i think")};
        QTest::newRow("repeats counted") << QStringLiteral("Maybe, just maybe, it might.")
                                         << QStringList{QStringLiteral("might"), QStringLiteral("maybe"),
                                                        QStringLiteral("maybe")};
        QTest::newRow("whole words only") << QStringLiteral("Mayhem in Mayfair; seemly.") << QStringList();
        QTest::newRow("adjacent repeats")
            << QStringLiteral("Maybe maybe maybe.")
            << QStringList{QStringLiteral("maybe"), QStringLiteral("maybe"), QStringLiteral("maybe")};
        // Once seems like has claimed the word seems, it seems can no longer match; i think shares
        // no word with it and still counts.
        QTest::newRow("a used word joins no other phrase")
            << QStringLiteral("It seems like I think so.")
            << QStringList{QStringLiteral("seems like"), QStringLiteral("i think")};
        QTest::newRow("overlapping repeats") << QStringLiteral("Sort of of sort of sort.")
                                             << QStringList{QStringLiteral("sort of"), QStringLiteral("sort of")};
        QTest::newRow("curly apostrophe and case")
            << QStringLiteral("PERHAPS I Feel Like going.")
            << QStringList{QStringLiteral("i feel like"), QStringLiteral("perhaps")};
    }

    void findsHedges()
    {
        QFETCH(QString, sentence);
        QFETCH(QStringList, hedges);
        QCOMPARE(hedgePhrases(sentence), hedges);
    }

    void recognisesContractions_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("expected");
        QTest::newRow("it's") << QStringLiteral("it's") << true;
        QTest::newRow("let's") << QStringLiteral("let's") << true;
        // The ending 's alone does not decide, because it also marks possession. The words here
        // are already lower case with straight apostrophes, the form that words returns.
        QTest::newRow("possessive") << QStringLiteral("writer's") << false;
        QTest::newRow("don't") << QStringLiteral("don't") << true;
        QTest::newRow("i'm") << QStringLiteral("i'm") << true;
        QTest::newRow("they'd") << QStringLiteral("they'd") << true;
        QTest::newRow("plain word") << QStringLiteral("dont") << false;
    }

    void recognisesContractions()
    {
        QFETCH(QString, word);
        QFETCH(bool, expected);
        QCOMPARE(isContraction(word), expected);
    }

    void returnsNothingForTooLittleText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("minimum");
        QTest::newRow("empty") << QString() << qint64(1);
        // A minimum of 0 does not let a text without words through; its rates per word and per
        // sentence would have zero as their divisor.
        QTest::newRow("blank lines") << QStringLiteral("\n\n  \n\n") << qint64(0);
        QTest::newRow("punctuation only") << QStringLiteral("\u2014 !") << qint64(0);
        QTest::newRow("below the minimum") << QStringLiteral("Eleven words are not quite enough for the small page"
                                                             " here.")
                                           << qint64(12);
        // Words are counted after quotations are cut, so nothing is left to reach even a minimum
        // of 1.
        QTest::newRow("all quoted") << QStringLiteral("\u201CEverything here is a quotation, every word.\u201D")
                                    << qint64(1);
    }

    void returnsNothingForTooLittleText()
    {
        QFETCH(QString, text);
        QFETCH(qint64, minimum);
        QVERIFY(measure(text, nullptr, minimum).empty());
    }

    void measuresOneWordOnEveryAxis()
    {
        QCOMPARE(keysOf(measure(QStringLiteral("Hello"), nullptr, 0)), detectorAxes);
        const VoiceCeiling::Scorer scorer{FrequencyCorpus::fromLines({QStringLiteral("hello")}), 1.0, 0.0};
        const Measurements withScorer = measure(QStringLiteral("Hello"), &scorer, 1);
        QCOMPARE(withScorer.size(), size_t(6));
        QCOMPARE(withScorer.begin()->first, VoiceAxis::plainOrnate);
        for (const auto &[axis, m] : withScorer) {
            QCOMPARE(m.axis, axis);
            QCOMPARE(m.drivers, QStringList{QStringLiteral("Hello")});
        }
    }

    void quotedWordsAreNotCounted()
    {
        const Measurements m = measure(QStringLiteral("He said \u201CI might go\u201D and left."), nullptr, 1);
        QCOMPARE(m.at(VoiceAxis::hedgedCommitted).position, 100.0);
        QCOMPARE(m.at(VoiceAxis::absentPresent).rawMetric, 0.0);
        QCOMPARE(m.at(VoiceAxis::clippedRolling).rawMetric, 4.0);
        QCOMPARE(m.at(VoiceAxis::clippedRolling).drivers, QStringList{QStringLiteral("He said and left.")});
    }

    void placesTextOnTheAxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<VoiceAxis>("axis");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("raw");

        // Sentence length is averaged over the text and mapped in a straight line from 8 words at
        // 0 to 30 at 100: 6 and 10 average 8, and 19 gives (19 - 8) / 22 * 100 = 50.
        QTest::newRow("8 words a sentence is clipped")
            << (sentenceOf(6) + u' ' + sentenceOf(10)) << VoiceAxis::clippedRolling << 0.0 << 8.0;
        QTest::newRow("30 words a sentence is rolling")
            << (sentenceOf(30) + u' ' + sentenceOf(30)) << VoiceAxis::clippedRolling << 100.0 << 30.0;
        QTest::newRow("19 words a sentence is halfway")
            << (sentenceOf(18) + u' ' + sentenceOf(20)) << VoiceAxis::clippedRolling << 50.0 << 19.0;
        QTest::newRow("no hedges is committed")
            << QStringLiteral("The bridge holds. The river rose.") << VoiceAxis::hedgedCommitted << 100.0 << 0.0;
        QTest::newRow("0.8 hedges a sentence is hedged")
            << QStringLiteral("Perhaps it rained. Maybe it snowed. It might clear. Probably not. It ended.")
            << VoiceAxis::hedgedCommitted << 0.0 << 0.8;
        QTest::newRow("0.4 hedges a sentence is halfway")
            << QStringLiteral("Perhaps it rained. It snowed. It might clear. It held. It ended.")
            << VoiceAxis::hedgedCommitted << 50.0 << 0.4;
        // One informal word among 25 is 4 in a hundred, the rate that reaches 100. Contractions
        // are put on the same scale, so one among 50 words below gives 2 in a hundred and position
        // 50.
        QTest::newRow("4 informal words a hundred is conversational")
            << (QStringLiteral("Yeah ") + sentenceOf(24).toLower()) << VoiceAxis::formalConversational << 100.0 << 4.0;
        QTest::newRow("2 contractions a hundred is halfway")
            << (QStringLiteral("It's ") + sentenceOf(49).toLower()) << VoiceAxis::formalConversational << 50.0 << 2.0;
        QTest::newRow("possessives are not contractions")
            << QStringLiteral("The writer's desk stood there.") << VoiceAxis::formalConversational << 0.0 << 0.0;
        // One word of two is 50 in a hundred, far past the end of the scale, so the position stops
        // at 100 while the raw metric keeps the full rate.
        QTest::newRow("curly I'm is a contraction")
            << QStringLiteral("I\u2019m here.") << VoiceAxis::formalConversational << 100.0 << 50.0;
        QTest::newRow("curly I'm is first person")
            << QStringLiteral("I\u2019m here.") << VoiceAxis::absentPresent << 100.0 << 50.0;
        QTest::newRow("5 first-person words a hundred is present")
            << (QStringLiteral("I ") + sentenceOf(19).toLower()) << VoiceAxis::absentPresent << 100.0 << 5.0;
        QTest::newRow("no first person is absent")
            << QStringLiteral("The rain fell on the town.") << VoiceAxis::absentPresent << 0.0 << 0.0;
        QTest::newRow("three bare sentences in one paragraph")
            << QStringLiteral("The dog ran. The cat sat. The bird flew.") << VoiceAxis::compressedUnfolded
            << (100.0 / 3 + 100) * 0.5 << 12.0;
        // Three markers a sentence give (3 - 0.5) / 2.5 * 100 = 100, which is taken from 100. With
        // one sentence to each paragraph the other half is 0 too, so the position is 0.
        QTest::newRow("markers per sentence")
            << QStringLiteral("When it rained, we stayed in; the roof, which leaked, held.\n\nIt ended.")
            << VoiceAxis::compressedUnfolded << (0.0 + (100 - (3.0 - 0.5) / 2.5 * 100)) * 0.5 << 1.0 / 3.0;
    }

    void placesTextOnTheAxes()
    {
        QFETCH(QString, text);
        QFETCH(VoiceAxis, axis);
        QFETCH(double, position);
        QFETCH(double, raw);
        const Measurements m = measure(text, nullptr, 1);
        QVERIFY(m.count(axis));
        // The tolerance is absolute because several expected values are 0, where the relative
        // comparison behind QCOMPARE for doubles is of no use.
        QVERIFY2(std::abs(m.at(axis).position - position) < 1e-9, qPrintable(QString::number(m.at(axis).position)));
        QVERIFY2(std::abs(m.at(axis).rawMetric - raw) < 1e-9, qPrintable(QString::number(m.at(axis).rawMetric)));
    }

    void measuresOrnamentAgainstTheCorpus()
    {
        // V = 10: a word of rank n scores ln n / ln 10; missing words score 1.
        QStringList list;
        for (int i = 1; i <= 10; ++i)
            list.append(QStringLiteral("word%1").arg(QChar(u'a' + i - 1)));
        const VoiceCeiling::Scorer scorer{FrequencyCorpus::fromLines(list), 1.0, 0.0};
        const QString text = QStringLiteral("Zephyr quillet. Wordj zephyr. Worda the.");
        const Measurement m = measure(text, &scorer, 1).at(VoiceAxis::plainOrnate);
        // Five words are counted, not six: the is left out, though it is missing from the corpus
        // and would otherwise score 1.
        QCOMPARE(m.rawMetric, (1 + 1 + 1 + 1 + 0) / 5.0);
        // 0.7 maps to 0 and 0.9 to 100, so 0.8 sits at the middle and the
        // rarest sentences drive it.
        QVERIFY(qFuzzyCompare(m.position, 50.0));
        // The side of 50 matters, since it decides whether the highest or the lowest sentences
        // become drivers; a rounding error just below would reverse the order.
        QVERIFY(m.position >= 50);
        QCOMPARE(m.drivers,
                 (QStringList{QStringLiteral("Zephyr quillet."), QStringLiteral("Wordj zephyr."),
                              QStringLiteral("Worda the.")}));

        const Measurement plain = measure(QStringLiteral("Worda wordb."), &scorer, 1).at(VoiceAxis::plainOrnate);
        QCOMPARE(plain.rawMetric, std::log(2.0) / std::log(10.0) / 2);
        QCOMPARE(plain.position, 0.0);
    }

    void picksDrivers()
    {
        const QStringList sentences{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        const QList<double> numbers{1, 3, 1, 0};
        // From 50 upwards the highest numbers come first, below 50 the lowest, and at most three
        // sentences are taken. a and c tie at 1 and keep their order in the text.
        QCOMPARE(driverSentences(sentences, numbers, 50),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(driverSentences(sentences, numbers, 49.9),
                 (QStringList{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(driverSentences(sentences.mid(0, 2), numbers.mid(0, 2), 0),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void hedgingDriversAreTheMostHedged()
    {
        const QString text = QStringLiteral("It rained. Perhaps it might snow. Maybe not. It cleared.");
        const Measurement m = measure(text, nullptr, 1).at(VoiceAxis::hedgedCommitted);
        // Three hedges in four sentences: position below 50, most hedged first.
        QCOMPARE(m.position, 100 - 0.75 / 0.8 * 100);
        // More hedges mean a lower position on this axis, so unlike the direct calls in
        // picksDrivers a low position must still bring the largest hedge counts to the front.
        QCOMPARE(m.drivers,
                 (QStringList{QStringLiteral("Perhaps it might snow."), QStringLiteral("Maybe not."),
                              QStringLiteral("It rained.")}));
    }
};

QTEST_GUILESS_MAIN(TestVoiceDetectors)
#include "tst_voice_detectors.moc"
