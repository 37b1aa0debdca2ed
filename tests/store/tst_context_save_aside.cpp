#include "PlainSql.h"
#include "TestRecords.h"
#include "ThreadPoolHold.h"
#include "core/Uuid.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Every row of every table of the store's records, each value as SQLite
// quotes it (its type shows: text, integer, real, blob or NULL), in id order.
QStringList storedRows(const QString &path)
{
    PlainSql plain(path);
    QStringList rows;
    for (const QString &table : {QStringLiteral("Shelf"), QStringLiteral("Book"), QStringLiteral("Page"),
                                 QStringLiteral("Bookmark"), QStringLiteral("Label"), QStringLiteral("Shelf_labels")}) {
        QStringList quoted;
        const QStringList columns =
            plain.texts(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        for (const QString &column : columns)
            quoted.append(QStringLiteral("quote(\"%1\")").arg(column));
        const QString select = QStringLiteral("SELECT '%1:' || %2 FROM \"%1\" ORDER BY 1")
                                   .arg(table, quoted.join(QStringLiteral(" || '|' || ")));
        rows += plain.texts(select);
    }
    return rows;
}

// Pending changes of every kind on a store that holds a shelf with two
// books already: an insertion with a long text and children, changes, a link
// and a deletion. Made the same way in two stores, they differ only in ids.
struct AsideChanges {
    QUuid shelfID;
    QUuid oldBookID;
    QUuid goneBookID;
    QUuid newShelfID;
    QUuid newBookID;
    QUuid pageID;
    QUuid labelID;

    void seed(store::Context &context)
    {
        const ShelfWithTwoBooks saved = insertShelfWithTwoBooks(context);
        shelfID = saved.shelfID;
        oldBookID = saved.keptBookID;
        goneBookID = saved.goneBookID;
        QVERIFY(context.save());
    }

    void change(store::Context &context, const QString &text)
    {
        auto *shelf = context.insert(std::make_unique<Shelf>(QStringLiteral("New")));
        shelf->deletedAt.set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), QTimeZone::utc()));
        shelf->notesJSON.set(text.toUtf8());
        auto *book = context.insert(std::make_unique<Book>(QStringLiteral("Long"), 2));
        book->weight.set(0.25);
        book->sourceID.set(shelfID);
        book->shelf.set(shelf);
        auto *page = context.insert(std::make_unique<Page>(text));
        page->book.set(book);
        auto *label = context.insert(std::make_unique<Label>(QStringLiteral("Tide")));
        shelf->labels.insert(label);
        context.object<Book>(oldBookID)->title.set(text);
        context.object<Shelf>(shelfID)->archived.set(true);
        context.remove(context.object<Book>(goneBookID));
        newShelfID = shelf->id();
        newBookID = book->id();
        pageID = page->id();
        labelID = label->id();
    }

    QList<QUuid> ids() const { return {shelfID, oldBookID, goneBookID, newShelfID, newBookID, pageID, labelID}; }

    // `rows` with the ids of `other` written as this one's.
    QStringList asOurs(QStringList rows, const AsideChanges &other) const
    {
        const QList<QUuid> ours = ids();
        const QList<QUuid> theirs = other.ids();
        for (QString &row : rows) {
            for (qsizetype i = 0; i < ours.size(); ++i)
                row.replace(uuidText(theirs.at(i)), uuidText(ours.at(i)));
        }
        return rows;
    }
};

QString longText(qsizetype size)
{
    const QString piece = QStringLiteral("The tide turned at the harbour wall — “again”, she said.\n\t");
    QString text;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

} // namespace

class ContextSaveAsideTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name = QStringLiteral("aside.store")) const { return m_dir.filePath(name); }
    std::unique_ptr<store::Context> open(const QString &name = QStringLiteral("aside.store"),
                                         store::OpenOptions options = {})
    {
        store::StoreError error;
        auto context = store::Context::open(path(name), &error, options);
        if (!context)
            qWarning() << error.detail();
        return context;
    }

private slots:
    void init()
    {
        for (const QString &name : {QStringLiteral("aside.store"), QStringLiteral("now.store")}) {
            QFile::remove(path(name));
            QFile::remove(path(name) + QStringLiteral("-wal"));
            QFile::remove(path(name) + QStringLiteral("-shm"));
        }
    }

    // What a write aside stores is what a save stores, row for row.
    void aWriteAsideStoresWhatASaveStores_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << QStringLiteral("A quiet morning");
        QTest::newRow("several megabytes") << longText(3 * 1024 * 1024);
    }

    void aWriteAsideStoresWhatASaveStores()
    {
        QFETCH(QString, text);
        AsideChanges changes;
        AsideChanges saveChanges;
        {
            auto aside = open();
            auto now = open(QStringLiteral("now.store"));
            QVERIFY(aside && now);
            changes.seed(*aside);
            saveChanges.seed(*now);
            changes.change(*aside, text);
            saveChanges.change(*now, text);
            QSignalSpy saved(aside.get(), &store::Context::didSave);
            aside->saveAside();
            QVERIFY(aside->hasChanges());
            QVERIFY(saved.wait());
            QVERIFY(!aside->isWriting());
            QVERIFY(!aside->hasChanges());
            QVERIFY(!aside->lastSaveError());
            const auto changed = saved.first().first().value<store::ChangeSet>();
            QVERIFY(changed.contains(Page::staticEntity(), changes.pageID));
            QVERIFY(now->save());
        }
        QStringList rows = storedRows(path());
        QStringList saveRows = changes.asOurs(storedRows(path(QStringLiteral("now.store"))), saveChanges);
        rows.sort();
        saveRows.sort();
        QCOMPARE(rows, saveRows);
        QVERIFY(!rows.filter(QStringLiteral("Shelf_labels:")).isEmpty());
        QVERIFY(rows.filter(QStringLiteral("Gone")).isEmpty());

        auto reopened = open();
        QCOMPARE(reopened->object<Page>(changes.pageID)->text(), text);
        QCOMPARE(reopened->object<Book>(changes.oldBookID)->title(), text);
        QCOMPARE(reopened->object<Shelf>(changes.newShelfID)->notesJSON(), std::optional(text.toUtf8()));
    }

    // While the write runs, the store reads as the records in memory are.
    void readsDuringAWriteAsideSeeTheRecordsInMemory()
    {
        AsideChanges changes;
        auto context = open();
        changes.seed(*context);
        changes.change(*context, longText(1024 * 1024));
        context->saveAside();

        const QList<Book *> books = context->fetch<Book>({{}, {store::ascending("orderIndex")}});
        QCOMPARE(books.size(), 2);
        QCOMPARE(books.at(0)->id(), changes.oldBookID);
        QCOMPARE(books.at(1)->id(), changes.newBookID);
        QVERIFY(!context->object<Book>(changes.goneBookID));
        QCOMPARE(context->object<Shelf>(changes.newShelfID)->books().size(), 1);
        QCOMPARE(context->object<Shelf>(changes.newShelfID)->labels().size(), 1);
        QCOMPARE(context->fetch<Shelf>({{store::equals("archived", true)}}).size(), 1);
        context->finishWriting();
        QVERIFY(!context->hasChanges());
    }

    // A change after a write aside is written after it: a later save, a
    // second write aside and the store's close each wait for the write.
    void laterWritesKeepTheirOrder_data()
    {
        QTest::addColumn<int>("then");
        QTest::newRow("save") << 0;
        QTest::newRow("write aside") << 1;
        QTest::newRow("close") << 2;
    }

    void laterWritesKeepTheirOrder()
    {
        QFETCH(int, then);
        AsideChanges changes;
        {
            auto context = open();
            changes.seed(*context);
            changes.change(*context, longText(2 * 1024 * 1024));
            context->saveAside();
            // The record the write holds changes and goes again.
            context->object<Page>(changes.pageID)->text.set(QStringLiteral("Second"));
            context->remove(context->object<Book>(changes.oldBookID));
            if (then == 0) {
                QVERIFY(context->save());
            } else if (then == 1) {
                context->saveAside();
                context->finishWriting();
            } else {
                context->saveAside();
            }
            QVERIFY(!context->lastSaveError());
        }
        PlainSql plain(path());
        QCOMPARE(plain.texts(QStringLiteral("SELECT text FROM Page")), QStringList{QStringLiteral("Second")});
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Book")), 1);
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Book WHERE id = ?"), {uuidText(changes.newBookID)}),
                 1);
    }

    // A write asked for soon while another is under way does not wait for
    // it: it follows once that write is taken in, or a save writes its
    // changes first.
    void aWriteSoonFollowsTheWriteUnderWay_data()
    {
        QTest::addColumn<bool>("saveMeanwhile");
        QTest::newRow("by itself") << false;
        QTest::newRow("a save first") << true;
    }

    void aWriteSoonFollowsTheWriteUnderWay()
    {
        QFETCH(bool, saveMeanwhile);
        AsideChanges changes;
        auto context = open();
        changes.seed(*context);
        changes.change(*context, longText(1024 * 1024));
        QSignalSpy saved(context.get(), &store::Context::didSave);
        {
            ThreadPoolHold hold(writePool());
            context->saveAside();
            context->object<Page>(changes.pageID)->text.set(QStringLiteral("Second"));
            context->saveSoon();
            QVERIFY(context->isWriting());
            QVERIFY(context->hasChanges());
        }
        if (saveMeanwhile)
            QVERIFY(context->save());
        QTRY_COMPARE(saved.size(), 2);
        QVERIFY(!context->hasChanges());
        QVERIFY(!context->isWriting());
        PlainSql plain(path());
        QCOMPARE(plain.texts(QStringLiteral("SELECT text FROM Page")), QStringList{QStringLiteral("Second")});
    }

    // The write does not queue behind the application's background work:
    // with every worker of the work pool busy (measuring a long text, say),
    // it is written and taken in.
    void aWriteAsideDoesNotWaitForABusyWorkPool()
    {
        AsideChanges changes;
        auto context = open();
        changes.seed(*context);
        changes.change(*context, longText(1024 * 1024));
        QSignalSpy saved(context.get(), &store::Context::didSave);
        ThreadPoolHold measuring(workPool());
        context->saveAside();
        QVERIFY(saved.wait());
        QVERIFY(!context->isWriting());
        QVERIFY(!context->hasChanges());
        QCOMPARE(PlainSql(path()).texts(QStringLiteral("SELECT text FROM Page")), QStringList{longText(1024 * 1024)});
    }

    // A write that fails writes nothing and leaves its changes pending,
    // ahead of those made since: the next save writes them all.
    void aFailedWriteAsideIsPendingAgain()
    {
        AsideChanges changes;
        auto context = open(QStringLiteral("aside.store"), store::OpenOptions{0});
        changes.seed(*context);
        const QStringList before = storedRows(path());
        changes.change(*context, longText(1024 * 1024));

        PlainSql other(path());
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QSignalSpy failed(context.get(), &store::Context::saveFailed);
        QSignalSpy saved(context.get(), &store::Context::didSave);
        context->saveAside();
        // Changed and deleted while the write fails.
        context->object<Page>(changes.pageID)->text.set(QStringLiteral("Later"));
        context->remove(context->object<Label>(changes.labelID));
        QVERIFY(failed.wait());
        QCOMPARE(saved.size(), 0);
        QVERIFY(context->lastSaveError());
        QVERIFY(context->hasChanges());
        QVERIFY(!context->isWriting());
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(storedRows(path()), before);

        QVERIFY(context->save());
        QVERIFY(!context->hasChanges());
        PlainSql plain(path());
        QCOMPARE(plain.texts(QStringLiteral("SELECT text FROM Page")), QStringList{QStringLiteral("Later")});
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Label")), 0);
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Shelf_labels")), 0);
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Book")), 2);
        QCOMPARE(plain.integer(QStringLiteral("SELECT archived FROM Shelf WHERE name = 'Old'")), 1);
        // A record the failed write held is watched for changes again.
        context->object<Page>(changes.pageID)->text.set(QStringLiteral("Last"));
        QVERIFY(context->save());
        QCOMPARE(plain.texts(QStringLiteral("SELECT text FROM Page")), QStringList{QStringLiteral("Last")});
    }
};

QTEST_MAIN(ContextSaveAsideTest)
#include "tst_context_save_aside.moc"
