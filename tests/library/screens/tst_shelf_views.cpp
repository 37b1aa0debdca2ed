/*
 * Drives the archive and trash screens by clicking named buttons, then reads back labels, row
 * counts, stored dates and the workspace location. Each test builds its own fixture, marks records
 * as archived or deleted where it needs them, and creates the view from the fixture's screen
 * context. Buttons are picked by object name and position, so the order of the rows is part of
 * what is checked. The fixture is declared before the view and so outlives it.
 */
#include "../core/LibraryRecords.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "design/AlertSheet.h"
#include "design/ScrivetFonts.h"
#include "library/screens/ShelfParts.h"
#include "library/screens/ShelfViews.h"

#include <QLabel>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using ShelfFixture = LibraryRecordsOf<ScreenFixture>;

QAbstractButton *shelfButton(QWidget *root, const QString &name, int index = 0)
{
    // The index counts matches in object-tree order, so 0 is the first row's button when rows are
    // created from the top down. An index past the end gives nullptr.
    const QList<QAbstractButton *> found = root->findChildren<QAbstractButton *>(name);
    return index < found.size() ? found.at(index) : nullptr;
}

QAbstractButton *alertButton(AlertSheet *alert, const QString &text)
{
    // Matches the whole button text exactly, so rewording an alert makes this return nullptr.
    for (QAbstractButton *b : alert->findChildren<QAbstractButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// The width goes into the screenshot names, which keeps the two passes of a looped test from
// sharing one.
const QList<QSize> sizes{QSize(1440, 900), QSize(1080, 720)};

} // namespace

class TestShelfViews : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests, so the fonts are registered before a view measures
    // or draws text.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }
    void archiveEmptyAndFull();
    void trashEmpty();
    void trashWithItemsAndConfirmations();
    void orphanDraftRowOffersOnlyDelete();
};

void TestShelfViews::archiveEmptyAndFull()
{
    for (const QSize size : sizes) {
        // A fresh fixture for each size, because the clicks below change the records. A failed
        // check returns from the slot, so the next size is then not tried.
        ShelfFixture fixture;
        {
            // The empty view has its own block and is destroyed before records are added; the full
            // view below starts with them in place.
            ArchiveView view(fixture.screenContext());
            view.resize(size);
            view.show();
            // An empty archive has no count label, so this looks for a missing child, not a hidden
            // one.
            QVERIFY(!view.findChild<QLabel *>(QStringLiteral("itemCount")));
            QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-archive-empty-%1").arg(size.width())));
        }
        const QDateTime now = fixture.clock().now();
        Project *older = fixture.project(QStringLiteral("Cover letter for the museum"));
        older->writingTypeRaw.set(QStringLiteral("coverLetter"));
        // The archive dates, 20, 2 and 5 days back, differ in order from the creation of the
        // pieces. The clicks below rely on the latest coming first: newer, then long_, then older.
        older->archivedAt.set(now.addDays(-20));
        Project *newer = fixture.project(QString());
        newer->archivedAt.set(now.addDays(-2));
        Project *long_ = fixture.project(QStringLiteral("A very long title that goes on past the width of the column "
                                                        "and would wrap if it were allowed to, which it is not"));
        long_->writingTypeRaw.set(QStringLiteral("personalEssay"));
        long_->archivedAt.set(now.addDays(-5));
        // Puts the clock at the instant the dates above were counted from, so the ages shown do
        // not depend on what creating the records did to it.
        fixture.clock().set(now);
        ArchiveView view(fixture.screenContext());
        view.resize(size);
        view.show();
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("3 pieces"));
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("archiveRow")).size(), 3);
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-archive-full-%1").arg(size.width())));
        shelfButton(&view, QStringLiteral("archiveToLibrary"))->click();
        // The date is cleared during the click itself; the rows are counted after pending events
        // have run.
        QVERIFY(!newer->archivedAt());
        drainEvents();
        QCOMPARE(view.findChildren<QWidget *>(QStringLiteral("archiveRow")).size(), 2);
        shelfButton(&view, QStringLiteral("archiveToTrash"))->click();
        // With newer gone from the list, the first row is long_, archived 5 days ago.
        QVERIFY(long_->deletedAt());
        shelfButton(&view, QStringLiteral("backButton"))->click();
        QCOMPARE(fixture.workspace().location(), WorkspaceLocation::library);
    }
}

void TestShelfViews::trashEmpty()
{
    for (const QSize size : sizes) {
        ShelfFixture fixture;
        TrashView view(fixture.screenContext());
        view.resize(size);
        view.show();
        // Unlike the archive's count label, this button exists when there is nothing to show and
        // is merely hidden.
        QVERIFY(!shelfButton(&view, QStringLiteral("emptyTrashButton"))->isVisible());
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("trashNotice"))->text().startsWith(QStringLiteral("Items")));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-trash-empty-%1").arg(size.width())));
    }
}

void TestShelfViews::trashWithItemsAndConfirmations()
{
    for (const QSize size : sizes) {
        ShelfFixture fixture;
        const QDateTime now = fixture.clock().now();
        Project *piece = fixture.project(QStringLiteral("What the river kept"));
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        piece->deletedAt.set(now.addDays(-3));
        Project *live = fixture.project(QStringLiteral("Salt"));
        Draft *draft = fixture.version(live, 2, QStringLiteral("A salt-white morning, and the sea."));
        // 28 days and 23 hours ago, chosen to fall between whole days for the countdown check
        // below.
        draft->deletedAt.set(now.addSecs(-(28 * 86400 + 23 * 3600)));
        fixture.clock().set(now);
        TrashView view(fixture.screenContext());
        view.resize(size);
        view.show();
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("itemCount"))->text(), QStringLiteral("2 items"));
        QStringList countdowns;
        for (const QLabel *l : view.findChildren<QLabel *>(QStringLiteral("trashCountdown")))
            countdowns.append(l->text());
        // 3 days gone and 27 left make a span of 30 days. The draft has 25 hours left and reads 2
        // days, so a part of a day counts as a whole one. The piece comes before the draft, which
        // the button index further down relies on.
        QCOMPARE(countdowns, (QStringList{"Auto-removes in 27 days", "Auto-removes in 2 days"}));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-trash-items-%1").arg(size.width())));

        // Delete Now asks first; Cancel changes nothing.
        shelfButton(&view, QStringLiteral("trashDelete"))->click();
        QVERIFY(view.confirmation());
        QCOMPARE(view.confirmation()->title(), QStringLiteral("Delete permanently?"));
        QVERIFY(windowScreenshot(&view, size, QStringLiteral("library-trash-confirm-%1").arg(size.width()),
                                 {view.confirmation()}));
        alertButton(view.confirmation(), QStringLiteral("Cancel"))->click();
        drainEvents();
        QVERIFY(!view.model().pendingDelete());
        // Looked up again by id, which shows the record is still in the context.
        QVERIFY(fixture.context().object<Project>(piece->id()));

        // The draft's Delete Now, confirmed, deletes it for good.
        const QUuid draftID = draft->id();
        // Cancel left both rows in place, so index 1 is still the draft's button.
        shelfButton(&view, QStringLiteral("trashDelete"), 1)->click();
        QCOMPARE(view.confirmation()->message(),
                 QStringLiteral("This draft and its critiques will be removed for good. This can't be undone."));
        alertButton(view.confirmation(), QStringLiteral("Delete Permanently"))->click();
        drainEvents();
        // Uses the id saved before the deletion, as the draft pointer must not be followed once
        // the record is gone.
        QVERIFY(!fixture.context().object<Draft>(draftID));

        // Empty Trash asks, then empties.
        shelfButton(&view, QStringLiteral("emptyTrashButton"))->click();
        QCOMPARE(view.confirmation()->title(), QStringLiteral("Empty the Trash?"));
        alertButton(view.confirmation(), QStringLiteral("Empty Trash"))->click();
        drainEvents();
        QCOMPARE(view.model().itemCount(), 0);
        // The button must hide in a view that is already open, not just in one opened on an empty
        // trash.
        QVERIFY(!shelfButton(&view, QStringLiteral("emptyTrashButton"))->isVisible());
    }
}

void TestShelfViews::orphanDraftRowOffersOnlyDelete()
{
    ShelfFixture fixture;
    // Inserted straight into the context with no project given, so this draft has no piece to go
    // back to. The second draft below belongs to a live piece.
    auto *orphan = fixture.context().insert(
        std::make_unique<Draft>(DraftKind::skeleton, QStringLiteral("Bones"), 1, fixture.clock()));
    orphan->deletedAt.set(fixture.clock().now());
    Project *piece = fixture.project(QStringLiteral("Live"));
    fixture.version(piece, 1, QStringLiteral("x"))->deletedAt.set(fixture.clock().now());
    TrashView view(fixture.screenContext());
    view.resize(1080, 720);
    view.show();
    const QList<QWidget *> rows = view.findChildren<QWidget *>(QStringLiteral("trashDraftRow"));
    QCOMPARE(rows.size(), 2);
    int restores = 0;
    for (QWidget *row : rows)
        restores += row->findChildren<QAbstractButton *>(QStringLiteral("trashRestore")).size();
    // Counted over both rows: one row offers restoring and the other does not.
    QCOMPARE(restores, 1);
}

QTEST_MAIN(TestShelfViews)
#include "tst_shelf_views.moc"
