/*
 * Checks that a page tally updated edit by edit agrees with counting the whole text again. A table
 * of edits is applied to one six-page reference, and each row drives two tallies: one is told
 * where the edit fell, the other gets only the old and new texts. Both must then match a fresh
 * recount and a fresh page suggestion. A last test covers the tally of no text.
 */
#include "brief/core/BriefPageTally.h"
#include "brief/engine/PageSuggestion.h"
#include "core/Text.h"
#include "model/brief/PageSelection.h"

#include <QTest>

using namespace scrivet;

namespace {

// A reference of six pages: front matter, contents, three body pages and a
// bibliography.
QString pageTallyReference()
{
    // Form feeds separate the pages, so five of them make six pages. The table finds its positions
    // by searching for "The survey" and "Bibliography", so those words must stay at the start of
    // their pages.
    return QStringLiteral("A Harbour History\n\nFirst printed in 1921.\f"
                          "Contents\nChapter 1 .... 3\nChapter 2 .... 4\f"
                          "Chapter 1\nThe committee met in the long room above the harbour office, and each report "
                          "was read aloud before it was entered.\f"
                          "The survey of the northern shore took three summers.\n\nNot every finding was "
                          "accepted.\f"
                          "Chapter 2\nLater historians disagreed about how much the harbour master knew, and why "
                          "the tide tables were revised twice.\f"
                          "Bibliography\nAdams, J. Tides. 1950.");
}

// The words of each page counted afresh, by the counting every other part of
// the application uses.
std::vector<qint64> pageTallyRecount(const QString &text)
{
    std::vector<qint64> words;
    for (const QString &page : pages::splitPages(text))
        words.push_back(text::splitIntoWords(page).size());
    return words;
}

} // namespace

// Qt Test runs the private slots as tests and pairs the _data slot with its namesake by name,
// running that one once per row.
class TestBriefPageTally : public QObject {
    Q_OBJECT

private slots:
    // After each edit the kept tally equals a full recount of the new text:
    // page count, words per page and in all, and the page suggestion.
    void keptCountsEqualAFullRecount_data()
    {
        // Row values must have exactly the column's type, hence qsizetype(0) rather than a plain 0
        // below.
        QTest::addColumn<qsizetype>("at");
        QTest::addColumn<qsizetype>("removed");
        QTest::addColumn<QString>("added");
        QTest::addColumn<bool>("leadsChange");
        const QString text = pageTallyReference();
        // First character of page four, so survey - 1 is the form feed that ends page three.
        const qsizetype survey = text.indexOf(QStringLiteral("The survey"));
        const qsizetype feedAfterSurvey = text.indexOf(u'\f', survey);
        const qsizetype bibliography = text.indexOf(QStringLiteral("Bibliography"));
        // This alters the first line of page four, yet the leads revision is expected to stay put.
        QTest::newRow("a word typed inside a page") << survey + 4 << qsizetype(0) << QStringLiteral("long ") << false;
        QTest::newRow("a letter joining two words") << survey + 3 << qsizetype(1) << QString() << false;
        // The new form feed lands directly after an existing one, leaving an empty page between
        // them: six pages become seven.
        QTest::newRow("a form feed splitting a page") << survey << qsizetype(0) << QStringLiteral("\f") << true;
        QTest::newRow("a form feed removed, joining two pages") << feedAfterSurvey << qsizetype(1) << QString() << true;
        QTest::newRow("text typed right before a form feed")
            << feedAfterSurvey << qsizetype(0) << QStringLiteral(" More") << false;
        QTest::newRow("text typed right after a form feed")
            << feedAfterSurvey + 1 << qsizetype(0) << QStringLiteral("Notes\n") << true;
        QTest::newRow("a heading renamed") << bibliography << qsizetype(12) << QStringLiteral("Glossary") << true;
        // Runs from five characters before page four to five before page six, taking out two form
        // feeds and pasting two. The page count stays at six, so only words and leads can reveal
        // the edit.
        QTest::newRow("a paste across three pages")
            << survey - 5 << bibliography - survey << QStringLiteral("new\fpages\fhere") << true;
        QTest::newRow("typed at the very start") << qsizetype(0) << qsizetype(0) << QStringLiteral("Preface\f") << true;
        QTest::newRow("typed at the very end") << text.size() << qsizetype(0) << QStringLiteral(" Baker, L.") << false;
        QTest::newRow("a mark combining with a space")
            << survey + 4 << qsizetype(0) << QStringLiteral("\u0301 ") << false;
        QTest::newRow("a mark combining with a letter")
            << survey + 2 << qsizetype(0) << QStringLiteral("e\u0301") << false;
        QTest::newRow("a ligature and a word of another script")
            << survey << qsizetype(0) << QStringLiteral("\uFB01ne \u0645\u0631\u062D\u0628\u0627 ") << false;
        // Inserted before the form feed, so the mark ends page three rather than starting page
        // four.
        QTest::newRow("a mark after a line break") << survey - 1 << qsizetype(0) << QStringLiteral("\n\u0301") << false;
        QTest::newRow("everything removed") << qsizetype(0) << text.size() << QString() << true;
    }
    void keptCountsEqualAFullRecount()
    {
        QFETCH(qsizetype, at);
        QFETCH(qsizetype, removed);
        QFETCH(QString, added);
        QFETCH(bool, leadsChange);
        const QString before = pageTallyReference();
        QString after = before;
        after.replace(at, removed, added);

        BriefPageTally kept(before);
        BriefPageTally found(before);
        // Read before the edit, as the last check compares against it.
        const quint64 revision = kept.leadsRevision();
        kept.replace(after, at, removed, added.size());
        found.replace(before, after);

        const std::vector<qint64> recount = pageTallyRecount(after);
        std::vector<qint64> all;
        qint64 total = 0;
        // Pages are numbered from 1 while the recount is indexed from 0, hence page - 1.
        for (size_t page = 1; page <= recount.size(); ++page) {
            all.push_back(qint64(page));
            total += recount[page - 1];
        }
        // A failed QCOMPARE returns from the test, so found goes unchecked when kept already
        // differs.
        for (const BriefPageTally *tally : {&kept, &found}) {
            QCOMPARE(tally->pageCount(), qint64(recount.size()));
            QCOMPARE(tally->wordCount(), total);
            for (qint64 page : all)
                QCOMPARE(tally->wordCount({page}), recount[size_t(page - 1)]);
            // The suggestion built from the kept leads alone must equal the one built from the
            // full text.
            const pages::PageSuggestion kinds = pages::pageSuggestion(tally->leads());
            const pages::PageSuggestion fresh = pages::pageSuggestion(after);
            QCOMPARE(kinds.selection, fresh.selection);
            QCOMPARE(kinds.glossaryPages, fresh.glossaryPages);
        }
        // Checks both directions: the revision must move when leads change and must hold still
        // when they don't.
        QCOMPARE(kept.leadsRevision() != revision, leadsChange);
    }

    void emptyTextIsOnePageWithoutWords()
    {
        const BriefPageTally tally;
        QCOMPARE(tally.pageCount(), qint64(1));
        QCOMPARE(tally.wordCount(), qint64(0));
        // Page 2 doesn't exist here; asking for it adds no words.
        QCOMPARE(tally.wordCount({1, 2}), qint64(0));
    }
};

// Supplies main(). The moc include after it is needed because a Q_OBJECT class is defined in this
// .cpp.
QTEST_MAIN(TestBriefPageTally)
#include "tst_brief_page_tally.moc"
