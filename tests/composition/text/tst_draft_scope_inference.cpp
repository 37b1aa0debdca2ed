/*
 * Checks how a part of a draft is worked out from a text selection or from what recent turns of a
 * conversation mention. The lower steps are tested alone: splitting a draft into sections or
 * word-count runs, reading paragraph numbers, picking out capitalised words and matching headings.
 * The slots for turns, inference and passages then test the order in which these clues count: a
 * selection first, then numbers, then heading words, and the whole piece if nothing fits. Most of
 * those rows share one sample paper whose paragraph positions and word counts the expected values
 * rely on. Paragraph numbers start at 1, except for the index that textRange passes in.
 */
#include "composition/text/DraftScopeInference.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::DraftScopeInference;

namespace {

// n words of filler.
QString words(int n, const QString &word = QStringLiteral("word"))
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list.append(word);
    return list.join(u' ');
}

// Opening (¶1), "1. Introduction" (¶2–¶3), "2. Methods" (¶4–¶8),
// "2.1. Data Analysis" (¶9–¶10), "3. Analysis" (¶11–¶12).
QStringList paper()
{
    // Paragraph lengths are chosen so that a wrong range tends to show up as a wrong word total.
    // Adding, removing or resizing an entry shifts the numbers, ids and totals expected in the
    // slots below.
    return {
        words(5),
        QStringLiteral("# 1. Introduction"),
        words(10),
        QStringLiteral("# 2. Methods and Data Collection"),
        words(3),
        words(4),
        words(5),
        words(6),
        QStringLiteral("## 2.1 Data Analysis"),
        words(7),
        QStringLiteral("# 3. Analysis"),
        words(8),
    };
}

// It has no headings, so no sections can be found in it and numbers have to stand on their own.
QStringList plainDraft(int count)
{
    QStringList paragraphs;
    for (int i = 0; i < count; ++i)
        paragraphs.append(words(10));
    return paragraphs;
}

} // namespace

class tst_draft_scope_inference : public QObject {
    Q_OBJECT

private slots:
    void rangeLabel_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("label");
        QTest::newRow("one") << 3 << 3 << QStringLiteral("\u00b63");
        QTest::newRow("range") << 3 << 5 << QStringLiteral("\u00b63\u2013\u00b65");
        // Paragraph numbers are plain labels and get no thousands separator, unlike the word
        // counts in the summaries.
        QTest::newRow("no grouping") << 1000 << 1200 << QStringLiteral("\u00b61000\u2013\u00b61200");
    }
    void rangeLabel()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, label);
        QCOMPARE(paragraphRangeLabel({first, last}), label);
    }

    void summary_data()
    {
        QTest::addColumn<DraftScope>("scope");
        QTest::addColumn<QString>("summary");
        QTest::newRow("whole") << DraftScope::wholePiece(1204) << QStringLiteral("the whole piece (1,204 words)");
        QTest::newRow("titled span") << DraftScope::span(QStringLiteral("2.1. Methods"), {4, 9}, 812)
                                     << QStringLiteral("2.1. Methods (\u00b64\u2013\u00b69, 812 words)");
        // An empty title is treated like a missing one: the range stands alone instead of
        // following an empty name in brackets.
        QTest::newRow("empty title") << DraftScope::span(QString(), {3, 3}, 1) << QStringLiteral("\u00b63 (1 word)");
        QTest::newRow("bare span") << DraftScope::span(std::nullopt, {2, 4}, 0)
                                   << QStringLiteral("\u00b62\u2013\u00b64 (0 words)");
        QTest::newRow("passage one word")
            << DraftScope::passage(QStringLiteral("Hello"), 2, 1)
            << QStringLiteral("the highlighted passage in \u00b62 (\u201cHello\u201d, 1 word)");
        // The quote is flattened to single spaces and cut after eight words, with an ellipsis to
        // show it. The count is the number passed in, so it still says 10.
        QTest::newRow("passage long, no paragraph")
            << DraftScope::passage(QStringLiteral("one  two\nthree four five six seven eight nine ten"), std::nullopt,
                                   10)
            << QStringLiteral(
                   "the highlighted passage (\u201cone two three four five six seven eight \u2026\u201d, 10 words)");
    }
    void summary()
    {
        QFETCH(DraftScope, scope);
        QFETCH(QString, summary);
        // The locale is fixed so that "1,204" doesn't depend on the settings of the machine
        // running the test.
        QCOMPARE(scope.summary(QLocale(QLocale::English, QLocale::UnitedStates)), summary);
    }

    void sectionsOfDraft()
    {
        const QList<Section> found = sections(paper());
        QCOMPARE(found.size(), 5);
        // Text before the first heading forms its own section, with no key and an empty match
        // title, so that neither a section number nor heading words can point to it.
        QCOMPARE(found[0], (Section{QStringLiteral("Opening"), {1, 1}, 5, {}, std::nullopt, true}));
        QCOMPARE(found[1].title, QStringLiteral("1. Introduction"));
        QCOMPARE(found[1].paragraphs, (ParagraphRange{2, 3}));
        // The match title is the heading in lower case without its number. The number is kept
        // apart as the key, without the final dot.
        QCOMPARE(found[1].matchTitle, QStringLiteral("introduction"));
        QCOMPARE(found[1].key, QStringLiteral("1"));
        QCOMPARE(found[2].title, QStringLiteral("2. Methods and Data Collection"));
        // A section holds its subsections.
        QCOMPARE(found[2].paragraphs, (ParagraphRange{4, 10}));
        // The 2.1 heading and its text are counted here and again in their own section, so the
        // section totals add up to more than the draft.
        QCOMPARE(found[2].words, wordCount(paper(), ParagraphRange{4, 10}));
        QCOMPARE(wordCount(paper(), ParagraphRange{5, 8}), qsizetype(3 + 4 + 5 + 6));
        // A range running past the end is cut to the draft: only ¶12 exists, and it has 8 words.
        QCOMPARE(wordCount(paper(), ParagraphRange{12, 40}), qsizetype(8));
        QCOMPARE(found[3].key, QStringLiteral("2.1"));
        QCOMPARE(found[3].paragraphs, (ParagraphRange{9, 10}));
        // The id is the number of the section's first paragraph, here the heading at ¶11. The
        // inference rows name their candidates by it.
        QCOMPARE(found[4].id(), 11);

        QVERIFY(sections({}).isEmpty());
        // Without any heading the result is empty. The draft isn't returned as one long opening.
        QVERIFY(sections(plainDraft(4)).isEmpty());
    }

    void chunks_data()
    {
        QTest::addColumn<QList<int>>("paragraphWords");
        QTest::addColumn<QList<int>>("runEnds");
        QTest::addColumn<QList<int>>("runWords");
        QTest::newRow("empty") << QList<int>{} << QList<int>{} << QList<int>{};
        // A run closes once it reaches the target, and what is left over forms a shorter last run:
        // 300 + 300 closes, then 300 + 100 remains.
        QTest::newRow("short last run") << QList<int>{300, 300, 300, 100} << QList<int>{2, 4} << QList<int>{600, 400};
        // Paragraphs are never split. The run still has only 100 words when the long one arrives,
        // so it takes all 900 and closes at 1000.
        QTest::newRow("long paragraph closes") << QList<int>{100, 900, 50} << QList<int>{2, 3} << QList<int>{1000, 50};
        QTest::newRow("exact") << QList<int>{600} << QList<int>{1} << QList<int>{600};
    }
    void chunks()
    {
        QFETCH(QList<int>, paragraphWords);
        QFETCH(QList<int>, runEnds);
        QFETCH(QList<int>, runWords);
        QStringList paragraphs;
        for (int n : paragraphWords)
            paragraphs.append(words(n));
        const QList<Section> runs = chunkSections(paragraphs, defaultChunkWords);
        // The sizes have to agree before the loop, which indexes the expected lists by run. A
        // failed comparison leaves the slot at once.
        QCOMPARE(runs.size(), runEnds.size());
        // Starting each run one past the end of the last proves that the runs leave no gap and
        // don't overlap.
        int start = 1;
        for (int i = 0; i < runs.size(); ++i) {
            QCOMPARE(runs[i].paragraphs, (ParagraphRange{start, runEnds[i]}));
            QCOMPARE(runs[i].words, qsizetype(runWords[i]));
            QCOMPARE(runs[i].title, QStringLiteral("Paragraphs ") + paragraphRangeLabel(runs[i].paragraphs));
            QVERIFY(!runs[i].key && runs[i].matchTitle.isEmpty() && !runs[i].isOpening);
            start = runEnds[i] + 1;
        }
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("numbers");
        QTest::newRow("pilcrow range") << QStringLiteral("redo \u00b64\u2013\u00b66") << QList<int>{4, 5, 6};
        // The sign may be missing from the end of a range. Here "to" joins 2 and 3, while the
        // separate ¶9 is added on its own.
        QTest::newRow("pilcrow to") << QStringLiteral("\u00b62 to 3 and \u00b69") << QList<int>{2, 3, 9};
        // After the word "paragraphs", "and" between two numbers is read as a range, so 3 is
        // included although it isn't named.
        QTest::newRow("words and") << QStringLiteral("paragraphs 2 and 4") << QList<int>{2, 3, 4};
        // A range that runs backwards isn't turned round; only its first number is kept.
        QTest::newRow("reversed") << QStringLiteral("paragraphs 4 to 2") << QList<int>{4};
        QTest::newRow("pilcrow reversed") << QStringLiteral("\u00b65\u2013\u00b63") << QList<int>{5};
        QTest::newRow("too wide") << QStringLiteral("\u00b61\u2013\u00b6300") << QList<int>{1};
        QTest::newRow("out of draft") << QStringLiteral("\u00b60 or \u00b612") << QList<int>{};
        // The digits are too many for an int. That mention is passed over without ending the
        // search, and the later one is still read, capital letter included.
        QTest::newRow("overflow skipped") << QStringLiteral("\u00b699999999999999 and Paragraph 7") << QList<int>{7};
        // Numbers marked with the sign come first in the result, then those after the word, so the
        // list doesn't follow the order of the text.
        QTest::newRow("pilcrows before words") << QStringLiteral("paragraph 1, then \u00b62") << QList<int>{2, 1};
        QTest::newRow("repeats kept") << QStringLiteral("\u00b63 \u00b63") << QList<int>{3, 3};
        // Only the digits 0 to 9 count; an Arabic-Indic digit after the sign is ignored.
        QTest::newRow("non-ascii digits") << QStringLiteral("\u00b6\u0663") << QList<int>{};
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, numbers);
        // The 10 is the size of the draft, which is why ¶0 and ¶12 give nothing above.
        QCOMPARE(paragraphNumbers(text, 10), numbers);
    }

    void capitalized_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        QTest::newRow("inside sentence") << QStringLiteral("the Methods part is thin") << QStringList{"methods"};
        // A capital at the start of a sentence says nothing about a heading. A colon starts a new
        // one here just as a full stop does, so "Results" is left out too.
        QTest::newRow("sentence start") << QStringLiteral("Methods are thin. Data: Results") << QStringList{};
        QTest::newRow("stripped") << QStringLiteral("see (Methods), \"Results\".") << QStringList{"methods", "results"};
        // A three-letter word is too short to be a useful hint, even with a capital inside the
        // sentence.
        QTest::newRow("short") << QStringLiteral("see the Map") << QStringList{};
    }
    void capitalized()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QCOMPARE(capitalizedTerms(text), terms);
    }

    void fromTurns_data()
    {
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<QStringList>("turns");
        QTest::addColumn<std::optional<DraftScope>>("scope");
        const QStringList withSections = paper();
        const QList<Section> s = sections(withSections);
        // Qt Test checks the type of a streamed value against its column, so this has to return
        // the optional itself and not a plain DraftScope.
        const auto spanOf = [](const Section &section) {
            return std::optional<DraftScope>(DraftScope::span(section.title, section.paragraphs, section.words));
        };
        // A single number widens to the section around it: ¶5 gives all of ¶4 to ¶10.
        QTest::newRow("paragraph inside section")
            << withSections << QStringList{QStringLiteral("redo \u00b65")} << spanOf(s[2]);
        QTest::newRow("bare paragraph") << plainDraft(10) << QStringList{QStringLiteral("redo \u00b63")}
                                        << std::optional(DraftScope::span(std::nullopt, {3, 3}, 10));
        // ¶1 belongs to the opening and ¶2 to the introduction, so no one section holds both and
        // the range stays untitled. The heading counts as 2 words, without its # mark.
        QTest::newRow("range across sections") << withSections << QStringList{QStringLiteral("\u00b61 to 2")}
                                               << std::optional(DraftScope::span(std::nullopt, {1, 2}, 5 + 2));
        QTest::newRow("numbers over heading words")
            << withSections << QStringList{QStringLiteral("\u00b63 and the data analysis")} << spanOf(s[1]);
        // ¶40 lies outside the 12 paragraphs and is treated as if no number had been given, which
        // lets the heading words decide.
        QTest::newRow("out of range then heading")
            << withSections << QStringList{QStringLiteral("\u00b640 in the data analysis")} << spanOf(s[3]);
        QTest::newRow("section number") << withSections << QStringList{QStringLiteral("look at section 2.1 again")}
                                        << spanOf(s[3]);
        // No section has the key 7.4, so the search goes on to the heading words in the same turn.
        QTest::newRow("unknown number falls to words")
            << withSections << QStringList{QStringLiteral("section 7.4, the introduction")} << spanOf(s[1]);
        QTest::newRow("newest first") << withSections
                                      << QStringList{QStringLiteral("\u00b62"), QStringLiteral("the introduction")}
                                      << spanOf(s[1]);
        // The oldest turn comes first in the list. Six turns without any clue follow ¶5, which
        // puts it seventh from the end and out of reach.
        QStringList seven{QStringLiteral("\u00b65")};
        for (int i = 0; i < 6; ++i)
            seven.append(QStringLiteral("nothing here"));
        QTest::newRow("seventh turn ignored") << withSections << seven << std::optional<DraftScope>();
        QTest::newRow("no paragraphs") << QStringList{} << QStringList{QStringLiteral("\u00b61")}
                                       << std::optional<DraftScope>();
    }
    void fromTurns()
    {
        QFETCH(QStringList, paragraphs);
        QFETCH(QStringList, turns);
        QFETCH(std::optional<DraftScope>, scope);
        QCOMPARE(scopeFromTurns(turns, paragraphs), scope);
    }

    void inference_data()
    {
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<QStringList>("turns");
        QTest::addColumn<DraftScope>("scope");
        QTest::addColumn<bool>("isGuess");
        QTest::addColumn<QList<int>>("candidateIds");
        const QList<Section> s = sections(paper());
        const auto spanOf = [](const Section &section) {
            return DraftScope::span(section.title, section.paragraphs, section.words);
        };
        const qsizetype total = wordCount(paper());
        QTest::newRow("nothing named") << std::optional<QString>() << QStringList{} << DraftScope::wholePiece(total)
                                       << false << QList<int>{};
        // A selection of nothing but white space counts as no selection.
        QTest::newRow("blank selection") << std::optional<QString>(QStringLiteral(" \n ")) << QStringList{}
                                         << DraftScope::wholePiece(total) << false << QList<int>{};
        // The selection outranks the heading named in the turn. It is trimmed before use, and
        // since the filler occurs in many paragraphs, the first one that holds it, ¶1, is
        // reported.
        QTest::newRow("selection") << std::optional<QString>(QStringLiteral("  word word\n"))
                                   << QStringList{QStringLiteral("the Analysis")}
                                   << DraftScope::passage(QStringLiteral("word word"), 1, 2) << false << QList<int>{};
        QTest::newRow("selection in no paragraph")
            << std::optional<QString>(QStringLiteral("elsewhere entirely")) << QStringList{}
            << DraftScope::passage(QStringLiteral("elsewhere entirely"), std::nullopt, 2) << false << QList<int>{};
        QTest::newRow("single heading") << std::optional<QString>() << QStringList{QStringLiteral("the introduction")}
                                        << spanOf(s[1]) << false << QList<int>{};
        // Both "data analysis" (¶9) and "analysis" (¶11) occur in the text. The longer title is
        // the closer match and comes first, but with two candidates the result is marked as a
        // guess.
        QTest::newRow("two headings, longest first")
            << std::optional<QString>() << QStringList{QStringLiteral("the data analysis is thin")} << spanOf(s[3])
            << true << QList<int>{9, 11};
        // The full title "methods and data collection" isn't in the text; one capitalised word
        // points to it. That is weaker evidence, so even a single candidate is a guess.
        QTest::newRow("capitalised word guess")
            << std::optional<QString>() << QStringList{QStringLiteral("the Methods part is thin")} << spanOf(s[2])
            << true << QList<int>{4};
        QTest::newRow("sentence-start capital")
            << std::optional<QString>() << QStringList{QStringLiteral("Methods are thin.")}
            << DraftScope::wholePiece(total) << false << QList<int>{};
        // A number settles the scope outright, so the heading words that would make it a guess are
        // not used and no candidates are listed.
        QTest::newRow("numbers win") << std::optional<QString>()
                                     << QStringList{QStringLiteral("\u00b65 and the data analysis")} << spanOf(s[2])
                                     << false << QList<int>{};
    }
    void inference()
    {
        QFETCH(std::optional<QString>, selection);
        QFETCH(QStringList, turns);
        QFETCH(DraftScope, scope);
        QFETCH(bool, isGuess);
        QFETCH(QList<int>, candidateIds);
        const Inference result = infer(selection, turns, paper());
        QList<int> ids;
        for (const Section &candidate : result.candidates)
            ids.append(candidate.id());
        QCOMPARE(ids, candidateIds);
        QCOMPARE(result.isGuess, isGuess);
        // A guess has to take its scope from the first candidate. The ids were compared before
        // this, and guess rows list at least one, so first() has something to return.
        if (!isGuess)
            QCOMPARE(result.scope, scope);
        else
            QCOMPARE(result.scope,
                     DraftScope::span(result.candidates.first().title, result.candidates.first().paragraphs,
                                      result.candidates.first().words));
    }

    void passageParagraph_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<std::optional<int>>("paragraph");
        QTest::newRow("inside") << QStringLiteral("beta gamma") << std::optional<int>(2);
        // The selection fits in no single paragraph, so it gets the number of the one it begins
        // with.
        QTest::newRow("spans a paragraph") << QStringLiteral("Zeta.\n\nAlpha beta gamma.") << std::optional<int>(1);
        // The first 40 characters, up to and including the comma after "on and on", also stand in
        // ¶3. The texts part only after that, so the start is enough to place the selection.
        QTest::newRow("by first 40") << QStringLiteral(
                                            "The long third paragraph goes on and on, then the selection runs past it")
                                     << std::optional<int>(3);
        QTest::newRow("nowhere") << QStringLiteral("not in the draft") << std::optional<int>();
    }
    void passageParagraph()
    {
        QFETCH(QString, selection);
        QFETCH(std::optional<int>, paragraph);
        const QStringList draft{QStringLiteral("Zeta."), QStringLiteral("Alpha beta gamma."),
                                QStringLiteral("The long third paragraph goes on and on, and ends here.")};
        // The turn names ¶1, yet the results are 2, 3 or none in other rows: where a selection is
        // given, the turn isn't used even if the selection can't be placed.
        const DraftScope found = scope(selection, {QStringLiteral("\u00b61")}, draft);
        QCOMPARE(found.kind(), DraftScope::Kind::passage);
        QCOMPARE(found.paragraph(), paragraph);
    }

    void shortHeadingNeverByText()
    {
        const QStringList draft{words(3), QStringLiteral("# Art"), words(3), QStringLiteral("# Method"), words(3)};
        QCOMPARE(sections(draft).size(), 3);
        // A title as short as "Art" would turn up in ordinary sentences, so its words in a turn
        // don't select it. "Method" is long enough.
        QVERIFY(!matchSections(QStringLiteral("the art part"), sections(draft)));
        QVERIFY(matchSections(QStringLiteral("the method part"), sections(draft)));
        // "Analysis" is a stop word for the capitalised-word route only.
        const QStringList analysis{words(3), QStringLiteral("# Analysis of Results"), words(3),
                                   QStringLiteral("# Other"), words(3)};
        QVERIFY(!matchSections(QStringLiteral("the Analysis is thin"), sections(analysis)));
        // Index 1 is the first headed section, since the three words before it form the opening at
        // index 0.
        QCOMPARE(matchSections(QStringLiteral("the Results are thin"), sections(analysis)),
                 (SectionMatch{{sections(analysis).at(1)}, true, true}));
    }

    void textRange_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<std::optional<QString>>("quote");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<TextRange>>("range");
        // Splitting at each pair of newlines gives an empty piece, "First one.", another empty
        // piece, "Second here." and "\nThird". Empty pieces are not counted, so the index runs
        // from 0 to 2. Ranges are a start and a length in this string.
        const QString text = QStringLiteral("\n\nFirst one.\n\n\n\nSecond here.\n\n\nThird");
        QTest::newRow("negative") << -1 << std::optional<QString>() << text << std::optional<TextRange>();
        QTest::newRow("leading blank pair") << 0 << std::optional<QString>() << text << std::optional(TextRange{2, 10});
        // The quote belongs to another paragraph. It isn't searched for there; the whole paragraph
        // asked for is returned instead.
        QTest::newRow("quote absent") << 0 << std::optional<QString>(QStringLiteral("Second")) << text
                                      << std::optional(TextRange{2, 10});
        QTest::newRow("after empty chunk") << 1 << std::optional<QString>() << text << std::optional(TextRange{16, 12});
        // Once trimmed, "here" begins 7 characters into a paragraph that starts at 16, which gives
        // 23 and a length of 4.
        QTest::newRow("quote trimmed") << 1 << std::optional<QString>(QStringLiteral(" here\n")) << text
                                       << std::optional(TextRange{23, 4});
        // Three newlines leave one over after the pair. It stays part of the paragraph, so the
        // range starts at 30 and covers 6 characters, not the 5 of "Third".
        QTest::newRow("chunk starting with newline")
            << 2 << std::optional<QString>() << text << std::optional(TextRange{30, 6});
        QTest::newRow("past the end") << 3 << std::optional<QString>() << text << std::optional<TextRange>();
    }
    void textRange()
    {
        QFETCH(int, index);
        QFETCH(std::optional<QString>, quote);
        QFETCH(QString, text);
        QFETCH(std::optional<TextRange>, range);
        QCOMPARE(paragraphTextRange(index, quote, text), range);
    }
};

QTEST_GUILESS_MAIN(tst_draft_scope_inference)
#include "tst_draft_scope_inference.moc"
