/*
 * Tests the store's context against a real file: saving and reading back, cascading deletes,
 * failed saves, refused links, fetches over unsaved changes, list emptiness, signals and error
 * reports. The tests share one path in a temporary folder, and init() clears it before a test
 * starts. Several of them write through one context, let it go and open another, so that the
 * values checked come from the file and not from memory. Where the file itself matters, PlainSql
 * reads or changes it beside the context.
 */
#include "PlainSql.h"
#include "TestRecords.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <functional>

using namespace scrivet;
using namespace scrivet::test;

// Qt Test runs the private slots in order of declaration, calling init() before a test function
// and again before each row of its data. A slot whose name ends in _data supplies rows to the slot
// of the same name without the ending, and QFETCH reads them by column name.
class ContextTest : public QObject {
    Q_OBJECT

private:
    // Lives as long as the test object, so files stay from one test to the next until init()
    // removes them; the folder goes when the object is destroyed.
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("test.store")); }
    // Returns a null pointer when opening fails, after printing the detail, so a broken setup
    // explains itself in the test log. The caller owns the context, and the length of its scope
    // decides when the store is closed.
    std::unique_ptr<store::Context> open(store::OpenOptions options = {})
    {
        store::StoreError error;
        auto context = store::Context::open(path(), &error, options);
        if (!context)
            qWarning() << error.detail();
        return context;
    }

private slots:
    void init()
    {
        // SQLite keeps its write-ahead log and shared memory beside the database. A log left from
        // an earlier test must not meet a new database of the same name, so the three go together.
        // Removing a file that is not there merely returns false, which is fine on the first run.
        QFile::remove(path());
        QFile::remove(path() + QStringLiteral("-wal"));
        QFile::remove(path() + QStringLiteral("-shm"));
    }

    void savedRecordsReadBackWithTheirListsInInsertionOrder()
    {
        QUuid shelfId;
        {
            auto context = open();
            QVERIFY(context);
            auto *shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Poems")));
            // The 678 milliseconds are deliberate: a date stored in whole seconds would fail the
            // comparison after reading back.
            shelf->deletedAt.set(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), QTimeZone::utc()));
            // An empty byte array is a value and differs from no value. It must come back as a
            // filled optional holding zero bytes, not as nullopt.
            shelf->notesJSON.set(QByteArray());
            // The order 2, 0, 1 matches neither the titles nor orderIndex when sorted, so a list
            // sorted by either would give "Book 0" first and fail; only insertion order gives
            // "Book 2", "Book 0", "Book 1".
            for (int i : {2, 0, 1}) {
                auto *book = context->insert(std::make_unique<Book>(QStringLiteral("Book %1").arg(i), i));
                book->shelf.set(shelf);
            }
            shelfId = shelf->id();
            QCOMPARE(shelf->books().size(), 3);
            QVERIFY(context->save());
            QVERIFY(!context->hasChanges());
        }
        auto context = open();
        auto *shelf = context->object<Shelf>(shelfId);
        QVERIFY(shelf);
        // Asking twice for one id must give the same pointer, not a second copy. The loop below
        // checks the same for books reached through the list, so an edit made by one route is seen
        // by the other.
        QCOMPARE(context->object<Shelf>(shelfId), shelf);
        QCOMPARE(shelf->name(), QStringLiteral("Poems"));
        QCOMPARE(*shelf->deletedAt(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678), QTimeZone::utc()));
        QVERIFY(shelf->notesJSON().has_value());
        QVERIFY(shelf->notesJSON()->isEmpty());
        QStringList titles;
        for (Book *book : shelf->books()) {
            titles << book->title();
            QCOMPARE(book->shelf(), shelf);
            QCOMPARE(context->object<Book>(book->id()), book);
        }
        QCOMPARE(titles, (QStringList{"Book 2", "Book 0", "Book 1"}));
    }

    // Texts read back exactly as written, whatever their characters and
    // length; a lone surrogate is stored as the replacement character.
    void textsReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("accents and dashes") << QStringLiteral("Café — naïve") << QStringLiteral("Café — naïve");
        QTest::newRow("outside the basic plane")
            << QStringLiteral("A \U0001F600 b") << QStringLiteral("A \U0001F600 b");
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + QStringLiteral("x")
                                        << QString(QChar(QChar::ReplacementCharacter)) + QStringLiteral("x");
        // The phrase has 22 characters, so 150000 repeats make 3300000; the ö takes two bytes in
        // UTF-8, which brings that encoding to 3450000 bytes.
        const QString longText = QStringLiteral("Wörds on the harbour. ").repeated(150000);
        QTest::newRow("three megabytes") << longText << longText;
    }

    void textsReadBackAsWritten()
    {
        QFETCH(QString, written);
        QFETCH(QString, read);
        QUuid id;
        {
            auto context = open();
            QVERIFY(context);
            // The id is kept because the record pointer belongs to a context that ends with this
            // block; the second context finds the shelf again by id.
            id = context->insert(std::make_unique<Shelf>(written))->id();
            QVERIFY(context->save());
        }
        auto context = open();
        QCOMPARE(context->object<Shelf>(id)->name(), read);
    }

    void rowsWrittenWithoutDefaultedColumnsReadTheDefaults()
    {
        // The returned context is dropped at once. The call is needed for its side effect,
        // creating the file with its tables, without which the INSERT below would have no Shelf
        // table to go to.
        open();
        {
            PlainSql plain(path());
            // Names only id and name, so kindRaw and archived must come from their defaults and
            // deletedAt must read as no value. The id is bound as upper-case text without braces,
            // and the lookup by QUuid below has to match it.
            QVERIFY(plain.exec(QStringLiteral("INSERT INTO Shelf (id, name) VALUES (?, 'Bare')"),
                               {QStringLiteral("0F2B6D55-8A5E-4C1E-9C0B-9A1D2E3F4A5B")}));
        }
        auto context = open();
        auto *shelf = context->object<Shelf>(QUuid(QStringLiteral("0F2B6D55-8A5E-4C1E-9C0B-9A1D2E3F4A5B")));
        QVERIFY(shelf);
        QCOMPARE(shelf->kindRaw(), QStringLiteral("plain"));
        QCOMPARE(shelf->archived(), false);
        QVERIFY(!shelf->deletedAt());
        QVERIFY(shelf->books().isEmpty());
    }

    // Follows one delete down two levels, shelf to book to page, and sideways to labels and a
    // bookmark. Labels and bookmarks are not owned by what they link to, so they stay and lose
    // only the link. The result is checked before the save and again from the file.
    void deletingAnOwnerCascadesInMemoryAndOnDisk()
    {
        QUuid shelfId, otherShelfId, labelA, labelB, bookmarkId, pageId;
        {
            auto context = open();
            auto *shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Doomed")));
            auto *other = context->insert(std::make_unique<Shelf>(QStringLiteral("Kept")));
            auto *a = context->insert(std::make_unique<Label>(QStringLiteral("a")));
            auto *b = context->insert(std::make_unique<Label>(QStringLiteral("b")));
            shelf->labels.insert(a);
            shelf->labels.insert(b);
            // Label "a" sits on both shelves and "b" only on the doomed one. After the delete "a"
            // must still list the other shelf, while "b" must list none.
            other->labels.insert(a);
            auto *book = context->insert(std::make_unique<Book>(QStringLiteral("B"), 0));
            book->shelf.set(shelf);
            auto *page = context->insert(std::make_unique<Page>(QStringLiteral("p")));
            page->book.set(book);
            auto *mark = context->insert(std::make_unique<Bookmark>());
            mark->book.set(book);
            QVERIFY(context->save());
            shelfId = shelf->id();
            otherShelfId = other->id();
            labelA = a->id();
            labelB = b->id();
            bookmarkId = mark->id();
            pageId = page->id();
        }
        {
            // A fresh context: nothing below the shelf is in memory yet.
            auto context = open();
            auto *shelf = context->object<Shelf>(shelfId);
            auto *a = context->object<Label>(labelA);
            // Loads the label's list before the delete, so the later count of 1 shows that a list
            // already in memory is corrected too. The book and the page have not been asked for,
            // and the cascade must still reach them.
            QCOMPARE(a->shelves().size(), 2);
            context->remove(shelf);
            QVERIFY(shelf->isDeleted());
            QVERIFY(!context->object<Page>(pageId));
            QCOMPARE(a->shelves().size(), 1);
            QVERIFY(!context->object<Bookmark>(bookmarkId)->book());
            QVERIFY(context->save());
        }
        auto context = open();
        QVERIFY(!context->object<Shelf>(shelfId));
        QVERIFY(!context->object<Page>(pageId));
        QVERIFY(context->fetch<Book>().isEmpty());
        QVERIFY(context->object<Label>(labelA));
        QVERIFY(context->object<Label>(labelB));
        QCOMPARE(context->object<Label>(labelA)->shelves(), QList<Shelf *>{context->object<Shelf>(otherShelfId)});
        QVERIFY(context->object<Label>(labelB)->shelves().isEmpty());
        auto *mark = context->object<Bookmark>(bookmarkId);
        QVERIFY(mark);
        QVERIFY(!mark->book.isSet());
    }

    // Checks that a save which cannot write loses nothing: the changes stay in memory, the file
    // keeps its old state, and the same save succeeds once the obstacle is gone. One update and
    // one insert are pending, so both kinds of change are covered.
    void aFailedSaveIsReportedKeptAndRetried()
    {
        auto context = open(store::OpenOptions{0});
        auto *shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("First")));
        QVERIFY(context->save());
        shelf->name.set(QStringLiteral("Second"));
        context->insert(std::make_unique<Shelf>(QStringLiteral("Another")));

        PlainSql other(path());
        // Takes SQLite's single write lock on a second connection. While it is held the context
        // cannot write, which makes the save fail without damaging the file.
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QSignalSpy failed(context.get(), &store::Context::saveFailed);
        QVERIFY(!context->save());
        QCOMPARE(failed.size(), 1);
        const auto error = failed.first().first().value<store::StoreError>();
        QCOMPARE(error.kind(), store::StoreError::Kind::saveFailed);
        QVERIFY(!error.description().isEmpty());
        QVERIFY(context->lastSaveError().has_value());
        QVERIFY(context->hasChanges());
        QCOMPARE(shelf->name(), QStringLiteral("Second"));
        // One shelf, still named "First", means that neither the insert nor the rename reached the
        // file.
        QCOMPARE(other.integer(QStringLiteral("SELECT count(*) FROM Shelf")), 1);
        QCOMPARE(other.integer(QStringLiteral("SELECT count(*) FROM Shelf WHERE name = 'First'")), 1);
        // Gives the write lock back; without this the retry below would meet the same lock.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));

        // Nothing is set again before the retry, so the two shelves and the new name in the file
        // can only come from the changes kept after the failure. Success also clears
        // lastSaveError().
        QVERIFY(context->save());
        QVERIFY(!context->lastSaveError());
        QCOMPARE(other.integer(QStringLiteral("SELECT count(*) FROM Shelf")), 2);
        QCOMPARE(other.integer(QStringLiteral("SELECT count(*) FROM Shelf WHERE name = 'Second'")), 1);
    }

    // Tries a removed shelf and one that was never inserted, the removed one from both ends of the
    // relation. A refused link leaves the earlier one in place instead of clearing it, so the book
    // stays on "Kept" throughout.
    void aLinkToADeletedOrForeignRecordIsRefused()
    {
        auto context = open();
        auto *kept = context->insert(std::make_unique<Shelf>(QStringLiteral("Kept")));
        auto *doomed = context->insert(std::make_unique<Shelf>(QStringLiteral("Doomed")));
        auto *book = context->insert(std::make_unique<Book>(QStringLiteral("B"), 0));
        book->shelf.set(kept);
        QVERIFY(context->save());

        context->remove(doomed);
        book->shelf.set(doomed);
        QCOMPARE(book->shelf(), kept);
        Shelf outside(QStringLiteral("Never inserted"));
        book->shelf.set(&outside);
        QCOMPARE(book->shelf(), kept);
        // The same link made from the list side, which must not be a way round the refusal in
        // set().
        doomed->books.append(book);
        QCOMPARE(book->shelf(), kept);
        QVERIFY(context->save());

        // Closes the first context before opening the second, so the counts below describe what
        // was saved: one book, still on "Kept", and one shelf.
        context.reset();
        auto reopened = open();
        QCOMPARE(reopened->fetch<Book>().size(), 1);
        QCOMPARE(reopened->fetch<Book>().first()->shelf()->name(), QStringLiteral("Kept"));
        QCOMPARE(reopened->fetch<Shelf>().size(), 1);
    }

    void aLateRecordForADeletedOwnerIsNotStoredAndBlocksNoSave_data()
    {
        QTest::addColumn<bool>("linkedBeforeInsert");
        QTest::addColumn<bool>("ownerDeletionSaved");
        // Two independent yes-or-no conditions give four rows, so each order of linking meets both
        // a pending and a saved deletion.
        QTest::newRow("linked after insert, deletion pending") << false << false;
        QTest::newRow("linked after insert, deletion saved") << false << true;
        QTest::newRow("linked before insert, deletion pending") << true << false;
        QTest::newRow("linked before insert, deletion saved") << true << true;
    }

    void aLateRecordForADeletedOwnerIsNotStoredAndBlocksNoSave()
    {
        QFETCH(bool, linkedBeforeInsert);
        QFETCH(bool, ownerDeletionSaved);
        auto context = open();
        auto *shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Deleted by the writer")));
        auto *survivor = context->insert(std::make_unique<Shelf>(QStringLiteral("Survivor")));
        QVERIFY(context->save());
        context->remove(shelf);
        if (ownerDeletionSaved)
            QVERIFY(context->save());

        // The late result still holds the pointer it was started with.
        auto late = std::make_unique<Book>(QStringLiteral("Late"), 0);
        auto mark = std::make_unique<Bookmark>();
        Book *book = nullptr;
        // Linking first means the book is in no context when set() runs, so the dead owner has to
        // be noticed by insert(). Linking afterwards leaves that to set(). Both routes must end
        // with the book marked deleted.
        if (linkedBeforeInsert) {
            late->shelf.set(shelf);
            book = context->insert(std::move(late));
        } else {
            book = context->insert(std::move(late));
            book->shelf.set(shelf);
        }
        auto *page = context->insert(std::make_unique<Page>(QStringLiteral("Late page")));
        // The page is linked after its insert and the bookmark before, so both routes are also
        // tried against a book that is itself already gone. The two records end with no link to
        // it.
        page->book.set(book);
        mark->book.set(book);
        auto *bookmark = context->insert(std::move(mark));
        QVERIFY(book->isDeleted());
        QVERIFY(!page->book());
        QVERIFY(!bookmark->book.isSet());
        QVERIFY(context->fetch<Book>().isEmpty());
        QVERIFY(context->save());

        // A leftover of the refused book could surface only in a later save, so an ordinary edit
        // follows and its result is looked up in the file.
        survivor->name.set(QStringLiteral("Edited later"));
        QVERIFY(context->save());
        PlainSql plain(path());
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Book")), 0);
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Shelf")), 1);
        QCOMPARE(plain.integer(QStringLiteral("SELECT count(*) FROM Shelf WHERE name = 'Edited later'")), 1);
    }

    // Differs from the deleted owner above: here the book itself survives, and only its link is
    // dropped. The second save, after an edit, shows that the book is still an ordinary stored
    // record.
    void aRecordInsertedPointingOutsideTheStoreLosesOnlyThatLink()
    {
        auto context = open();
        Shelf outside(QStringLiteral("Never inserted"));
        auto detached = std::make_unique<Book>(QStringLiteral("B"), 0);
        detached->shelf.set(&outside);
        auto *book = context->insert(std::move(detached));
        QVERIFY(!book->isDeleted());
        QVERIFY(!book->shelf.isSet());
        QVERIFY(context->save());
        book->title.set(QStringLiteral("Edited"));
        QVERIFY(context->save());
    }

    void fetchSeesPendingChanges()
    {
        auto context = open();
        auto *older = context->insert(std::make_unique<Shelf>(QStringLiteral("b-older")));
        auto *trashed = context->insert(std::make_unique<Shelf>(QStringLiteral("a-trashed")));
        trashed->deletedAt.set(QDateTime::currentDateTimeUtc());
        QVERIFY(context->save());

        auto *fresh = context->insert(std::make_unique<Shelf>(QStringLiteral("c-fresh")));
        // The file still holds a date here while memory holds none. A fetch that trusted the file
        // alone would miss this shelf when asking for those without deletedAt.
        trashed->deletedAt.set(std::nullopt); // restored, not saved yet
        // Inserted and removed between two saves, so it has no row in the file, and the fetch must
        // not offer it from the pending inserts.
        auto *gone = context->insert(std::make_unique<Shelf>(QStringLiteral("d-gone")));
        context->remove(gone);

        // The three parts of a request are filters, sort orders and limit, and an empty part means
        // no restriction. Descending by name gives "c-fresh", "b-older", "a-trashed", mixing an
        // unsaved insert with stored rows.
        const auto live = context->fetch<Shelf>({{store::isNull("deletedAt")}, {store::descending("name")}, {}});
        QCOMPARE(live, (QList<Shelf *>{fresh, older, trashed}));
        const auto named = context->fetch<Shelf>({{store::equals("name", QStringLiteral("b-older"))}, {}, {}});
        QCOMPARE(named, QList<Shelf *>{older});
        QCOMPARE(context->fetch<Shelf>({{}, {store::ascending("name")}, 1}), QList<Shelf *>{trashed});
        // A filter on an unknown field matches nothing; it is not ignored, which would have
        // returned the shelves unfiltered.
        QVERIFY(context->fetch<Shelf>({{store::equals("noSuchField", 1)}, {}, {}}).isEmpty());
    }

    // A limited fetch gives the first records that meet it in stored order,
    // whether or not changes of the type are pending.
    void aLimitedFetchGivesTheFirstLiveRecords()
    {
        auto context = open();
        auto *first = context->insert(std::make_unique<Shelf>(QStringLiteral("first")));
        auto *second = context->insert(std::make_unique<Shelf>(QStringLiteral("second")));
        auto *third = context->insert(std::make_unique<Shelf>(QStringLiteral("third")));
        QVERIFY(context->save());
        const store::FetchRequest firstTwo{{store::isNull("deletedAt")}, {}, 2};
        QCOMPARE(context->fetch<Shelf>(firstTwo), (QList<Shelf *>{first, second}));

        // With the first shelf removed but its row still in the file, taking two rows and then
        // dropping the deleted one would leave only "second". The limit has to count the records
        // that remain, so "third" moves up.
        context->remove(first);
        QCOMPARE(context->fetch<Shelf>(firstTwo), (QList<Shelf *>{second, third}));
        QVERIFY(context->save());
        // The same for a changed field: in the file "second" still passes the filter until the
        // save below, yet it must already be left out. The fetch is repeated after the save and
        // must give the same answer.
        second->deletedAt.set(QDateTime::currentDateTimeUtc());
        QCOMPARE(context->fetch<Shelf>(firstTwo), QList<Shelf *>{third});
        QVERIFY(context->save());
        QCOMPARE(context->fetch<Shelf>(firstTwo), QList<Shelf *>{third});
    }

    // A limited fetch sorted by a number gives the records an unlimited one
    // begins with, ties in stored order, pending changes or not.
    void aLimitedSortedFetchGivesTheFirstOfTheWholeOrder()
    {
        auto context = open();
        QList<Book *> books;
        // Positions by index are 3, 1, 3, 2, 1. The highest three are indexes 0 and 2, tied at 3
        // and kept in stored order, then index 3 with 2.
        for (qint64 position : {3, 1, 3, 2, 1})
            books.append(context->insert(std::make_unique<Book>(QStringLiteral("b"), position)));
        QVERIFY(context->save());
        const store::FetchRequest highestThree{{}, {store::descending("orderIndex")}, 3};
        QCOMPARE(context->fetch<Book>(highestThree), (QList<Book *>{books[0], books[2], books[3]}));
        // Raises index 1 from 1 to 9, so the order becomes 9, 3, 3 and index 3 falls out. In the
        // file it still has 1 and lies outside the top three, so a limit applied to the stored
        // rows alone would miss it.
        books[1]->orderIndex.set(9);
        QCOMPARE(context->fetch<Book>(highestThree), (QList<Book *>{books[1], books[0], books[2]}));
        QVERIFY(context->save());
        QCOMPARE(context->fetch<Book>(highestThree), (QList<Book *>{books[1], books[0], books[2]}));
    }

    // Whether a list is empty agrees with the list itself, whatever waits to
    // be written or is being written.
    void aListIsEmptyExactlyWhenItHoldsNoRecord()
    {
        struct Case {
            const char *name;
            // Makes one change and returns the shelf to be asked about, which may be one of those
            // passed in or a new one. The lambdas use auto & for the arguments they ignore.
            std::function<Shelf *(store::Context &, Shelf &shelf, Book &book, Shelf &bare)> change;
            bool empty;
        };
        const std::vector<Case> cases{
            {"a stored book", [](auto &, Shelf &shelf, auto &, auto &) { return &shelf; }, false},
            {"no book stored", [](auto &, auto &, auto &, Shelf &bare) { return &bare; }, true},
            {"its book deleted, unsaved",
             [](store::Context &c, Shelf &shelf, Book &book, auto &) {
                 c.remove(&book);
                 return &shelf;
             },
             true},
            {"its book moved away, unsaved",
             [](auto &, Shelf &shelf, Book &book, Shelf &bare) {
                 book.shelf.set(&bare);
                 return &shelf;
             },
             true},
            {"a book moved in, unsaved",
             [](auto &, auto &, Book &book, Shelf &bare) {
                 book.shelf.set(&bare);
                 return &bare;
             },
             false},
            {"its book moved away, being written",
             [](store::Context &c, Shelf &shelf, Book &book, Shelf &bare) {
                 book.shelf.set(&bare);
                 // Leaves the move in the state between pending and finished, where the list must
                 // already count the book as gone.
                 c.saveAside();
                 return &shelf;
             },
             true},
            {"a new shelf given a book",
             [](store::Context &c, auto &, Book &book, auto &) {
                 auto *fresh = c.insert(std::make_unique<Shelf>(QStringLiteral("New")));
                 book.shelf.set(fresh);
                 return fresh;
             },
             false},
        };
        for (const Case &test : cases) {
            // Qt calls init() once for the whole test function, not for each turn of this loop, so
            // the file is cleared here by hand. The previous turn's contexts have ended by then.
            init();
            QUuid shelfId, bookId, bareId;
            {
                auto context = open();
                auto *shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Poems")));
                auto *book = context->insert(std::make_unique<Book>(QStringLiteral("Gull"), 0));
                book->shelf.set(shelf);
                bareId = context->insert(std::make_unique<Shelf>(QStringLiteral("Bare")))->id();
                QVERIFY(context->save());
                shelfId = shelf->id();
                bookId = book->id();
            }
            // A new context, so the shelves' lists have not been loaded when the change is made.
            auto context = open();
            Shelf *asked = test.change(*context, *context->object<Shelf>(shelfId), *context->object<Book>(bookId),
                                       *context->object<Shelf>(bareId));
            // Asked before books() is called, because that call loads the list and isEmpty() could
            // then answer from memory. The order of these two checks matters.
            QVERIFY2(asked->books.isEmpty() == test.empty, test.name);
            QVERIFY2(asked->books().isEmpty() == test.empty, test.name);
            // Completes the write begun by saveAside() before the context ends and the next turn
            // removes the file.
            context->finishWriting();
        }
    }

    // Asking whether a stored list is empty reads none of its records: the
    // list is read from the file when it is first asked for.
    void askingWhetherAListIsEmptyReadsNoneOfIt()
    {
        QUuid shelfId;
        {
            auto context = open();
            auto *shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("Poems")));
            context->insert(std::make_unique<Book>(QStringLiteral("Gull"), 0))->shelf.set(shelf);
            QVERIFY(context->save());
            shelfId = shelf->id();
        }
        auto context = open();
        auto *shelf = context->object<Shelf>(shelfId);
        QVERIFY(!shelf->books.isEmpty());
        // Changes the title behind the context's back. Had isEmpty() loaded the book, it would be
        // in memory as "Gull"; reading "Tern" below shows that it was first read after this
        // update.
        QVERIFY(PlainSql(path()).exec(QStringLiteral("UPDATE Book SET title = 'Tern'")));
        QCOMPARE(shelf->books().first()->title(), QStringLiteral("Tern"));
    }

    // Both ends of the relation must agree at once, without a save: append() on a list sets the
    // book's shelf, set() on the book moves it from one list to the other, and remove() on the
    // list clears the shelf without deleting the book.
    void toOneMovesBetweenLoadedLists()
    {
        auto context = open();
        auto *left = context->insert(std::make_unique<Shelf>(QStringLiteral("L")));
        auto *right = context->insert(std::make_unique<Shelf>(QStringLiteral("R")));
        auto *book = context->insert(std::make_unique<Book>(QStringLiteral("B"), 0));
        left->books.append(book);
        QCOMPARE(left->books(), QList<Book *>{book});
        book->shelf.set(right);
        QVERIFY(left->books().isEmpty());
        QCOMPARE(right->books(), QList<Book *>{book});
        right->books.remove(book);
        QVERIFY(!book->shelf());
        QVERIFY(right->books().isEmpty());
        context->remove(book);
        QVERIFY(context->save());
    }

    void changesAreSignalledByTypeAndId()
    {
        auto context = open();
        QSignalSpy changed(context.get(), &store::Context::objectsChanged);
        QSignalSpy saved(context.get(), &store::Context::didSave);
        auto *shelf = context->insert(std::make_unique<Shelf>(QStringLiteral("S")));
        shelf->name.set(QStringLiteral("T"));
        // Notices are gathered and sent from the event loop, so the test has to wait. The insert
        // and the rename arrive as one signal, and the change counts as inserted because the shelf
        // was new.
        QVERIFY(changed.wait(1000));
        QCOMPARE(changed.size(), 1);
        auto changes = changed.first().first().value<store::ChangeSet>();
        QVERIFY(changes.contains<Shelf>(shelf->id()));
        QVERIFY(!changes.contains<Book>());
        QCOMPARE(changes.changes().first().kind, store::ChangeKind::inserted);

        QVERIFY(context->save());
        QCOMPARE(saved.size(), 1);
        QVERIFY(saved.first().first().value<store::ChangeSet>().contains<Shelf>(shelf->id()));

        shelf->name.set(QStringLiteral("T")); // unchanged value: nothing to save
        QVERIFY(!context->hasChanges());
        shelf->archived.set(true);
        // Sends the gathered notice at once, so no wait is needed. The count of 2 also shows that
        // setting the name to its present value sent nothing.
        context->processPendingChanges();
        QCOMPARE(changed.size(), 2);
        changes = changed.last().first().value<store::ChangeSet>();
        QCOMPARE(changes.changes().first().kind, store::ChangeKind::updated);
    }

    void aStoreThatCannotBeOpenedSaysSo()
    {
        store::StoreError error;
        // The parent folders do not exist and are not created, so opening fails. The caller gets a
        // null context and the reason in error: a detail for logs and a fixed sentence for the
        // user.
        QVERIFY(!store::Context::open(m_dir.filePath(QStringLiteral("missing/folder/x.store")), &error));
        QCOMPARE(error.kind(), store::StoreError::Kind::openFailed);
        QVERIFY(!error.detail().isEmpty());
        QCOMPARE(error.description(), QStringLiteral("Your writing could not be opened."));
    }

    void undecodableBytesAreKeptBesideTheStore()
    {
        auto context = open();
        // The label holds a slash on purpose. Taken as a path separator it would put the copy in a
        // subfolder, and the parent folder checked below would not be "Undecodable".
        const QString copy = context->preserveUndecodable(QStringLiteral("Shelf notesJSON/1"), "{not json");
        QVERIFY(!copy.isEmpty());
        QCOMPARE(QFileInfo(copy).dir().dirName(), QStringLiteral("Undecodable"));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("{not json"));
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that the signal test
// waits on without needing a display.
QTEST_GUILESS_MAIN(ContextTest)
#include "tst_context.moc"
