#include "TestRecords.h"
#include "store/FetchPlan_p.h"

#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Books held in memory only: the in-memory half of a fetch needs no file.
struct Library {
    Library()
    {
        const auto add = [&](const char *title, qint64 order, std::optional<double> weight) {
            auto book = std::make_unique<Book>(QString::fromUtf8(title), order);
            book->weight.load(weight);
            books.push_back(std::move(book));
        };
        add("Dune", 3, 1.5);
        add("Anathem", 1, std::nullopt);
        add("Canticle", 2, 0.5);
        add("Babel", 2, 2.0);
    }

    QList<store::Record *> all() const
    {
        QList<store::Record *> records;
        for (const auto &book : books)
            records.append(book.get());
        return records;
    }

    std::vector<std::unique_ptr<Book>> books;
};

QStringList titles(const QList<store::Record *> &records)
{
    QStringList result;
    for (store::Record *r : records)
        result.append(static_cast<Book *>(r)->title());
    return result;
}

} // namespace

class FetchPlanTest : public QObject {
    Q_OBJECT

private slots:
    void filtersAndSortsInMemory_data()
    {
        QTest::addColumn<store::FetchRequest>("request");
        QTest::addColumn<QStringList>("expected");
        using namespace store;
        QTest::newRow("everything, stored order")
            << FetchRequest{} << QStringList{"Dune", "Anathem", "Canticle", "Babel"};
        QTest::newRow("equal text") << FetchRequest{{equals("title", QStringLiteral("Babel"))}, {}, {}}
                                    << QStringList{"Babel"};
        QTest::newRow("not equal number")
            << FetchRequest{{notEquals("orderIndex", 2)}, {}, {}} << QStringList{"Dune", "Anathem"};
        QTest::newRow("less than") << FetchRequest{{lessThan("orderIndex", 3)}, {}, {}}
                                   << QStringList{"Anathem", "Canticle", "Babel"};
        QTest::newRow("at most, at least")
            << FetchRequest{{{"orderIndex", Comparison::lessOrEqual, 2}, {"orderIndex", Comparison::greaterOrEqual, 2}},
                            {},
                            {}}
            << QStringList{"Canticle", "Babel"};
        QTest::newRow("absent never compares")
            << FetchRequest{{greaterThan("weight", 0.0)}, {}, {}} << QStringList{"Dune", "Canticle", "Babel"};
        QTest::newRow("is null") << FetchRequest{{isNull("weight")}, {}, {}} << QStringList{"Anathem"};
        QTest::newRow("is not null, by weight descending")
            << FetchRequest{{isNotNull("weight")}, {descending("weight")}, {}}
            << QStringList{"Babel", "Dune", "Canticle"};
        QTest::newRow("absent sorts first")
            << FetchRequest{{}, {ascending("weight")}, {}} << QStringList{"Anathem", "Canticle", "Dune", "Babel"};
        QTest::newRow("ties keep stored order")
            << FetchRequest{{}, {ascending("orderIndex")}, {}} << QStringList{"Anathem", "Canticle", "Babel", "Dune"};
        QTest::newRow("second key breaks ties") << FetchRequest{{}, {ascending("orderIndex"), ascending("title")}, {}}
                                                << QStringList{"Anathem", "Babel", "Canticle", "Dune"};
        QTest::newRow("limit after sort")
            << FetchRequest{{}, {descending("title")}, 2} << QStringList{"Dune", "Canticle"};
        QTest::newRow("unset to-one is null") << FetchRequest{{isNull("shelf")}, {}, 1} << QStringList{"Dune"};
    }

    void filtersAndSortsInMemory()
    {
        QFETCH(store::FetchRequest, request);
        QFETCH(QStringList, expected);
        const Library library;
        const auto plan = detail::FetchPlan::make(Book::staticEntity(), request);
        QVERIFY(plan);
        QCOMPARE(titles(plan->apply(library.all())), expected);
    }

    void anUnknownKeyMakesNoPlan()
    {
        QVERIFY(!detail::FetchPlan::make(Book::staticEntity(), {{store::equals("noSuchField", 1)}, {}, {}}));
        QVERIFY(!detail::FetchPlan::make(Book::staticEntity(), {{}, {store::ascending("noSuchField")}, {}}));
    }

    void clausesBindEveryValueAndNoName()
    {
        const auto plan = detail::FetchPlan::make(
            Book::staticEntity(),
            {{store::equals("title", QStringLiteral("x'; DROP TABLE Book; --")), store::isNull("weight")}, {}, {}});
        QVERIFY(plan);
        QCOMPARE(plan->clauses(), (QStringList{"\"title\" = ?", "\"weight\" IS NULL"}));
    }
};

QTEST_GUILESS_MAIN(FetchPlanTest)
#include "tst_fetch_plan.moc"
