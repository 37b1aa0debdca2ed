/*
 * Checks which projects a library search keeps, and the text folding the comparison rests on.
 * Three projects are built afresh for each row: one with an accented seed text, one with an
 * accented title, and one holding a draft, a trashed draft, a note and an interview turn. The
 * filter rows run a query in either the titles or the full text scope and compare the titles that
 * remain. The folding rows test the internal helper alone, so a failure there points to the
 * matching and not to the choice of fields.
 */
#include "RecordStoreFixture.h"

#include "design/core/LibrarySearch.h"
#include "design/core/LibrarySearch_p.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Draft.h"

#include <QTest>

using namespace scrivet;

class LibrarySearchTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::RecordStore> m_store;
    // The projects belong to the store's context, so these pointers hold only until init()
    // replaces the store.
    Project *m_plain = nullptr;
    Project *m_resume = nullptr;
    Project *m_rich = nullptr;

    // Keeps the order of the list, so comparing the result also checks that filtering leaves the
    // projects in the order they were passed.
    QStringList titles(const QList<Project *> &projects)
    {
        QStringList result;
        for (const Project *p : projects)
            result += p->title();
        return result;
    }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<test::RecordStore>();
        m_plain = m_store->newProject(QStringLiteral("Plain"));
        // The accented word is in the seed text and not in the title, which lets a row tell
        // whether the titles scope reads seed texts.
        m_plain->seedText.set(QStringLiteral("a seed about été"));
        m_resume = m_store->newProject(QStringLiteral("Résumé notes"));
        m_rich = m_store->newProject(QStringLiteral("Rich"));
        auto &context = m_store->context();
        auto *live = context.insert(std::make_unique<Draft>(
            DraftKind::fullDraft, QStringLiteral("the lighthouse keeper"), 1, m_store->clock()));
        live->project.set(m_rich);
        auto *trashed = context.insert(
            std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("a hidden harbour"), 2, m_store->clock()));
        trashed->project.set(m_rich);
        // With this set, the word "harbour" exists only in a trashed draft and must not be found.
        trashed->deletedAt.set(m_store->clock().now());
        WorkingNote::Material material;
        material.text = QStringLiteral("an unpinned orchard");
        context.insert(std::make_unique<WorkingNote>(material, m_store->clock()))->project.set(m_rich);
        context
            .insert(std::make_unique<InterviewTurn>(InterviewSpeaker::writer, QStringLiteral("my grandmother's kiln"),
                                                    0, std::nullopt, m_store->clock()))
            ->project.set(m_rich);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<LibrarySearchScope>("scope");
        QTest::addColumn<QStringList>("kept");

        const QStringList all{QStringLiteral("Plain"), QStringLiteral("Résumé notes"), QStringLiteral("Rich")};
        // A query that is empty once trimmed filters nothing out, in either scope.
        QTest::newRow("spaces only, titles") << "   " << LibrarySearchScope::titles << all;
        QTest::newRow("spaces only, full") << " \n" << LibrarySearchScope::fullText << all;
        QTest::newRow("trimmed word") << "  rich " << LibrarySearchScope::titles << QStringList{"Rich"};
        QTest::newRow("upper case, no accents")
            << "RESUME" << LibrarySearchScope::titles << QStringList{"Résumé notes"};
        // No title contains this word. The project is kept because the titles scope also looks in
        // the seed text, "a seed about été".
        QTest::newRow("accent in the query") << "Éte" << LibrarySearchScope::titles << QStringList{"Plain"};
        QTest::newRow("body under titles") << "lighthouse" << LibrarySearchScope::titles << QStringList{};
        QTest::newRow("body under full text") << "LIGHTHOUSE" << LibrarySearchScope::fullText << QStringList{"Rich"};
        QTest::newRow("trashed body") << "harbour" << LibrarySearchScope::fullText << QStringList{};
        QTest::newRow("unpinned note") << "orchard" << LibrarySearchScope::fullText << QStringList{"Rich"};
        QTest::newRow("interview turn") << "kiln" << LibrarySearchScope::fullText << QStringList{"Rich"};
        // The title "Rich" and the draft "the lighthouse keeper" would contain "Richthe" if fields
        // were joined without a separator before searching.
        QTest::newRow("never across fields") << "Richthe" << LibrarySearchScope::fullText << QStringList{};
    }

    void filter()
    {
        QFETCH(QString, query);
        QFETCH(LibrarySearchScope, scope);
        QFETCH(QStringList, kept);
        QCOMPARE(titles(LibrarySearch::filter({m_plain, m_resume, m_rich}, query, scope)), kept);
    }

    void emptyListGivesEmpty()
    {
        QVERIFY(LibrarySearch::filter({}, QStringLiteral("a"), LibrarySearchScope::fullText).isEmpty());
    }

    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("accent in text") << "Résumé"
                                        << "resume" << true;
        QTest::newRow("accent in query") << "ete"
                                         << "Éte" << true;
        QTest::newRow("upper text") << "RESUMED"
                                    << "resume" << true;
        // The text writes its first letter as "e" followed by a combining accent, and the query
        // uses single accented capitals. Both must fold to the same letters.
        QTest::newRow("decomposed accent") << "e\u0301te"
                                           << "ÉTÉ" << true;
        QTest::newRow("absent") << "Résumé"
                                << "resumes" << false;
    }

    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, found);
        // Both sides are folded before the search. Folding only one would fail the rows where the
        // accent or the capital is on the other side.
        QCOMPARE(detail::folded(text).contains(detail::folded(query)), found);
    }
};

QTEST_MAIN(LibrarySearchTest)
#include "tst_library_search.moc"
