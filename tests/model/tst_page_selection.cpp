/*
 * Checks the parsing of page selections such as "3-5,9", their use on text whose pages are
 * separated by form feeds, and the writing of page lists back into that notation. Each slot runs
 * through the rows of its own _data table. Parsing gives an empty optional for input it cannot
 * use, and formatting is tied back to parsing by reading its own output again.
 */
#include "model/brief/PageSelection.h"

#include <QTest>

using namespace scrivet;
using namespace Qt::StringLiterals;
using Pages = std::optional<std::vector<qint64>>;

class TestPageSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsing_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<qint64>("pageCount");
        QTest::addColumn<Pages>("pages");
        // An empty optional, used for each row whose selection is refused or names no page.
        const Pages every;
        QTest::newRow("en dash, comma, space") << u"3–5, 9"_s << qint64(10) << Pages(std::vector<qint64>{3, 4, 5, 9});
        // The result is sorted and free of repeats: 9, 4, 3-5 and 4 become 3, 4, 5, 9.
        QTest::newRow("other order, repeats") << "9,4,3-5,4" << qint64(10) << Pages(std::vector<qint64>{3, 4, 5, 9});
        QTest::newRow("em dash between spaces") << u"2 — 4"_s << qint64(5) << Pages(std::vector<qint64>{2, 3, 4});
        // Empty items between commas are skipped as long as at least one page remains; the row of
        // commas alone yields nothing.
        QTest::newRow("empty items around a page") << ",,4, ," << qint64(10) << Pages(std::vector<qint64>{4});
        QTest::newRow("leading plus") << "+2" << qint64(5) << Pages(std::vector<qint64>{2});
        QTest::newRow("surrounding line breaks") << "\n 1 \n" << qint64(5) << Pages(std::vector<qint64>{1});
        // Pages count from 1, so a range that starts at 0 is refused as a whole and not cut down
        // to 1-2.
        QTest::newRow("range from zero") << "0-2" << qint64(10) << every;
        QTest::newRow("reversed range") << "5-3" << qint64(10) << every;
        QTest::newRow("open range") << "3-" << qint64(10) << every;
        QTest::newRow("leading dash") << "-3" << qint64(10) << every;
        QTest::newRow("two hyphens") << "1-2-3" << qint64(10) << every;
        QTest::newRow("beyond the last page") << "12" << qint64(10) << every;
        QTest::newRow("a word") << "four" << qint64(10) << every;
        // Twenty digits do not fit into a qint64, and the overflow must be refused, not wrapped
        // round to some valid page.
        QTest::newRow("twenty digits") << "12345678901234567890" << qint64(10) << every;
        QTest::newRow("one bad item spoils all") << "1,2,x" << qint64(10) << every;
        QTest::newRow("blank") << "  \n" << qint64(10) << every;
        QTest::newRow("only commas") << ", ," << qint64(10) << every;
        QTest::newRow("no pages") << "1" << qint64(0) << every;
    }

    void parsing()
    {
        QFETCH(QString, selection);
        QFETCH(qint64, pageCount);
        QFETCH(Pages, pages);
        QCOMPARE(pages::parsePageSelection(selection, pageCount), pages);
    }

    void applying_data()
    {
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one page, selected") << std::optional<QString>(u"1"_s) << "whole"
                                            << "whole";
        // A selection that cannot be used leaves the text whole instead of emptying it.
        QTest::newRow("one page, invalid") << std::optional<QString>(u"2"_s) << "whole"
                                           << "whole";
        // Pages come out in the order of the document whatever the order asked for, joined by a
        // form feed again.
        QTest::newRow("two of three, reordered") << std::optional<QString>(u"3,1"_s) << "a\fb\fc"
                                                 << "a\fc";
        // The empty second page still takes a number, so page 3 is "c".
        QTest::newRow("empty page keeps numbering") << std::optional<QString>(u"3"_s) << "a\f\fc"
                                                    << "c";
        QTest::newRow("no selection") << std::optional<QString>() << "a\fb"
                                      << "a\fb";
    }

    void applying()
    {
        QFETCH(std::optional<QString>, selection);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(pages::applyPageSelection(selection, text), expected);
    }

    void formatting_data()
    {
        QTest::addColumn<std::vector<qint64>>("pages");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << std::vector<qint64>{} << "";
        QTest::newRow("one") << std::vector<qint64>{4} << "4";
        // Two neighbouring pages already form a range, so 1 and 2 become "1-2", while 9 stands
        // alone.
        QTest::newRow("runs") << std::vector<qint64>{1, 2, 4, 5, 6, 9} << "1-2,4-6,9";
        QTest::newRow("unsorted with repeats") << std::vector<qint64>{7, 1, 2, 3, 3} << "1-3,7";
    }

    void formatting()
    {
        QFETCH(std::vector<qint64>, pages);
        QFETCH(QString, text);
        // The local variable pages does not get in the way: a name before :: is looked up among
        // namespaces and types only.
        QCOMPARE(pages::formatPageSelection(pages), text);
        // An empty list is written as empty text, which the parser answers with no pages, so it is
        // left out. The limit of 100 lies above each page in the table.
        if (!pages.empty())
            QVERIFY(pages::parsePageSelection(text, 100).has_value());
    }
};

QTEST_GUILESS_MAIN(TestPageSelection)
#include "tst_page_selection.moc"
