/*
 * Pins down how a reference text is cut into pages, how each page gets its kind, and how a
 * selection such as "1-2,4" is read, applied and written back. Most tests come as a pair: the slot
 * ending in _data fills a table, and Qt Test runs its partner once for each row. Page numbers
 * count from 1, and a form feed separates the pages of a joined text. An empty optional means that
 * there is no usable answer, which is not the same as an empty list.
 */
#include "brief/engine/PDFReferenceImporter.h"
#include "brief/engine/PageSuggestion.h"
#include "model/brief/PageSelection.h"

#include <QTest>

using namespace scrivet;

using Kinds = std::vector<ReferencePageKind>;
using Pages = std::vector<qint64>;
using OptionalPages = std::optional<std::vector<qint64>>;
using OptionalKind = std::optional<ReferencePageKind>;
using OptionalText = std::optional<QString>;

namespace {

using K = ReferencePageKind;

// Neither line looks like a heading, so a page with this text takes its kind from its place in the
// document and from the pages before it.
const QString bodyText = QStringLiteral("The argument goes on at length.\nAnd further still.");

// The twelve pages: title, contents, preface, six body pages, two notes
// pages and an index.
QStringList twelvePages()
{
    // Pages 4 to 9 are the body, which is where the "4-9" expected in suggestions_data comes from.
    // Page 11 has no heading of its own and counts as notes only because page 10 opened them.
    // Adding or moving a page changes the expected values in both tables.
    return {QStringLiteral("A Study of Things\nBy Someone"),
            QStringLiteral("Contents\nChapter 1 3"),
            QStringLiteral("Preface\nWhy this book."),
            QStringLiteral("Chapter 1\nThe beginning."),
            bodyText,
            bodyText,
            bodyText,
            bodyText,
            bodyText,
            QStringLiteral("Notes\n1. A source."),
            QStringLiteral("2. Another source."),
            QStringLiteral("Index\nthings, 4")};
}

} // namespace

class TestReferencePages : public QObject {
    Q_OBJECT

private slots:
    void classification_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<Kinds>("kinds");

        QTest::newRow("the twelve-page document")
            << twelvePages() << Kinds{K::frontMatter, K::contents, K::preface, K::body,  K::body,  K::body,
                                      K::body,        K::body,     K::body,    K::notes, K::notes, K::index};
        // "B. Author." runs on from the page before it, while "Chapter 5" ends the bibliography
        // and returns to the body.
        QTest::newRow("after a bibliography: a chapter is body, other pages run on")
            << QStringList{bodyText, bodyText, bodyText, "Bibliography\nA. Author.", "B. Author.", "Chapter 5\nMore."}
            << Kinds{K::body, K::body, K::body, K::bibliography, K::bibliography, K::body};
        // With nine pages the preface reaches as far as page 3; page 4 is body although no heading
        // ends the preface.
        QTest::newRow("a preface runs on only within the front limit")
            << QStringList{"Preface\nOne.", "Two.", "Three.", "Four.", bodyText, bodyText, bodyText, bodyText, bodyText}
            << Kinds{K::preface, K::preface, K::preface, K::body, K::body, K::body, K::body, K::body, K::body};
        // The second page holds only white space. It is reported as blank, yet page 3 still
        // continues the preface from page 1, so the running kind has to survive a blank page.
        QTest::newRow("a blank page does not interrupt a preface")
            << QStringList{"Preface\nOne.", " \n\t\n", "Two.",   bodyText, bodyText,
                           bodyText,        bodyText,  bodyText, bodyText}
            << Kinds{K::preface, K::blank, K::preface, K::body, K::body, K::body, K::body, K::body, K::body};
        QTest::newRow("a glossary in the body runs on")
            << QStringList{bodyText, "Key Terms\nterm. A thing.", "more. Another.", "Part II\nOn."}
            << Kinds{K::body, K::glossary, K::glossary, K::body};
        QTest::newRow("the heading may be the second line")
            << QStringList{"Running head\nWorks Cited\nA."} << Kinds{K::bibliography};
        // A typeset manual opens its chapters with a numbered heading over
        // running text; a contents page that runs on holds numbered lines
        // but no prose. Its indexes are headed by a name ending in "Index".
        const QString prose = QStringLiteral(
            "Tally reads records from its input and counts the fields that the writer asks about, one by one.");
        // Pages 3 and 4 both begin with "1 Introduction", but the first continues the contents and
        // the second opens the body. The last page has no heading and is an index only by running
        // on.
        QTest::newRow("a manual's numbered chapters and named indexes")
            << QStringList{"The Tally Manual",
                           "Table of Contents",
                           "1 Introduction 1\n2 Record structure handling 2",
                           "1 Introduction\n" + prose,
                           "2 Record structure handling\n" + prose,
                           bodyText,
                           bodyText,
                           bodyText,
                           bodyText,
                           bodyText,
                           bodyText,
                           bodyText,
                           "Concept Index\ncounting 3\noverview 1",
                           "Function and Data Index\ntally_open 1",
                           "tally_split 2"}
            << Kinds{K::frontMatter, K::contents, K::contents, K::body, K::body,  K::body,  K::body, K::body,
                     K::body,        K::body,     K::body,     K::body, K::index, K::index, K::index};
        // The heading line alone cannot settle this page: headingKind accepts names such as
        // "Concept Index", so the text below the heading has to be weighed as well.
        QTest::newRow("a heading that only ends in Index over prose is body")
            << QStringList{bodyText, "Consumer Price Index\n" + prose, bodyText} << Kinds{K::body, K::body, K::body};
        QTest::newRow("no pages") << QStringList{} << Kinds{};
    }

    void classification()
    {
        QFETCH(QStringList, pages);
        QTEST(PDFReferenceImporter::pageKinds(pages), "kinds");
    }

    void headingKinds_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<OptionalKind>("kind");
        // A number may follow the heading word, as in "Notes 1", but one in front, as in "1
        // Introduction", gives no kind. Words in front are accepted for "Concept Index" and
        // refused for "Chapter Notes". The last row has 33 letters, over the limit its name gives,
        // while "Function and Data Index" has 20.
        QTest::newRow("Table of Contents") << "Table of Contents" << OptionalKind{K::contents};
        QTest::newRow("Works Cited") << "Works Cited" << OptionalKind{K::bibliography};
        QTest::newRow("Key Terms") << "Key Terms" << OptionalKind{K::glossary};
        QTest::newRow("Notes 1") << "Notes 1" << OptionalKind{K::notes};
        QTest::newRow("1 Introduction") << "1 Introduction" << OptionalKind{};
        QTest::newRow("Chapter Notes") << "Chapter Notes" << OptionalKind{};
        QTest::newRow("Concept Index") << "Concept Index" << OptionalKind{K::index};
        QTest::newRow("Function and Data Index") << "Function and Data Index" << OptionalKind{K::index};
        QTest::newRow("Indexing") << "Indexing" << OptionalKind{};
        QTest::newRow("more than 24 letters") << "Acknowledgements and further reading" << OptionalKind{};
    }

    void headingKinds()
    {
        QFETCH(QString, line);
        QTEST(PDFReferenceImporter::headingKind(line), "kind");
    }

    void bodyMatterOpeners()
    {
        // Leading spaces are ignored and only the start of the line counts. "Participants were
        // asked" is accepted too, so the opening word need not be a heading word standing alone.
        QVERIFY(PDFReferenceImporter::startsBodyMatter(QStringLiteral("  Chapter One")));
        QVERIFY(PDFReferenceImporter::startsBodyMatter(QStringLiteral("Participants were asked")));
        QVERIFY(!PDFReferenceImporter::startsBodyMatter(QStringLiteral("The conclusion")));
    }

    void rawValues()
    {
        // Raw values match by exact case, and an unknown one gives nullopt rather than a default
        // kind.
        QCOMPARE(enumFromRaw<ReferencePageKind>(u"body"), K::body);
        QCOMPARE(enumFromRaw<ReferencePageKind>(u"Body"), std::nullopt);
        QCOMPARE(rawValue(K::frontMatter), QStringLiteral("frontMatter"));
    }

    void parsingSelections_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<qint64>("pageCount");
        QTest::addColumn<OptionalPages>("pages");
        // A blank selection gives no list at all, the same result as one that cannot be read.
        QTest::newRow("blank") << " \t" << qint64(5) << OptionalPages{};
        // The second 3 is already covered by 3-4, so the result holds each page once, in ascending
        // order.
        QTest::newRow("repeats and ranges") << "1, 3-4, 3" << qint64(5) << OptionalPages{{1, 3, 4}};
        QTest::newRow("en dash") << "2\u20134" << qint64(5) << OptionalPages{{2, 3, 4}};
        QTest::newRow("em dash between spaces") << "2 \u2014 4" << qint64(5) << OptionalPages{{2, 3, 4}};
        QTest::newRow("empty items") << "1,,2, ,3" << qint64(5) << OptionalPages{{1, 2, 3}};
        QTest::newRow("plus sign") << "+2" << qint64(5) << OptionalPages{{2}};
        // From here to "twenty digits", one bad item refuses the selection: a page outside 1 to 5,
        // a range that runs backwards or lacks an end, or text that is not a number. Twenty digits
        // do not fit in a qint64, so the conversion itself must be checked.
        QTest::newRow("zero") << "0" << qint64(5) << OptionalPages{};
        QTest::newRow("past the end") << "6" << qint64(5) << OptionalPages{};
        QTest::newRow("reversed") << "4-2" << qint64(5) << OptionalPages{};
        QTest::newRow("open end") << "3-" << qint64(5) << OptionalPages{};
        QTest::newRow("open start") << "-3" << qint64(5) << OptionalPages{};
        QTest::newRow("three parts") << "1-2-3" << qint64(5) << OptionalPages{};
        QTest::newRow("a word") << "five" << qint64(5) << OptionalPages{};
        QTest::newRow("twenty digits") << "99999999999999999999" << qint64(5) << OptionalPages{};
        // The range ends at the largest qint64. A loop that raises the page number once more
        // before it compares would overflow here.
        QTest::newRow("a range to the largest page count")
            << "9223372036854775806-9223372036854775807" << std::numeric_limits<qint64>::max()
            << OptionalPages{{9223372036854775806, 9223372036854775807}};
        QTest::newRow("no pages") << "1" << qint64(0) << OptionalPages{};
    }

    void parsingSelections()
    {
        QFETCH(QString, selection);
        QFETCH(qint64, pageCount);
        QTEST(pages::parsePageSelection(selection, pageCount), "pages");
    }

    void applyingSelections()
    {
        // A text without form feeds comes back whole, even when "2" asks for a page it does not
        // have.
        QCOMPARE(pages::applyPageSelection(QStringLiteral("1"), QStringLiteral("whole")), QStringLiteral("whole"));
        QCOMPARE(pages::applyPageSelection(QStringLiteral("2"), QStringLiteral("whole")), QStringLiteral("whole"));
        // The order of the selection does not matter: "3,1" gives pages 1 and 3 in document order,
        // joined again by a form feed.
        QCOMPARE(pages::applyPageSelection(QStringLiteral("3,1"), QStringLiteral("a\fb\fc")), QStringLiteral("a\fc"));
        QCOMPARE(pages::applyPageSelection(std::nullopt, QStringLiteral("a\fb")), QStringLiteral("a\fb"));
    }

    void formattingSelections()
    {
        QCOMPARE(pages::formatPageSelection({}), QString());
        QCOMPARE(pages::formatPageSelection({4}), QStringLiteral("4"));
        // Neighbouring pages join into a range, even when there are just two of them, and a lone
        // page stays a single number.
        QCOMPARE(pages::formatPageSelection({1, 2, 4, 5, 6, 9}), QStringLiteral("1-2,4-6,9"));
        // The input may be unsorted and hold repeats; 7, 1, 2, 3, 3 is written as one range and
        // one page.
        QCOMPARE(pages::formatPageSelection({7, 1, 2, 3, 3}), QStringLiteral("1-3,7"));
    }

    void suggestions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalText>("selection");
        QTest::addColumn<Pages>("glossary");
        QTest::newRow("the twelve-page document") << twelvePages().join(u'\f') << OptionalText{"4-9"} << Pages{};
        // A selection is suggested only where it would leave something out and still keep some
        // body. One page, all body and no body each give none.
        QTest::newRow("one page") << QStringLiteral("Glossary\nterm. A thing.") << OptionalText{} << Pages{};
        QTest::newRow("all body") << QStringList{bodyText, bodyText, bodyText}.join(u'\f') << OptionalText{} << Pages{};
        QTest::newRow("no body") << QStringLiteral("Contents\fIndex\fx") << OptionalText{} << Pages{};
        // The glossary on page 4 stays in the suggested range 2-4 and is also listed on its own,
        // while the contents and the index fall away.
        QTest::newRow("a glossary at the end")
            << QStringList{"Contents\nOne", "Chapter 1\nText.", bodyText, "Glossary\nterm. A thing.", "Index\nx"}.join(
                   u'\f')
            << OptionalText{"2-4"} << Pages{4};
    }

    void suggestions()
    {
        QFETCH(QString, text);
        const pages::PageSuggestion suggestion = pages::pageSuggestion(text);
        QTEST(suggestion.selection, "selection");
        QTEST(suggestion.glossaryPages, "glossary");
    }
};

// The generated main sets up an application object without a GUI. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestReferencePages)
#include "tst_reference_pages.moc"
