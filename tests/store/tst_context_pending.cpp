#include "PlainSql.h"
#include "TestRecords.h"
#include "core/JsonRead.h"
#include "core/Uuid.h"
#include "core/WorkPool.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimeZone>
#include <algorithm>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Every row of the test records' tables, each value as SQLite quotes it, in
// id order.
QStringList rowsOf(const QString &path)
{
    PlainSql plain(path);
    QStringList rows;
    for (const QString &table : {QStringLiteral("Shelf"), QStringLiteral("Book"), QStringLiteral("Page"),
                                 QStringLiteral("Label"), QStringLiteral("Shelf_labels")}) {
        QStringList quoted;
        for (const QString &column :
             plain.texts(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
            quoted.append(QStringLiteral("quote(\"%1\")").arg(column));
        rows += plain.texts(QStringLiteral("SELECT '%1:' || %2 FROM \"%1\" ORDER BY 1")
                                .arg(table, quoted.join(QStringLiteral(" || '|' || "))));
    }
    return rows;
}

// A shelf with two books, saved; then changes of every kind, left unsaved:
// a new shelf with a book, a page, a label linked to it and a long note; a
// changed title and a changed flag; a book deleted.
struct KeptChanges {
    QUuid shelfID;
    QUuid keptBookID;
    QUuid goneBookID;
    QUuid newShelfID;
    QUuid newBookID;
    QUuid pageID;

    void seed(store::Context &context)
    {
        const ShelfWithTwoBooks saved = insertShelfWithTwoBooks(context);
        shelfID = saved.shelfID;
        keptBookID = saved.keptBookID;
        goneBookID = saved.goneBookID;
        QVERIFY(context.save());
    }

    void change(store::Context &context)
    {
        auto *shelf = context.insert(std::make_unique<Shelf>(QStringLiteral("New")));
        shelf->deletedAt.set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), QTimeZone::utc()));
        shelf->notesJSON.set(QByteArray("{\"a\": \"\xe2\x80\x94\"}"));
        auto *book = context.insert(std::make_unique<Book>(QStringLiteral("Long"), Q_INT64_C(9007199254740993)));
        book->weight.set(0.1);
        book->sourceID.set(shelfID);
        book->shelf.set(shelf);
        auto *page = context.insert(std::make_unique<Page>(QStringLiteral("The tide. ").repeated(100'000)));
        page->book.set(book);
        shelf->labels.insert(context.insert(std::make_unique<Label>(QStringLiteral("Tide"))));
        context.object<Book>(keptBookID)->title.set(QStringLiteral("Kept, renamed"));
        context.object<Shelf>(shelfID)->archived.set(true);
        context.remove(context.object<Book>(goneBookID));
        newShelfID = shelf->id();
        newBookID = book->id();
        pageID = page->id();
    }
};

// The changes as the file beside the store keeps them, and read back.
store::PendingRecords throughJson(const store::PendingRecords &records)
{
    return store::PendingRecords::fromJson(json::parse(writeJson(records.toJson())));
}

} // namespace

class ContextPendingTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".store")); }
    std::unique_ptr<store::Context> open(const QString &name) { return store::Context::open(path(name)); }

    // Makes the changes in the store `name` and gives them as kept, the
    // store closed without saving them.
    store::PendingRecords keptIn(const QString &name, KeptChanges &changes)
    {
        auto context = open(name);
        changes.seed(*context);
        changes.change(*context);
        return throughJson(context->pendingRecords());
    }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    // Changes kept and brought back into the store store what a save of them
    // would have, row for row; brought back again, they change nothing.
    void keptChangesComeBackAsASaveWouldStoreThem()
    {
        KeptChanges saved;
        {
            auto context = open(QStringLiteral("saved"));
            saved.seed(*context);
            saved.change(*context);
            QVERIFY(context->save());
        }
        KeptChanges kept;
        const store::PendingRecords records = keptIn(QStringLiteral("kept"), kept);
        QCOMPARE(records.deletions.size(), 1);
        QCOMPARE(records.links.size(), 1);
        for (int time = 0; time < 2; ++time) {
            auto context = open(QStringLiteral("kept"));
            const store::Context::Restored restored = context->restorePending(records);
            QVERIFY(restored.lost.isEmpty());
            if (time == 0) {
                QCOMPARE(restored.changed.size(), 6);
                QVERIFY(restored.deleted);
                QVERIFY(context->save());
            } else {
                QVERIFY(restored.changed.isEmpty());
                QVERIFY(!restored.deleted);
                QVERIFY(!context->hasChanges());
            }
        }
        QStringList expected = rowsOf(path(QStringLiteral("saved")));
        const QList<std::pair<QUuid, QUuid>> ids{{saved.shelfID, kept.shelfID},
                                                 {saved.keptBookID, kept.keptBookID},
                                                 {saved.newShelfID, kept.newShelfID},
                                                 {saved.newBookID, kept.newBookID},
                                                 {saved.pageID, kept.pageID}};
        QStringList rows = rowsOf(path(QStringLiteral("kept")));
        for (QString &row : expected) {
            for (const auto &[ours, theirs] : ids)
                row.replace(uuidText(ours), uuidText(theirs));
        }
        // The label's id is its own in each store.
        const auto withoutLabels = [](QStringList list) {
            list.removeIf(
                [](const QString &row) { return row.startsWith(u"Label:") || row.startsWith(u"Shelf_labels:"); });
            list.sort();
            return list;
        };
        QCOMPARE(withoutLabels(rows), withoutLabels(expected));
        QCOMPARE(rows.filter(QStringLiteral("Shelf_labels:")).size(), 1);
    }

    // What another program did meanwhile: a field it changed that was not
    // changed here keeps its value; a record it deleted that was changed
    // here, or that owned one inserted here, is told as lost.
    void changesMadeMeanwhileByAnotherProgram()
    {
        KeptChanges kept;
        const store::PendingRecords records = keptIn(QStringLiteral("meanwhile"), kept);
        PlainSql other(path(QStringLiteral("meanwhile")));
        QVERIFY(other.exec(QStringLiteral("UPDATE Shelf SET name = 'Renamed there' WHERE name = 'Old'")));
        QVERIFY(other.exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM Book WHERE title = 'Kept'")));

        auto context = open(QStringLiteral("meanwhile"));
        const store::Context::Restored restored = context->restorePending(records);
        QCOMPARE(restored.lost.rows.size(), 1);
        QCOMPARE(restored.lost.rows.first().id, kept.keptBookID);
        QVERIFY(context->save());
        QCOMPARE(other.texts(QStringLiteral("SELECT name || ':' || archived FROM Shelf WHERE id = ?"),
                             {uuidText(kept.shelfID)}),
                 QStringList{QStringLiteral("Renamed there:1")});
        QVERIFY(!context->object<Book>(kept.keptBookID));

        // The new shelf gone too: its book and page cannot come back.
        KeptChanges again;
        const store::PendingRecords more = keptIn(QStringLiteral("owner-gone"), again);
        store::PendingRecords withoutShelf = more;
        withoutShelf.rows.removeIf(
            [&again](const store::PendingRecords::Row &row) { return row.id == again.newShelfID; });
        auto owners = open(QStringLiteral("owner-gone"));
        const store::Context::Restored partly = owners->restorePending(withoutShelf);
        QCOMPARE(partly.lost.rows.size(), 2);
        QCOMPARE(partly.lost.links.size(), 1);
        QVERIFY(owners->save());
        QVERIFY(!owners->object<Book>(again.newBookID));
        QVERIFY(!owners->object<Page>(again.pageID));
    }

    // Changes taken while a write aside is under way include that write's
    // records whole, whatever the file's row holds meanwhile: brought back
    // into the store as it was before the write (as a process killed during
    // the write leaves it), they store what the write would have.
    void aWriteUnderWayIsKeptWhole()
    {
        KeptChanges kept;
        const QString written = path(QStringLiteral("under-way"));
        const QString before = path(QStringLiteral("before-the-write"));
        store::PendingRecords records;
        {
            auto context = open(QStringLiteral("under-way"));
            kept.seed(*context);
            kept.change(*context);
            QVERIFY(context->save());
            for (const QString &suffix : {QString(), QStringLiteral("-wal")})
                QVERIFY(QFile::copy(written + suffix, before + suffix));
            context->object<Book>(kept.keptBookID)->title.set(QStringLiteral("Kept, renamed again"));
            context->object<Shelf>(kept.shelfID)->name.set(QStringLiteral("Renamed"));
            context->saveAside();
            // The write has run; its outcome is not taken in yet.
            workPool()->waitForDone();
            QVERIFY(context->isWriting());
            context->object<Shelf>(kept.shelfID)->kindRaw.set(QStringLiteral("tall"));
            records = throughJson(context->pendingRecords());
        }
        auto context = open(QStringLiteral("before-the-write"));
        const store::Context::Restored restored = context->restorePending(records);
        QVERIFY(restored.lost.isEmpty());
        QVERIFY(context->save());
        PlainSql plain(before);
        QCOMPARE(plain.texts(QStringLiteral("SELECT title FROM Book WHERE id = ?"), {uuidText(kept.keptBookID)}),
                 QStringList{QStringLiteral("Kept, renamed again")});
        QCOMPARE(plain.texts(QStringLiteral("SELECT name || ':' || kindRaw FROM Shelf WHERE id = ?"),
                             {uuidText(kept.shelfID)}),
                 QStringList{QStringLiteral("Renamed:tall")});
    }

    // Changes the file holds that cannot be read are named as such, not as
    // lost, and change nothing in the store: a record of a type no longer
    // known, one whose owner is neither an id nor none, a deletion or a
    // link of a type no longer known. The rest come back.
    void unreadableChangesChangeNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("an owner that is text") << QStringLiteral("ownerText");
        QTest::newRow("an owner that is a number") << QStringLiteral("ownerNumber");
        QTest::newRow("a record of an unknown type") << QStringLiteral("recordType");
        QTest::newRow("a deletion of an unknown type") << QStringLiteral("deletionType");
        QTest::newRow("a link of an unknown relation") << QStringLiteral("relation");
    }

    void unreadableChangesChangeNothing()
    {
        QFETCH(QString, damage);
        const QString name = QStringLiteral("unreadable-") + damage;
        KeptChanges kept;
        store::PendingRecords records = keptIn(name, kept);
        const auto keptBook = std::ranges::find_if(
            records.rows, [&kept](const store::PendingRecords::Row &row) { return row.id == kept.keptBookID; });
        QVERIFY(keptBook != records.rows.end());
        store::PendingRecords damaged;
        if (damage == u"ownerText" || damage == u"ownerNumber") {
            keptBook->columns.append({QStringLiteral("shelf"),
                                      damage == u"ownerText" ? QVariant(QStringLiteral("shelf-1")) : QVariant(7.0)});
            damaged.rows.append(*keptBook);
        } else if (damage == u"recordType") {
            keptBook->entity = QStringLiteral("Bok");
            damaged.rows.append(*keptBook);
        } else if (damage == u"deletionType") {
            records.deletions.first().entity = QStringLiteral("Bok");
            damaged.deletions.append(records.deletions.first());
        } else {
            records.links.first().relation = QStringLiteral("Shelf_tags");
            damaged.links.append(records.links.first());
        }
        const QStringList before = rowsOf(path(name));

        auto context = open(name);
        const store::Context::Restored restored = context->restorePending(throughJson(records));
        QCOMPARE(restored.unreadable, throughJson(damaged));
        QVERIFY(restored.lost.isEmpty());
        QVERIFY(context->save());
        const QStringList after = rowsOf(path(name));
        const auto unchanged = [&before, &after](const QUuid &id) {
            return before.filter(uuidText(id)) == after.filter(uuidText(id));
        };
        if (!damaged.rows.isEmpty())
            QVERIFY(unchanged(kept.keptBookID));
        QCOMPARE(after.filter(uuidText(kept.goneBookID)).isEmpty(), damaged.deletions.isEmpty());
        QCOMPARE(after.filter(QStringLiteral("Shelf_labels:")).size(), damaged.links.isEmpty() ? 1 : 0);
        QVERIFY(context->object<Page>(kept.pageID));
    }
};

QTEST_MAIN(ContextPendingTest)
#include "tst_context_pending.moc"
