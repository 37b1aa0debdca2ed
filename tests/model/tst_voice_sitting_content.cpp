/*
 * Pins down the built-in content behind the voice sitting: sentence pairs, reserve pairs,
 * paragraph sources, the small page and the refusals. The tests read it through static calls on
 * Content and compare it with literal ids, modes and texts, so a change to the content has to be
 * made here as well. The lists are checked by position, which makes their order part of what is
 * tested. No test keeps state for another, so they can run alone or in a different order.
 */
#include "model/voice/VoiceSittingContent.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace scrivet;

using Content = VoiceSittingContent;

class TestVoiceSittingContent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Adding a VoiceAxis case needs a new pair at the same position. The sizes are compared first
    // because QCOMPARE leaves the function on a mismatch, so the loop never indexes past the
    // shorter list. Ids count from one: index 0 must be "pair-1".
    void pairsCoverEveryAxisInOrder()
    {
        const auto &pairs = Content::pairs();
        QCOMPARE(pairs.size(), std::size(RawEnum<VoiceAxis>::cases));
        for (size_t i = 0; i < pairs.size(); ++i) {
            QCOMPARE(pairs[i].id, QStringLiteral("pair-%1").arg(i + 1));
            QCOMPARE(pairs[i].axis, RawEnum<VoiceAxis>::cases[i].value);
        }
    }

    void reservePairsCoverTheListedAxes()
    {
        // Seven axes in the order the reserve list must have. The three left out are coolWarm,
        // earnestWry and directOblique, for which reservePairByAxis() expects no result.
        const VoiceAxis expected[] = {VoiceAxis::plainOrnate,       VoiceAxis::hedgedCommitted,
                                      VoiceAxis::clippedRolling,    VoiceAxis::concreteAbstract,
                                      VoiceAxis::absentPresent,     VoiceAxis::formalConversational,
                                      VoiceAxis::compressedUnfolded};
        const auto &reserves = Content::reservePairs();
        QCOMPARE(reserves.size(), std::size(expected));
        for (size_t i = 0; i < reserves.size(); ++i) {
            QCOMPARE(reserves[i].axis, expected[i]);
            // The id is built from the axis's raw value, so renaming that value changes the id
            // too: absentPresent gives "reserve-absentPresent", which lookups() asks for by name.
            QCOMPARE(reserves[i].id, QStringLiteral("reserve-") + rawValue(expected[i]));
        }
    }

    // Every pair, reserve or not, has two distinct one-line sentences, notes
    // that speak to the writer and a gist that starts in lower case.
    void pairsAreWellFormed()
    {
        std::vector<Content::Pair> all = Content::pairs();
        // The begin and end iterators come from two separate calls, which works because both calls
        // refer to the same list. The insertion goes into the local vector and leaves the
        // content's own pairs as they were.
        all.insert(all.end(), Content::reservePairs().begin(), Content::reservePairs().end());
        QSet<QString> ids;
        for (const auto &pair : all) {
            ids.insert(pair.id);
            QVERIFY2(!pair.left.isEmpty() && !pair.right.isEmpty() && pair.left != pair.right, qPrintable(pair.id));
            QVERIFY2(!pair.left.contains(u'\n') && !pair.right.contains(u'\n'), qPrintable(pair.id));
            QVERIFY2(!pair.leftNote.isEmpty() && !pair.rightNote.isEmpty(), qPrintable(pair.id));
            QVERIFY2(!pair.gist.isEmpty() && pair.gist.front().isLower(), qPrintable(pair.id));
        }
        // A set drops duplicates, so the sizes agree only when no id occurs twice, within one list
        // or across both. One id shared by a pair and a reserve would leave the set one short.
        QCOMPARE(qsizetype(ids.size()), qsizetype(all.size()));
        // The opening "You" is asked of the regular pairs alone; for the reserves it is enough
        // that both notes have text.
        for (const auto &pair : Content::pairs()) {
            QVERIFY2(pair.leftNote.startsWith(u"You") && pair.rightNote.startsWith(u"You"), qPrintable(pair.id));
        }
    }

    // A name the sentences spell with a capital inside a sentence (a month,
    // a day) keeps its capital in the gist.
    void gistsKeepTheNamesOfTheirSentences()
    {
        std::vector<Content::Pair> all = Content::pairs();
        all.insert(all.end(), Content::reservePairs().begin(), Content::reservePairs().end());
        // The lookbehind wants a lower-case letter, comma, semicolon or colon and then a space
        // before the capital, so the first word of a sentence is not taken for a name. In "in
        // March" it captures "March"; a lone "I" does not match, since a lower-case letter must
        // follow.
        const QRegularExpression nameInside(QStringLiteral("(?<=[\\p{Ll},;:] )\\p{Lu}\\p{Ll}+"));
        for (const auto &pair : all) {
            for (const QString &sentence : {pair.left, pair.right}) {
                for (const QRegularExpressionMatch &name : nameInside.globalMatch(sentence)) {
                    // The word boundaries keep a short name from matching inside a longer word:
                    // "may" is not found in "maybe". The captured text holds letters only, so it
                    // needs no escaping in the new pattern.
                    const QRegularExpression lowered(QStringLiteral("\\b") + name.captured().toLower() +
                                                     QStringLiteral("\\b"));
                    QVERIFY2(!pair.gist.contains(lowered), qPrintable(pair.id + u' ' + name.captured()));
                }
            }
        }
    }

    // The rows that find nothing show that an id must match exactly, including its case and any
    // blank around it.
    void lookups_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("found");
        QTest::newRow("first pair") << "pair-1" << true;
        QTest::newRow("sixth pair") << "pair-6" << true;
        QTest::newRow("tenth pair") << "pair-10" << true;
        QTest::newRow("reserve") << "reserve-absentPresent" << true;
        QTest::newRow("eleventh pair") << "pair-11" << false;
        QTest::newRow("capital P") << "Pair-1" << false;
        QTest::newRow("trailing space") << "pair-1 " << false;
        QTest::newRow("reserve for an axis without one") << "reserve-coolWarm" << false;
        QTest::newRow("empty") << "" << false;
    }
    void lookups()
    {
        QFETCH(QString, id);
        QFETCH(bool, found);
        const auto pair = Content::pair(id);
        QCOMPARE(pair.has_value(), found);
        // A row that expects no match passes the check above with an empty result, so the id can
        // be read only behind this test.
        if (pair)
            QCOMPARE(pair->id, id);
    }

    void reservePairByAxis()
    {
        QVERIFY(!Content::reservePair(VoiceAxis::coolWarm));
        QVERIFY(!Content::reservePair(VoiceAxis::earnestWry));
        QVERIFY(!Content::reservePair(VoiceAxis::directOblique));
        QCOMPARE(Content::reservePair(VoiceAxis::formalConversational)->id,
                 QStringLiteral("reserve-formalConversational"));
    }

    void paragraphSources()
    {
        const auto &sources = Content::paragraphSources();
        const QStringList ids = {"weekend", "coat", "kitchen", "library", "sleep", "order", "letter"};
        const Mode modes[] = {Mode::narrative,  Mode::reflective,    Mode::artistic,     Mode::analytical,
                              Mode::analytical, Mode::transactional, Mode::transactional};
        QCOMPARE(qsizetype(sources.size()), ids.size());
        for (size_t i = 0; i < sources.size(); ++i) {
            QCOMPARE(sources[i].id, ids[qsizetype(i)]);
            QCOMPARE(sources[i].mode, modes[i]);
            // Sentences are counted by their full stops, so an abbreviation or a decimal number in
            // a source text would count as well. Both limits, 3 and 5, are allowed.
            const qsizetype sentences = sources[i].text.count(u'.');
            QVERIFY2(sentences >= 3 && sentences <= 5, qPrintable(sources[i].id));
        }
        // This check must stay ahead of the slicing below: it proves that the title has the three
        // characters "To " that sliced(3) removes to leave the name.
        QVERIFY(Content::paragraphSources().at(6).title.startsWith(u"To "));
        // The salutation names the same person as the title.
        const QString name = Content::paragraphSources().at(6).title.sliced(3);
        QVERIFY(Content::paragraphSources().at(6).text.startsWith(QStringLiteral("Dear ") + name +
                                                                  QStringLiteral(", thank you for your note")));
        QVERIFY(Content::paragraphSource(u"coat")->text.endsWith(u"something to do with the winter I bought it."));
        QVERIFY(Content::paragraphSource(u"sleep")->text.startsWith(
            u"Several studies have examined the relationship between sleep and academic performance"));
        QCOMPARE(Content::paragraphSource(u"letter")->mode, Mode::transactional);
        // The id "weekend" exists, so this miss shows that the lookup respects case.
        QVERIFY(!Content::paragraphSource(u"Weekend"));
    }

    void smallPageAndRefusals()
    {
        QCOMPARE(Content::smallPage().options.size(), 3);
        QCOMPARE(Content::smallPage().sentenceCeiling, 4);
        // The numbered checks at the end of this test rely on this order: 1 is worn-phrasing, 5 is
        // pre-emptive-apology and 6 is raised-voice.
        const QStringList ids = {"throat-clearing", "worn-phrasing",       "formality-as-cover", "showpiece-metaphor",
                                 "meeting-speak",   "pre-emptive-apology", "raised-voice"};
        const auto &refusals = Content::refusals();
        QCOMPARE(qsizetype(refusals.size()), ids.size());
        for (size_t i = 0; i < refusals.size(); ++i) {
            QCOMPARE(refusals[i].id, ids[qsizetype(i)]);
            QVERIFY(!refusals[i].text.isEmpty());
            QVERIFY2(refusals[i].note.startsWith(u"You won't") || refusals[i].note.startsWith(u"You distrust"),
                     qPrintable(refusals[i].id));
        }
        QCOMPARE(refusals[1].text, QStringLiteral("Honestly? That sunset just hit different."));
        QCOMPARE(refusals[5].note, QStringLiteral("You won't apologize for an opinion before you've given it."));
        QCOMPARE(refusals[6].note, QStringLiteral("You won't raise your voice to be heard."));
    }
};

// Runs the slots without a GUI application. The moc include has to follow the class, because the
// class is declared in this source file and the generated code needs its full definition.
QTEST_GUILESS_MAIN(TestVoiceSittingContent)
#include "tst_voice_sitting_content.moc"
