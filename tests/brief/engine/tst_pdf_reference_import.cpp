/*
 * Checks how the text of a PDF becomes clean paragraphs, page kinds and a suggested page range.
 * The early tests call the steps one at a time: spotting page numbers and running heads, dropping
 * them, joining broken lines and building paragraphs. Later ones run the whole analysis on made-up
 * pages, then on a fake document that counts its page reads, and at last on fixture files opened
 * through Poppler. Pages are parted by form feeds throughout, and ranges count pages from 1 while
 * the lists of pages and kinds are indexed from 0.
 */
#include "brief/engine/PDFReferenceImporter.h"

#include "BriefTestSupport.h"

#include <QTest>

using namespace scrivet;

using Kinds = std::vector<ReferencePageKind>;
using OptionalKind = std::optional<ReferencePageKind>;
using PdfImportError = PDFReferenceImporter::ImportError;

namespace {

using K = ReferencePageKind;

// A PDF whose pages are given as text; counts the pages asked for.
class FakePdf final : public PdfDocument {
public:
    FakePdf(std::vector<std::optional<QString>> pages, bool locked = false)
        : m_pages(std::move(pages))
        , m_locked(locked)
    {
    }
    bool isLocked() const override { return m_locked; }
    int pageCount() const override { return int(m_pages.size()); }
    std::optional<QString> pageText(int index) const override
    {
        ++pagesRead;
        return m_pages.at(size_t(index));
    }
    mutable int pagesRead = 0;

private:
    std::vector<std::optional<QString>> m_pages;
    bool m_locked;
};

// The joining rows rely on "well" and "known" being listed here, and on "wellknown" and
// "frobnication" being absent.
const PDFReferenceImporter::WordList words =
    FrequencyCorpus::fromLines({QStringLiteral("international"), QStringLiteral("well"), QStringLiteral("known")});

// A full line of body text, long enough to set the typical length.
const QString full = QStringLiteral("This line of running prose is long enough to fill the measure of a page");

// Gives Kind(-1) when nothing was thrown, so a missing failure shows up as a mismatch. Exceptions
// of other types pass through and fail the test by themselves.
PdfImportError::Kind failureKind(const std::function<void()> &call)
{
    try {
        call();
    } catch (const PdfImportError &error) {
        return error.kind();
    }
    return PdfImportError::Kind(-1);
}

} // namespace

class TestPdfReferenceImport : public QObject {
    Q_OBJECT

private slots:
    void pageNumberLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("isPageNumber");
        QTest::newRow("between dashes") << "- 12 -" << true;
        QTest::newRow("en dashes and bars") << "\u2013 7 | " << true;
        QTest::newRow("roman") << "xii" << true;
        QTest::newRow("roman in capitals") << "XIV" << true;
        QTest::newRow("dashes only") << " -- " << false;
        QTest::newRow("a word") << "Chapter" << false;
        QTest::newRow("a number and a word") << "12 Notes" << false;
    }

    void pageNumberLines()
    {
        QFETCH(QString, line);
        QTEST(PDFReferenceImporter::isPageNumberLine(line), "isPageNumber");
    }

    void runningKeys()
    {
        // The key lets a head match across pages: capitals and spaces go and the page number,
        // arabic or roman, becomes #, so this head with 14 and the same head with 15 share one
        // key.
        QCOMPARE(PDFReferenceImporter::runningLineKey(QStringLiteral("Journal of Studies 14")),
                 QStringLiteral("journalofstudies#"));
        QCOMPARE(PDFReferenceImporter::runningLineKey(QStringLiteral("ii | Journal of Studies")),
                 QStringLiteral("#journalofstudies"));
        // A line with nothing but numbers in it has an empty key, so it has no words to be matched
        // by on other pages.
        QCOMPARE(PDFReferenceImporter::runningLineKey(QStringLiteral("14")), QString());
        QCOMPARE(PDFReferenceImporter::runningLineKey(QStringLiteral("xii \u00b7 3")), QString());
    }

    void edgeLines()
    {
        QCOMPARE(PDFReferenceImporter::edgeLineIndices({"a", "", "b", "c", "", "d", "e"}),
                 (std::vector<qsizetype>{0, 2, 5, 6}));
        QCOMPARE(PDFReferenceImporter::edgeLineIndices({"", "a", "b", "c"}), (std::vector<qsizetype>{1, 2, 3}));
        QCOMPARE(PDFReferenceImporter::edgeLineIndices({"a"}), (std::vector<qsizetype>{0}));
    }

    void runningHeadsAndPageNumbers()
    {
        const QString head = QStringLiteral("Journal of Studies %1");
        QStringList pages;
        QStringList bodies;
        // Page 1 reads "Journal of Studies 1", then a body line, then "- 1 -". The body lines too
        // differ from page to page just in their number, yet they have to come through whole.
        for (int page = 1; page <= 3; ++page) {
            bodies.append(full + QStringLiteral(" on page ") + QString::number(page) + u'.');
            pages.append(head.arg(page) + u'\n' + bodies.last() + QStringLiteral("\n- ") + QString::number(page) +
                         QStringLiteral(" -"));
        }
        QStringList cleaned = PDFReferenceImporter::cleanPages(pages, nullptr);
        QCOMPARE(cleaned, bodies);
        // On two pages only, the same head stays; the page number goes even
        // on a single page.
        cleaned = PDFReferenceImporter::cleanPages(pages.mid(0, 2), nullptr);
        // The head that stays is short and comes before a capital, so it becomes a paragraph of
        // its own, hence the blank line that the input didn't have.
        QCOMPARE(cleaned.at(0), QStringLiteral("Journal of Studies 1\n\n") + bodies.at(0));
        QCOMPARE(PDFReferenceImporter::cleanPages({full + QStringLiteral(".\nxii")}, nullptr),
                 QStringList{full + u'.'});
    }

    // NOTES stands on three pages, as many as make a running head in the test above. The page
    // kinds are worked out from the cleaned text, so cleaning must leave them this heading.
    void aHeadingOnEveryNotesPageStays()
    {
        QStringList pages;
        for (int page = 1; page <= 3; ++page)
            pages.append(QStringLiteral("NOTES\n") + QString::number(page) + QStringLiteral(". A source."));
        const QStringList cleaned = PDFReferenceImporter::cleanPages(pages, nullptr);
        for (const QString &page : cleaned)
            QVERIFY(page.startsWith(QStringLiteral("NOTES\n\n")));
        QCOMPARE(PDFReferenceImporter::pageKinds(cleaned), (Kinds{K::notes, K::notes, K::notes}));
    }

    // Typeset leaders are often spaced with no-break or thin spaces.
    void dotLeadersGo_data()
    {
        QTest::addColumn<QString>("space");
        QTest::newRow("space") << QStringLiteral(" ");
        QTest::newRow("no-break space") << QStringLiteral("\u00A0");
        QTest::newRow("thin space") << QStringLiteral("\u2009");
        QTest::newRow("narrow no-break space") << QStringLiteral("\u202F");
    }

    void dotLeadersGo()
    {
        QFETCH(QString, space);
        // Three lines are entries: spaced leaders, unspaced leaders, and leaders to a roman page
        // number. "3 Results" has no leader and no page, so it stays. The replacement changes each
        // space in the text, those between words included, which is why the expected line is
        // converted as well.
        const QString contents = QStringLiteral("CONTENTS\n1 Introduction . . . . . . . 3\n2 Method.........12\n"
                                                "Appendix . . . . . xiv\n3 Results")
                                     .replace(u' ', space);
        QCOMPARE(PDFReferenceImporter::cleanPages({contents}, nullptr),
                 QStringList{QStringLiteral("CONTENTS\n\n3 Results").replace(u' ', space)});
    }

    void joiningLines_data()
    {
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("withWords");
        QTest::addColumn<QString>("joined");
        // The halves are tried as one word: "international" is listed, so the hyphen was there for
        // the line break and goes.
        QTest::newRow("a hyphenated word in the list") << "an inter-"
                                                       << "national body" << true << "an international body";
        // "wellknown" isn't listed but both halves are, so the hyphen belongs to the word and
        // stays.
        QTest::newRow("both halves in the list") << "a well-"
                                                 << "known fact" << true << "a well-known fact";
        QTest::newRow("a capital after the hyphen") << "the Anglo-"
                                                    << "Saxon era" << true << "the Anglo-Saxon era";
        QTest::newRow("a number after the hyphen") << "in 1990-"
                                                   << "95 it rose" << true << "in 1990-95 it rose";
        QTest::newRow("neither in the list") << "a frobni-"
                                             << "cation" << true << "a frobnication";
        QTest::newRow("without a list the hyphen goes") << "a well-"
                                                        << "known fact" << false << "a wellknown fact";
        QTest::newRow("an em dash joins without a space") << "and then\u2014"
                                                          << "nothing" << true << "and then\u2014nothing";
        QTest::newRow("a plain line end") << "one"
                                          << "two" << true << "one two";
        // In the last three rows the hyphen doesn't directly follow a letter, so it isn't taken
        // for a broken word: it stays, and the lines join with a space. The 1990-95 row differs in
        // having digits on both sides, which join without one.
        QTest::newRow("a double hyphen") << "one--"
                                         << "two" << true << "one-- two";
        QTest::newRow("a spaced hyphen") << "one -"
                                         << "two" << true << "one - two";
        QTest::newRow("a hyphen after a digit") << "item 3-"
                                                << "b" << true << "item 3- b";
    }

    void joiningLines()
    {
        QFETCH(QString, paragraph);
        QFETCH(QString, line);
        QFETCH(bool, withWords);
        QTEST(PDFReferenceImporter::joinLines(paragraph, line, withWords ? &words : nullptr), "joined");
    }

    // The full lines set the typical length against which others count as short. In the last case
    // "Short" still joins the long line above it, but being short itself and followed by a capital
    // it ends the paragraph before "Next".
    void reflowing()
    {
        // Glossary entries: a lowercase term, a full stop and a capital.
        QCOMPARE(
            PDFReferenceImporter::reflow({full, "end of the first entry.", "ways. The methods used.", full}, nullptr),
            full + QStringLiteral(" end of the first entry.\n\nways. The methods used.\n\n") + full);
        // A long line that ends a sentence runs on into the next.
        QCOMPARE(PDFReferenceImporter::reflow({full + u'.', full}, nullptr), full + QStringLiteral(". ") + full);
        // A heading in capitals is a paragraph of its own.
        QCOMPARE(PDFReferenceImporter::reflow({full, "CHAPTER TWO", full}, nullptr),
                 full + QStringLiteral("\n\nCHAPTER TWO\n\n") + full);
        // A lone bullet separates two items and disappears.
        QCOMPARE(PDFReferenceImporter::reflow({full, "\u2022", full}, nullptr), full + QStringLiteral("\n\n") + full);
        // A short line before a capital ends its paragraph; a long one does not.
        QCOMPARE(PDFReferenceImporter::reflow({full, "Short", "Next"}, nullptr),
                 full + QStringLiteral(" Short\n\nNext"));
    }

    void mostlyUppercase()
    {
        QVERIFY(PDFReferenceImporter::isMostlyUppercase(QStringLiteral("CHAPTER TWO")));
        QVERIFY(!PDFReferenceImporter::isMostlyUppercase(QStringLiteral("AB")));
        QVERIFY(!PDFReferenceImporter::isMostlyUppercase(QStringLiteral("Chapter Two")));
        // The letters are capitals throughout, so that alone isn't enough: 13 single letters with
        // 12 spaces between them don't pass.
        QVERIFY(!PDFReferenceImporter::isMostlyUppercase(QStringLiteral("A B C D E F G H I J K L M")));
    }

    void aBlankPageKeepsItsPlace()
    {
        const PDFReferenceImporter::Result result =
            PDFReferenceImporter::analyze({"One.", "Two.", "", "Four.", "Five."}, nullptr);
        // Five pages give four form feeds, and the blank third page leaves two side by side.
        // Dropping it would move "Four." to page 3 and put a selection of later pages off by one.
        QCOMPARE(result.text, QStringLiteral("One.\fTwo.\f\fFour.\fFive."));
        QCOMPARE(result.pageCount, 5);
        QCOMPARE(result.pageKinds.at(2), K::blank);
    }

    void theTwelvePageSuggestion()
    {
        // Each body page says something of its own, or its one line would
        // count as a running line.
        const QString body = QStringLiteral("Argument %1 goes on.");
        // Counted from 1, the chapter opening is page 4 and the last body line page 9. Page 11 has
        // no heading of its own but follows the notes page, and it stays out of the range like the
        // pages around it.
        const PDFReferenceImporter::Result result = PDFReferenceImporter::analyze(
            {"A Study of Things", "Contents", "Preface", "Chapter 1", body.arg("one"), body.arg("two"),
             body.arg("three"), body.arg("four"), body.arg("five"), "Notes", "2. Another source.", "Index"},
            nullptr);
        QCOMPARE(result.suggestedSelection, QStringLiteral("4-9"));
        QVERIFY(result.glossaryPages.empty());
        // Three body pages with nothing around them get no suggestion, and neither do the contents
        // and index pages below, which have no body to suggest.
        QCOMPARE(PDFReferenceImporter::analyze({body.arg("one"), body.arg("two"), body.arg("three")}, nullptr)
                     .suggestedSelection,
                 std::nullopt);
        QCOMPARE(PDFReferenceImporter::analyze({"Contents", "Index"}, nullptr).suggestedSelection, std::nullopt);
    }

    void documentFailures()
    {
        FakePdf locked({QStringLiteral("Text.")}, true);
        QCOMPARE(failureKind([&] { PDFReferenceImporter::importDocument(locked, "a.pdf"); }),
                 PdfImportError::Kind::locked);
        // The page does have text to give, so zero reads prove that the lock is checked before the
        // pages.
        QCOMPARE(locked.pagesRead, 0);
        FakePdf empty({});
        QCOMPARE(failureKind([&] { PDFReferenceImporter::importDocument(empty, "a.pdf"); }),
                 PdfImportError::Kind::noText);
        FakePdf scan({std::nullopt, QString()});
        QCOMPARE(failureKind([&] { PDFReferenceImporter::importDocument(scan, "a.pdf"); }),
                 PdfImportError::Kind::noText);
        // These pages have text until cleaning removes the page numbers, so the check for text has
        // to judge what cleaning leaves.
        FakePdf numbersOnly({QStringLiteral("1"), QStringLiteral("2")});
        QCOMPARE(failureKind([&] { PDFReferenceImporter::importDocument(numbersOnly, "a.pdf"); }),
                 PdfImportError::Kind::noText);
    }

    void limits()
    {
        FakePdf three({QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")});
        PdfImportLimits pages;
        pages.maxPages = 2;
        QCOMPARE(failureKind([&] { PDFReferenceImporter::importDocument(three, "a.pdf", pages); }),
                 PdfImportError::Kind::tooLarge);
        // The page count is compared before reading starts: 3 is over 2, so no page is read.
        QCOMPARE(three.pagesRead, 0);
        PdfImportLimits noTime;
        // Elapsed time can't be below zero, so even 0 ms is over this limit and the test doesn't
        // depend on the machine's speed.
        noTime.maxMilliseconds = -1;
        QCOMPARE(failureKind([&] { PDFReferenceImporter::importDocument(three, "a.pdf", noTime); }),
                 PdfImportError::Kind::tooLarge);
        // Cancelling stops between two pages.
        int asked = 0;
        // The first call answers false (1 > 1) and the second true (2 > 1), so the import stops on
        // its second question. Cancelling throws nothing; it gives a result with no pages,
        // whatever was read before.
        const auto result = PDFReferenceImporter::importDocument(three, "a.pdf", {}, [&asked] { return ++asked > 1; });
        QCOMPARE(result.pageCount, 0);
        QCOMPARE(asked, 2);
    }

    void sentences_data()
    {
        QTest::addColumn<PdfImportError::Kind>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("unreadable") << PdfImportError::Kind::unreadable << "Couldn't read Brief.pdf as a PDF.";
        QTest::newRow("locked") << PdfImportError::Kind::locked
                                << "Brief.pdf is password-protected. Unlock it in a PDF viewer and add it again.";
        QTest::newRow("noText") << PdfImportError::Kind::noText
                                << "Brief.pdf has no text Scrivet can read. It may be a scan; paste the text instead.";
        QTest::newRow("tooLarge") << PdfImportError::Kind::tooLarge << "Brief.pdf is too large to import.";
    }

    void sentences()
    {
        QFETCH(PdfImportError::Kind, kind);
        QTEST(PdfImportError(kind, QStringLiteral("Brief.pdf")).description(), "sentence");
    }

    void realFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<PdfImportError::Kind>("kind");
        QTest::newRow("a password-protected PDF") << "locked.pdf" << PdfImportError::Kind::locked;
        QTest::newRow("a scan without a text layer") << "scanned.pdf" << PdfImportError::Kind::noText;
        QTest::newRow("a web page named .pdf") << "not-really.pdf" << PdfImportError::Kind::unreadable;
        QTest::newRow("a missing file") << "missing.pdf" << PdfImportError::Kind::unreadable;
    }

    void realFiles()
    {
        QFETCH(QString, file);
        // Goes through Poppler, so these rows also cover the step from a path to an open document,
        // which FakePdf leaves out.
        QTEST(failureKind([&] { PDFReferenceImporter::importPDF(briefFixture(file), PopplerDocumentSource()); }),
              "kind");
    }

    void aFileOverTheSizeLimit()
    {
        PdfImportLimits small;
        small.maxBytes = 1000;
        QCOMPARE(failureKind([&] {
                     PDFReferenceImporter::importPDF(briefFixture("texlive-manual.pdf"), PopplerDocumentSource(),
                                                     small);
                 }),
                 PdfImportError::Kind::tooLarge);
    }

    void theWordListIsTheApplicationsOwn()
    {
        const PDFReferenceImporter::WordList *list = PDFReferenceImporter::wordList();
        // joinLines() also takes a null list and then joins without looking words up, so the list
        // is checked here before the pointer is used.
        QVERIFY(list);
        QVERIFY(list->contains(QStringLiteral("international")));
        QCOMPARE(PDFReferenceImporter::joinLines(QStringLiteral("an inter-"), QStringLiteral("national body"), list),
                 QStringLiteral("an international body"));
    }

    // A manual typeset from Texinfo: its numbered chapter openings fall in
    // the first third of its pages, and its two indexes are named ones.
    void aTexinfoManual()
    {
        const auto result =
            PDFReferenceImporter::importPDF(briefFixture("texinfo-manual.pdf"), PopplerDocumentSource());
        QCOMPARE(result.pageCount, 15);
        // Two front pages and one contents page put the first body page at 4, and ten body pages
        // end at 13, which gives the "4-13" below.
        QCOMPARE(result.pageKinds,
                 (Kinds{K::frontMatter, K::frontMatter, K::contents, K::body, K::body, K::body, K::body, K::body,
                        K::body, K::body, K::body, K::body, K::body, K::index, K::index}));
        QCOMPARE(result.suggestedSelection, QStringLiteral("4-13"));
        // Split at form feeds, page n sits at index n - 1, so at(3) is page 4, the first chapter's
        // opening.
        const QStringList pages = result.text.split(u'\f');
        QVERIFY2(pages.at(3).startsWith(QStringLiteral("1 Introduction\n\nTally reads records")),
                 qPrintable(pages.at(3)));
    }

    void aTypesetManual()
    {
        const auto result =
            PDFReferenceImporter::importPDF(briefFixture("texlive-manual.pdf"), PopplerDocumentSource());
        QCOMPARE(result.pageCount, 15);
        const QStringList pages = result.text.split(u'\f');
        QCOMPARE(pages.size(), 15);
        // Four pages come before the eight of body, so the range runs from 5 to 4 + 8 = 12, and
        // the three index pages stay out.
        QCOMPARE(result.pageKinds,
                 (Kinds{K::frontMatter, K::frontMatter, K::contents, K::contents, K::body, K::body, K::body, K::body,
                        K::body, K::body, K::body, K::body, K::index, K::index, K::index}));
        // The first chapter's opening ("1 Introduction" over its text) is
        // body, though it falls among the first third of the pages.
        QCOMPARE(result.suggestedSelection, QStringLiteral("5-12"));
        QVERIFY(result.glossaryPages.empty());
        // The contents keep their heading and lose their dot-leader entries.
        QVERIFY(pages.at(2).startsWith(QStringLiteral("Table of Contents")));
        // The chapter's title would show up here if its dot-leader entry had slipped through the
        // cleaning.
        QVERIFY(!pages.at(2).contains(QStringLiteral("Introduction")));
        // The page number beside a chapter's running head is gone; the head
        // itself names a chapter on too few pages to count as running, and
        // runs into the sentence that goes on below it.
        QVERIFY(pages.at(5).startsWith(QStringLiteral("Chapter 1: Introduction used different environment")));
        QVERIFY(!pages.at(5).contains(QStringLiteral("Introduction 2")));
        // Paragraphs are whole: no line breaks inside them.
        for (const QString &paragraph : pages.at(7).split(QStringLiteral("\n\n")))
            QVERIFY2(!paragraph.contains(u'\n'), qPrintable(paragraph));
        // The heading line stays apart from the sentence below it, while the broken lines of that
        // sentence are joined with spaces.
        QVERIFY(pages.at(7).startsWith(QStringLiteral("3 Security\n\nNone of the programs in the TEX system require")));
    }
};

QTEST_GUILESS_MAIN(TestPdfReferenceImport)
#include "tst_pdf_reference_import.moc"
