/*
 * Checks the scanner that finds lexicon phrases in a text, along with its word and dash counts,
 * its overlap rules and its attribution of sentences. Most tests build a small lexicon from bare
 * patterns, run scan, and compare the hits as short strings holding paragraph, offset, matched
 * text and pattern. Others pass a ledger of known sentences, or feed the hits kept from one scan
 * into the next. The last two cover the lexicon's JSON form and the lexicon that ships with the
 * program.
 */
#include "voice/engine/AITells.h"

#include "core/Json.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace scrivet;
using namespace scrivet::AITells;

namespace {

// The last two fields, ratio and ratioBasis, stay unset, as they play no part in what these tests
// compare.
Entry entry(const QString &pattern, const QString &category = QStringLiteral("test"))
{
    return {pattern, category, QStringLiteral("test source"), std::nullopt, std::nullopt};
}

// Entries keep the order of the patterns, which matters when two of them match the same range. The
// one category has the id that entry() uses by default.
Lexicon lexiconOf(const QStringList &patterns)
{
    Lexicon lexicon;
    lexicon.version = 1;
    lexicon.categories.append({QStringLiteral("test"), QStringLiteral("Test"), QStringLiteral("For tests.")});
    for (const QString &pattern : patterns)
        lexicon.entries.append(entry(pattern));
    return lexicon;
}

// "<paragraph>-<offset>:<matched>:<pattern>" for each hit.
QStringList describe(const Result &result)
{
    QStringList lines;
    for (const Hit &hit : result.hits)
        lines.append(hit.id() + u':' + hit.matched + u':' + hit.entry.pattern);
    return lines;
}

// Scans with an empty ledger, so the strings show only where and what was matched. The lists are
// compared in order, which makes the order of the hits part of each expectation.
QStringList scanned(const QString &text, const QStringList &patterns)
{
    return describe(scan(text, lexiconOf(patterns), AuthorshipLedger{}));
}

} // namespace

// Qt Test runs a slot ending in _data first, then calls the slot of the same name once for each
// row, where QFETCH reads the columns by name.
class TestAITells : public QObject {
    Q_OBJECT

private slots:
    void countsWordsAndDashes()
    {
        // An empty text must equal a default Result in full, counts included, even when the
        // lexicon has entries.
        const Result empty = scan(QString(), lexiconOf({QStringLiteral("delve")}), {});
        QCOMPARE(empty, Result{});

        const Result counted =
            scan(QStringLiteral("One \u2014 two\u2013three -- four\n\nfive\u2014six"), Lexicon{}, {});
        QVERIFY(counted.hits.isEmpty());
        QCOMPARE(counted.wordCount, 6);
        QCOMPARE(counted.emDashCount, 2);
    }

    void matchesPatterns_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QStringList>("hits");

        // The matched text keeps the writer's capital, while the pattern is reported as the
        // lexicon spells it.
        QTest::newRow("letter case ignored") << QStringLiteral("Delve into it.") << QStringList{QStringLiteral("delve")}
                                             << QStringList{QStringLiteral("0-0:Delve:delve")};
        QTest::newRow("straight apostrophe in the text")
            << QStringLiteral("It's no secret.") << QStringList{QStringLiteral("it's no secret")}
            << QStringList{QStringLiteral("0-0:It's no secret:it's no secret")};
        // A straight apostrophe in a pattern stands for both forms, but a curly one matches only
        // itself. Patterns meant to catch either form must be written with the straight one.
        QTest::newRow("curly apostrophe in the text")
            << QStringLiteral("It\u2019s no secret.") << QStringList{QStringLiteral("it's no secret")}
            << QStringList{QStringLiteral("0-0:It\u2019s no secret:it's no secret")};
        QTest::newRow("curly apostrophe in the pattern wants a curly one")
            << QStringLiteral("It's no secret.") << QStringList{QStringLiteral("it\u2019s no secret")} << QStringList();
        // The three hits start at 0, 13 and 25. The last runs over a semicolon and a line break
        // together, so a separator may be several characters long, and the matched text keeps them
        // as written.
        QTest::newRow("comma, colon, semicolon and line break separate tokens")
            << QStringLiteral("alpha, beta; alpha: beta alpha;\nbeta") << QStringList{QStringLiteral("alpha beta")}
            << QStringList{QStringLiteral("0-0:alpha, beta:alpha beta"), QStringLiteral("0-13:alpha: beta:alpha beta"),
                           QStringLiteral("0-25:alpha;\nbeta:alpha beta")};
        QTest::newRow("full stop and dash do not") << QStringLiteral("alpha. beta alpha \u2014 beta alpha-beta")
                                                   << QStringList{QStringLiteral("alpha beta")} << QStringList();
        // "delves" at 4 and "undelve" at 15 both contain the pattern but run on past it, so only
        // the word at 24 counts.
        QTest::newRow("not inside a longer word")
            << QStringLiteral("She delves and undelve; delve.") << QStringList{QStringLiteral("delve")}
            << QStringList{QStringLiteral("0-24:delve:delve")};
        // The dot and the plus stand for themselves. "(c)" is in the text at offset 4, yet no hit
        // is expected for it.
        QTest::newRow("metacharacters are literal")
            << QStringLiteral("a.b (c) a+b")
            << QStringList{QStringLiteral("a.b"), QStringLiteral("a+b"), QStringLiteral("(c)")}
            << QStringList{QStringLiteral("0-0:a.b:a.b"), QStringLiteral("0-8:a+b:a+b")};
        QTest::newRow("wildcard of one word")
            << QStringLiteral("not cheap but good") << QStringList{QStringLiteral("not _ but")}
            << QStringList{QStringLiteral("0-0:not cheap but:not _ but")};
        // Commas may stand between the tokens of a pattern but not between the words that one
        // wildcard takes.
        QTest::newRow("wildcard words are not separated by commas")
            << QStringLiteral("not very, very cheap but good") << QStringList{QStringLiteral("not _ but")}
            << QStringList();
        // A wildcard takes one to three words. "very very cheap" is three and matches; one more
        // "very" makes four, and the next row expects nothing.
        QTest::newRow("wildcard of three words with spaces")
            << QStringLiteral("not very very cheap but good") << QStringList{QStringLiteral("not _ but")}
            << QStringList{QStringLiteral("0-0:not very very cheap but:not _ but")};
        QTest::newRow("wildcard never takes four words") << QStringLiteral("not very very very cheap but good")
                                                         << QStringList{QStringLiteral("not _ but")} << QStringList();
        QTest::newRow("hyphens and apostrophes stay inside a word")
            << QStringLiteral("not well-made o\u2019clock stuff but") << QStringList{QStringLiteral("not _ but")}
            << QStringList{QStringLiteral("0-0:not well-made o\u2019clock stuff but:not _ but")};
        // A leading wildcard takes as many words as it may, so the hit starts at "Such" and not at
        // "rich".
        QTest::newRow("wildcard first") << QStringLiteral("Such a rich tapestry.")
                                        << QStringList{QStringLiteral("_ tapestry")}
                                        << QStringList{QStringLiteral("0-0:Such a rich tapestry:_ tapestry")};
        QTest::newRow("leading word found case-insensitively")
            << QStringLiteral("STRASSE und Stra\u00DFe") << QStringList{QStringLiteral("stra\u00DFe")}
            << QStringList{QStringLiteral("0-12:Stra\u00DFe:stra\u00DFe")};
        // With no tokens there is nothing to look for; the scan must not report empty matches
        // throughout the text.
        QTest::newRow("a pattern of spaces never matches")
            << QStringLiteral("Anything at all.") << QStringList{QStringLiteral("   ")} << QStringList();
        // Outer spaces are dropped for matching, so the comma after "summary" stays out of the
        // matched text. The hit still carries the pattern exactly as the lexicon has it, spaces
        // included.
        QTest::newRow("runs of spaces in a pattern are one separator")
            << QStringLiteral("in summary, yes") << QStringList{QStringLiteral("  in   summary ")}
            << QStringList{QStringLiteral("0-0:in summary:  in   summary ")};
    }

    void matchesPatterns()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, hits);
        QCOMPARE(scanned(text, patterns), hits);
    }

    void resolvesOverlaps_data()
    {
        // The words of the fixed text start at 0, 4, 10, 16 and 20. In the first row "brown fox
        // jumps" at 10 is both longer and listed first, yet it loses to the overlapping "quick
        // brown" at 4, because the start is compared before anything else.
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QStringList>("hits");
        // Text: "the quick brown fox jumps"
        QTest::newRow("earlier start wins")
            << QStringList{QStringLiteral("brown fox jumps"), QStringLiteral("quick brown")}
            << QStringList{QStringLiteral("0-4:quick brown:quick brown")};
        QTest::newRow("longer wins at the same start")
            << QStringList{QStringLiteral("quick brown"), QStringLiteral("quick brown fox")}
            << QStringList{QStringLiteral("0-4:quick brown fox:quick brown fox")};
        QTest::newRow("earlier entry wins an identical range")
            << QStringList{QStringLiteral("quick _"), QStringLiteral("quick brown")}
            << QStringList{QStringLiteral("0-4:quick brown fox jumps:quick _")};
        // "fox" at 16 lies inside "brown fox" at 10 and is dropped, while "the" touches neither.
        // The hits come out by position, not in the order of the entries.
        QTest::newRow("disjoint matches all survive")
            << QStringList{QStringLiteral("fox"), QStringLiteral("the"), QStringLiteral("brown fox")}
            << QStringList{QStringLiteral("0-0:the:the"), QStringLiteral("0-10:brown fox:brown fox")};
    }

    void resolvesOverlaps()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QStringList, hits);
        QCOMPARE(scanned(QStringLiteral("the quick brown fox jumps"), patterns), hits);
    }

    void identicalRangesKeepTheEarlierEntry()
    {
        // Both patterns match the same five letters, so neither start nor length can decide and
        // the order in the lexicon does. The categories differ to show which entry was kept.
        Lexicon lexicon = lexiconOf({QStringLiteral("delve")});
        lexicon.entries.append(entry(QStringLiteral("DELVE"), QStringLiteral("other")));
        const Result result = scan(QStringLiteral("We delve."), lexicon, {});
        QCOMPARE(result.hits.size(), 1);
        QCOMPARE(result.hits.first().entry, lexicon.entries.first());
    }

    void numbersParagraphs()
    {
        const QStringList patterns{QStringLiteral("delve")};
        // The first two newlines end paragraph 0. The third belongs to paragraph 1 and counts
        // towards its offsets, which puts "delve" at 4 instead of 3.
        QCOMPARE(scanned(QStringLiteral("Alpha.\n\n\nWe delve here."), patterns),
                 QStringList{QStringLiteral("1-4:delve:delve")});
        // Blank stretches between paragraphs take no number, so the text after them is still
        // paragraph 1.
        QCOMPARE(scanned(QStringLiteral("Alpha.\n\n   \n\n\n\nWe delve."), patterns),
                 QStringList{QStringLiteral("1-3:delve:delve")});
        // A line holding only a space does not part paragraphs here. The second "delve" is at 8 in
        // paragraph 0: five letters, a newline, a space and a newline come before it.
        QCOMPARE(scanned(QStringLiteral("delve\n \ndelve"), patterns),
                 (QStringList{QStringLiteral("0-0:delve:delve"), QStringLiteral("0-8:delve:delve")}));
        // The offset counts from the start of the hit's own paragraph, not from the start of the
        // text.
        const QString text = QStringLiteral("One.\n\nTwo.\n\nThe start of it: delve, then stop.");
        const Result result = scan(text, lexiconOf(patterns), {});
        QCOMPARE(result.hits.size(), 1);
        QCOMPARE(result.hits.first().id(), QStringLiteral("2-17"));
    }

    void attributesSentences()
    {
        const QString text = QStringLiteral("It rained. We delve \u201Cinto\u201D it \u2014 twice.\n\n"
                                            "Dr.\nSmith will delve.");
        AuthorshipLedger ledger;
        // The ledger sentence is typed in lower case with straight quotes and a hyphen, while the
        // text has a capital, curly quotes and an em dash. They agree only in normalised form, so
        // sentences must go into the ledger through normalize.
        ledger.sentences.insert(AuthorshipLedger::normalize(QStringLiteral("we delve \"into\" it - twice.")));
        const Result result = scan(text, lexiconOf({QStringLiteral("delve")}), ledger);
        QCOMPARE(result.hits.size(), 2);
        QCOMPARE(result.hits.at(0).sentence, QStringLiteral("We delve \u201Cinto\u201D it \u2014 twice."));
        QCOMPARE(result.hits.at(0).authorship, Authorship::scrivet);
        // The rejoined "Dr. Smith will delve." is not in the paragraph as
        // written, so the hit takes the whole paragraph.
        QCOMPARE(result.hits.at(1).sentence, QStringLiteral("Dr.\nSmith will delve."));
        QCOMPARE(result.hits.at(1).authorship, Authorship::writer);

        // With a comma where the dash was, the sentence no longer equals the one in the ledger, so
        // it counts as the writer's own.
        const Result edited =
            scan(QStringLiteral("It rained. We delve into it, twice."), lexiconOf({QStringLiteral("delve")}), ledger);
        QCOMPARE(edited.hits.first().authorship, Authorship::writer);
    }

    // A scan that takes the unchanged paragraphs' hits from the last one
    // finds what a scan from nothing finds, through edits of every kind and
    // a change of the ledger.
    void reusesTheHitsOfUnchangedParagraphs()
    {
        const Lexicon lexicon = lexiconOf({QStringLiteral("delve"), QStringLiteral("tapestry")});
        const QString sentence = QStringLiteral("We delve into it.");
        AuthorshipLedger mentor;
        mentor.sentences.insert(AuthorshipLedger::normalize(sentence));
        // Each step changes one thing from the step before: the ledger gains a sentence, a
        // paragraph is put in front, blank lines are added, two paragraphs swap, the text becomes
        // two equal paragraphs, the ledger is emptied, and the text goes. Reused hits must
        // therefore take new paragraph numbers, and a new authorship when only the ledger has
        // changed.
        const QList<std::pair<QString, AuthorshipLedger>> steps{
            {QStringLiteral("One delve.\n\nA tapestry, a delve.\n\n") + sentence, {}},
            {QStringLiteral("One delve.\n\nA tapestry, a delve.\n\n") + sentence, mentor},
            {QStringLiteral("New first.\n\nOne delve.\n\nA tapestry, a delve.\n\n") + sentence, mentor},
            {QStringLiteral("New first.\n\nOne delve.\n\n\n\nA tapestry, a delve.\n\n") + sentence, mentor},
            {QStringLiteral("New first.\n\nA tapestry, a delve.\n\nOne delve.\n\n") + sentence, mentor},
            {QStringLiteral("A tapestry, a delve.\n\nA tapestry, a delve."), mentor},
            {QStringLiteral("A tapestry, a delve.\n\nA tapestry, a delve."), {}},
            {QString(), {}},
        };
        ParagraphHits known;
        // The scan reads the hits in known and leaves those for the next round in kept. The first
        // round starts with nothing known, and a plain scan of the same text gives the expected
        // result every time.
        for (const auto &[text, ledger] : steps) {
            ParagraphHits kept;
            const Result reused = scan(text, lexicon, ledger, known, kept);
            QCOMPARE(reused, scan(text, lexicon, ledger));
            known = kept;
        }
        // Hits kept for one lexicon are not taken for another.
        ParagraphHits kept;
        const Lexicon other = lexiconOf({QStringLiteral("tapestry")});
        QCOMPARE(scan(steps.first().first, other, {}, known, kept), scan(steps.first().first, other, {}));
    }

    void decodesAndEncodesTheLexicon()
    {
        // The unknown "extra" key must be ignored. The second entry has a null ratio and no
        // ratioBasis, which covers both ways of leaving a value out.
        const QByteArray document(
            "{\"version\":2,\"extra\":true,\"categories\":[{\"id\":\"c\",\"name\":\"C\",\"explain\":\"Why.\"}],"
            "\"entries\":[{\"pattern\":\"a b\",\"category\":\"c\",\"source\":\"s\",\"ratio\":1.5,\"ratioBasis\":\"x\"},"
            "{\"pattern\":\"b\",\"category\":\"c\",\"source\":\"s\",\"ratio\":null}]}");
        const Lexicon lexicon = Lexicon::decode(document);
        QCOMPARE(lexicon.version, 2);
        QCOMPARE(lexicon.categories.size(), 1);
        QCOMPARE(lexicon.entries.at(0).ratio, 1.5);
        QCOMPARE(lexicon.entries.at(0).ratioBasis, QStringLiteral("x"));
        QCOMPARE(lexicon.entries.at(1).ratio, std::nullopt);
        // Encoding need not give back the same bytes, only a document that decodes to an equal
        // lexicon. An unset ratio is left out, not written as null.
        QCOMPARE(Lexicon::decode(lexicon.encode()), lexicon);
        QVERIFY(!lexicon.encode().contains("\"ratio\":null"));
        // Equal entries must hash alike, or hashed containers would treat a copy as a different
        // entry.
        QCOMPARE(qHash(lexicon.entries.at(0)), qHash(Entry(lexicon.entries.at(0))));

        // In turn these lack the version, a category's explain and an entry's source, give the
        // ratio as a string, and have an array at the root. Each must throw instead of yielding a
        // partly filled lexicon.
        for (const char *broken : {
                 "{\"categories\":[],\"entries\":[]}",
                 "{\"version\":1,\"categories\":[{\"id\":\"c\",\"name\":\"C\"}],\"entries\":[]}",
                 "{\"version\":1,\"categories\":[],\"entries\":[{\"pattern\":\"a\",\"category\":\"c\"}]}",
                 "{\"version\":1,\"categories\":[],\"entries\":[{\"pattern\":\"a\",\"category\":\"c\","
                 "\"source\":\"s\",\"ratio\":\"high\"}]}",
                 "[]",
             })
            QVERIFY_THROWS_EXCEPTION(JsonError, Lexicon::decode(QByteArray(broken)));
    }

    void shipsAUsableLexicon()
    {
        // lexicon() returns a pointer that may be null, so it is checked before use.
        const Lexicon *shipped = lexicon();
        QVERIFY(shipped);
        QVERIFY(shipped->entries.size() > 100);
        QSet<QString> categoryIds;
        for (const Category &category : shipped->categories) {
            QVERIFY(!category.name.isEmpty() && !category.explain.isEmpty());
            categoryIds.insert(category.id);
        }
        // A repeated id would collapse in the set and leave it smaller than the list.
        QCOMPARE(categoryIds.size(), shipped->categories.size());
        QSet<QString> patterns;
        for (const Entry &e : shipped->entries) {
            QVERIFY2(categoryIds.contains(e.category), qPrintable(e.pattern));
            QVERIFY2(!e.source.isEmpty(), qPrintable(e.pattern));
            // A ratio needs its basis and a basis its ratio; an entry has both or neither.
            QCOMPARE(e.ratio.has_value(), e.ratioBasis.has_value());
            const QRegularExpression regex(patternExpression(e.pattern));
            QVERIFY2(regex.isValid(), qPrintable(e.pattern));
            // Matching ignores case, so two patterns that differ only in case are duplicates and
            // must be caught as such.
            patterns.insert(e.pattern.toLower());
        }
        QCOMPARE(patterns.size(), shipped->entries.size());

        // The count depends on the shipped entries: adding or removing one that matches in this
        // sentence, or that changes how overlaps resolve, means updating the number.
        const Result result =
            scan(QStringLiteral("In today\u2019s fast-paced world, we delve into a rich tapestry."), *shipped, {});
        QCOMPARE(describe(result).size(), 3);
    }
};

// The tests need no window system, so a core application is enough. The class is declared in a
// .cpp file, so its generated moc code has to be included below it.
QTEST_GUILESS_MAIN(TestAITells)
#include "tst_ai_tells.moc"
