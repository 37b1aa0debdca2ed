/*
 * Drives the models behind the Library, the Archive, the Trash and the Versions room with records
 * made by LibraryRecords. Each test hands the records' workspace to a model, then changes pieces,
 * drafts and tags directly and reads the model again, so an answer must follow the records as they
 * stand at that moment. Two kinds of time are moved by hand: records.clock() gives the dates
 * written on records, and records.waits().advance() lets pending debounce and hover waits come
 * due. Nothing sleeps, which is why the tests can check one millisecond before a limit and again
 * on it.
 */
#include "LibraryRecords.h"
#include "library/core/LibraryAtriumModel.h"
#include "library/core/ShelfModels.h"
#include "workspace/WorkspaceTrash.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

// Keeps the order of the list, so a comparison with the result checks the sorting of a model as
// well as which pieces it holds.
QStringList titles(const QList<Project *> &projects)
{
    QStringList found;
    for (const Project *project : projects)
        found.append(project->title());
    return found;
}

} // namespace

// The class has no fields: each slot builds its own LibraryRecords, so no test depends on another
// having run. Qt Test runs the private slots by itself, and takes the rows for a slot from the one
// with the same name plus "_data".
class TestShelfModels : public QObject {
    Q_OBJECT

private slots:
    void footerAndTrashCounts();
    void theEmptyLibraryWaitsForTheFirstOrTheNextPiece_data();
    void theEmptyLibraryWaitsForTheFirstOrTheNextPiece();
    void searchWithTagFilter();
    void searchWaitsForQuiet();
    void hoverSequence();
    void hoveredPieceGoneCountsAsNone();
    void heroActions();
    void archiveOrderAndActions();
    void trashListsAndCounts();
    void orphanDraftOnlyDeletes();
    void trashConfirmations();
    void versionsSelectionAndRestore();
};

void TestShelfModels::footerAndTrashCounts()
{
    // The records are declared before the model here and in the tests below. Locals are destroyed
    // in reverse order, so the model goes first, while the workspace it was given still exists.
    LibraryRecords records;
    LibraryAtriumModel model(records.workspace(), Qt::Monday, QTimeZone::utc());
    // A piece without a turn or a draft counts as a piece but not as in progress. The footer
    // leaves out parts whose count is zero, so it reads just "1 piece".
    Project *empty = records.project(QStringLiteral("Empty"));
    Q_UNUSED(empty);
    QCOMPARE(model.footerSummary(), QStringLiteral("1 piece"));
    // One piece for each way of being counted: Talking has an interview turn and no draft, Done
    // has a finalized draft, Drafting has an open one. Talking and Drafting make the 2 in
    // progress, Done the 1 final, and Empty only adds to the total of 4.
    Project *talking = records.project(QStringLiteral("Talking"), 2);
    records.turn(talking, InterviewSpeaker::mentor);
    Project *done = records.project(QStringLiteral("Done"), 3);
    records.version(done, 1, QStringLiteral("Text."))->finalizedAt.set(records.clock().now());
    Project *drafting = records.project(QStringLiteral("Drafting"), 4);
    Draft *loose = records.version(drafting, 1, QStringLiteral("Text."));
    QCOMPARE(model.footerSummary(), QStringLiteral("4 pieces \u00B7 2 in progress \u00B7 1 final"));

    QCOMPARE(model.trashCount(), 0);
    // A trashed draft of a live piece counts.
    loose->deletedAt.set(records.clock().now());
    QCOMPARE(model.trashCount(), 1);
    // A trashed piece counts once, its own trashed drafts not again.
    Project *gone = records.project(QStringLiteral("Gone"), 5);
    // Gone holds one trashed and one live draft. The count goes from 1 to 2, the loose draft plus
    // the piece itself; counting Gone's trashed draft as well would give 3.
    records.version(gone, 1, QStringLiteral("a"))->deletedAt.set(records.clock().now());
    records.version(gone, 2, QStringLiteral("b"));
    gone->deletedAt.set(records.clock().now());
    QCOMPARE(model.trashCount(), 2);
    // Archived pieces leave the list and the counts.
    done->archivedAt.set(records.clock().now());
    // Archiving Done takes away the only final piece, so the "final" part leaves the footer below
    // altogether. Gone is in the Trash, which leaves Empty, Talking and Drafting as the 3 pieces,
    // with Talking alone in progress.
    QCOMPARE(model.archivedProjects().size(), 1);
    // The drafting piece's only draft is in the Trash: no longer in progress.
    QCOMPARE(model.footerSummary(), QStringLiteral("3 pieces \u00B7 1 in progress"));
    // Drafting was made with 4, the highest number among the three pieces left, and stays first
    // although its only draft is in the Trash.
    QCOMPARE(model.projects().first()->title(), QStringLiteral("Drafting"));
}

// The text and the tag narrow the list together: a piece must satisfy both. The steps set each one
// alone, then both, then clear them, because clearing one must not disturb the other.
void TestShelfModels::searchWithTagFilter()
{
    LibraryRecords records;
    LibraryAtriumModel model(records.workspace(), Qt::Monday, QTimeZone::utc());
    Project *resume = records.project(QStringLiteral("My résumé"), 1);
    Project *seed = records.project(QStringLiteral("Letter"), 2);
    // The word is in the seed text and not in the title, so Letter is found only if the search
    // reads seeds too. Poem, below, has the word only in a draft and must stay out.
    seed->seedText.set(QStringLiteral("about a resume gap"));
    Project *other = records.project(QStringLiteral("Poem"), 3);
    records.version(other, 1, QStringLiteral("resume inside a draft"));
    Tag *work = records.tag(QStringLiteral("work"));
    Tag *apple = records.tag(QStringLiteral("Apple"));
    resume->tags.insert(work);
    other->tags.insert(work);
    other->tags.insert(apple);
    // This tag sits on an archived piece alone, so it must be missing from the tags on offer. The
    // other two were made in the order work, Apple and are expected the other way round, which
    // shows that the list is not in order of creation.
    Tag *archivedOnly = records.tag(QStringLiteral("zzz"));
    Project *shelved = records.project(QStringLiteral("Shelved"), 4);
    shelved->tags.insert(archivedOnly);
    shelved->archivedAt.set(records.clock().now());

    QStringList tagNames;
    for (const Tag *tag : model.allTags())
        tagNames.append(tag->name());
    QCOMPARE(tagNames, (QStringList{"Apple", "work"}));

    // The query has outer spaces, capitals and an accent. It must still find "My résumé" by its
    // title and "a resume gap" in the seed of Letter, so spaces around it, case and accents are
    // all ignored.
    model.setSearchText(QStringLiteral("  RÉSUME "));
    records.waits().advance(LibraryAtriumModel::debounceDelay);
    QCOMPARE(titles(model.visibleProjects()), (QStringList{"Letter", "My résumé"}));
    // Letter matches the text but carries no tag, so it drops out. The single piece left makes a
    // single bucket: groups without a visible piece are not kept.
    model.chooseTag(work->id());
    QCOMPARE(titles(model.visibleProjects()), (QStringList{"My résumé"}));
    QCOMPARE(model.buckets().size(), 1);
    // Clearing the search leaves the tag in force.
    model.setSearchText(QString());
    records.waits().advance(LibraryAtriumModel::debounceDelay);
    QCOMPARE(titles(model.visibleProjects()), (QStringList{"Poem", "My résumé"}));
    // The chosen chip again clears the filter.
    model.chooseTag(work->id());
    QVERIFY(!model.activeTagFilter());
    // Letter, My résumé and Poem are back. Shelved is archived and stays out even with no filter
    // at all.
    QCOMPARE(model.visibleProjects().size(), 3);
    // Text only inside a draft is not searched from the Library.
    model.setSearchText(QStringLiteral("inside"));
    records.waits().advance(LibraryAtriumModel::debounceDelay);
    QVERIFY(model.visibleProjects().isEmpty());
    QCOMPARE(model.noMatchMessage(), QStringLiteral("No pieces match \"inside\"."));
    // The hero does not depend on the filter: with no visible piece it is still Poem, the newest
    // on the desk. Shelved was made with a higher number, but an archived piece cannot be the
    // hero.
    QCOMPARE(model.heroProject(), other);
    // A tag is chosen first so that the clearing has both things to undo. The tag and the typed
    // text go at once, while the query in force waits for the debounce like any other change of
    // the text.
    model.chooseTag(apple->id());
    model.clearSearchAndFilter();
    QVERIFY(!model.activeTagFilter());
    QCOMPARE(model.searchText(), QString());
    // Until the quiet time passes, the old query still filters.
    QCOMPARE(model.noMatchMessage(), QStringLiteral("No pieces match \"inside\"."));
    records.waits().advance(LibraryAtriumModel::debounceDelay);
    QCOMPARE(model.visibleProjects().size(), 3);
}

void TestShelfModels::theEmptyLibraryWaitsForTheFirstOrTheNextPiece_data()
{
    // setAside says how the only piece left the desk, and piece is the word expected in the
    // invitation. The first row makes no piece at all; the other two make one and put it away.
    QTest::addColumn<QString>("setAside");
    QTest::addColumn<QString>("piece");
    QTest::newRow("no piece yet") << QString() << QStringLiteral("first");
    QTest::newRow("the only piece archived") << QStringLiteral("archive") << QStringLiteral("next");
    QTest::newRow("the only piece in the Trash") << QStringLiteral("trash") << QStringLiteral("next");
}

// A writer whose pieces sit in the Archive or the Trash is not told that a
// first piece is still to come.
void TestShelfModels::theEmptyLibraryWaitsForTheFirstOrTheNextPiece()
{
    QFETCH(QString, setAside);
    QFETCH(QString, piece);
    LibraryRecords records;
    LibraryAtriumModel model(records.workspace(), Qt::Monday, QTimeZone::utc());
    // The conditional has to yield the property of the piece itself. Setting a copy would leave
    // the piece on the desk, and isEmptyLibrary() below would then be false.
    if (!setAside.isEmpty()) {
        Project *only = records.project(QStringLiteral("Only"));
        (setAside == u"archive" ? only->archivedAt : only->deletedAt).set(records.clock().now());
    }
    QVERIFY(model.isEmptyLibrary());
    QCOMPARE(model.emptyLibraryInvitation(),
             QStringLiteral("Scrivet is here when you are. Your %1 piece will land on this desk and stay close "
                            "\u2014 drafts and versions, the slow arc of revision.")
                 .arg(piece));
}

// Every new text starts the 250 ms of quiet again. Measuring from the first letter instead would
// send a half-typed query while the writer is still typing.
void TestShelfModels::searchWaitsForQuiet()
{
    LibraryRecords records;
    LibraryAtriumModel model(records.workspace(), Qt::Monday, QTimeZone::utc());
    QSignalSpy filtered(&model, &LibraryAtriumModel::debouncedQueryChanged);
    model.expandSearch();
    QVERIFY(model.isSearchExpanded());
    model.setSearchText(QStringLiteral("o"));
    records.waits().advance(100ms);
    model.setSearchText(QStringLiteral("ow"));
    records.waits().advance(100ms);
    model.setSearchText(QStringLiteral("owl"));
    // By now 449 ms have passed since "o" but only 249 since "owl", so no query may have gone out.
    // The next millisecond completes the 250.
    records.waits().advance(249ms);
    QCOMPARE(filtered.count(), 0);
    records.waits().advance(1ms);
    // One signal for three texts: "o" and "ow" were replaced before their quiet time was over and
    // are never announced.
    QCOMPARE(filtered.count(), 1);
    QCOMPARE(model.debouncedQuery(), QStringLiteral("owl"));
    // The xmark closes at once; the query empties after the quiet time.
    model.closeSearch();
    QVERIFY(!model.isSearchExpanded());
    QCOMPARE(model.debouncedQuery(), QStringLiteral("owl"));
    records.waits().advance(250ms);
    QCOMPARE(model.debouncedQuery(), QString());
    // Emptying the query is announced like any other change, which makes the second signal.
    QCOMPARE(filtered.count(), 2);
}

// Follows the card through its whole timeline. A hover must rest 140 ms before the card fades, the
// piece is swapped 320 ms later, and the card comes back 20 ms after that, 480 ms in all. Leaving
// waits 380 ms and then goes through the same fade and swap.
void TestShelfModels::hoverSequence()
{
    LibraryRecords records;
    LibraryAtriumModel model(records.workspace(), Qt::Monday, QTimeZone::utc());
    Project *a = records.project(QStringLiteral("A"), 1);
    Project *b = records.project(QStringLiteral("B"), 2);
    Project *c = records.project(QStringLiteral("C"), 3);
    QCOMPARE(model.heroProject(), c);
    QSignalSpy swapped(&model, &LibraryAtriumModel::hoveredProjectChanged);

    // Passing across rows in under 0.14 s each previews none of them.
    model.hoverBegan(a->id());
    records.waits().advance(100ms);
    model.hoverEnded();
    model.hoverBegan(b->id());
    // The pointer has been over rows for 200 ms in all, but for only 100 ms on each. The card must
    // be untouched, since the time spent on A does not count for B.
    records.waits().advance(100ms);
    QCOMPARE(model.heroOpacity(), 1.0);
    QVERIFY(!model.isPreviewing());
    // Resting on the last previews it: fade out, swap, fade back.
    records.waits().advance(40ms);
    // B has now rested 100 + 40 = 140 ms. The fade has begun, but the piece on the card has not
    // been swapped yet, so isPreviewing() is still false.
    QCOMPARE(model.heroOpacity(), LibraryAtriumModel::fadedOpacity);
    QCOMPARE(model.heroLift(), LibraryAtriumModel::fadedLift);
    QVERIFY(!model.isPreviewing());
    records.waits().advance(320ms);
    QCOMPARE(model.heroProject(), b);
    QVERIFY(model.isActive(*b));
    QVERIFY(!model.isActive(*a));
    // The swap happens while the card is faded, so the change of piece is not seen at full
    // opacity. Only the further 20 ms bring opacity and lift back.
    QCOMPARE(model.heroOpacity(), LibraryAtriumModel::fadedOpacity);
    records.waits().advance(20ms);
    QCOMPARE(model.heroOpacity(), 1.0);
    QCOMPARE(model.heroLift(), 0.0);
    // Only the swap to B was announced. The hover on A ended before its 140 ms and left no trace.
    QCOMPARE(swapped.count(), 1);

    // Leaving returns the card to the newest piece after 0.38 s and the fade.
    model.hoverEnded();
    // One millisecond short of the 380, so the preview still stands. The next advance adds that
    // millisecond and the 320 ms of the fade, which brings the newest piece, C, back.
    records.waits().advance(379ms);
    QCOMPARE(model.heroOpacity(), 1.0);
    records.waits().advance(1ms + 320ms);
    QCOMPARE(model.heroProject(), c);
    QVERIFY(!model.isPreviewing());
    records.waits().advance(20ms);
    QCOMPARE(model.heroOpacity(), 1.0);

    // A swap cancelled halfway does nothing more; the newer one restores the card.
    model.hoverBegan(a->id());
    // This takes A through its 140 ms of rest and 100 ms into its fade. The card is already dim
    // when B takes over.
    records.waits().advance(140ms + 100ms);
    QCOMPARE(model.heroOpacity(), LibraryAtriumModel::fadedOpacity);
    model.hoverBegan(b->id());
    // A's fade would end exactly here, 100 + 220 = 320 ms, and must not swap A in. B has rested
    // its 140 ms and is 80 ms into its own fade, so nothing is previewed yet.
    records.waits().advance(220ms);
    QVERIFY(!model.isPreviewing());
    // B needs 480 ms from its hover and has had 220. The 480 added here are more than enough to
    // finish the swap and bring the opacity back to 1.
    records.waits().advance(140ms + 320ms + 20ms);
    QCOMPARE(model.heroProject(), b);
    QCOMPARE(model.heroOpacity(), 1.0);
}

void TestShelfModels::hoveredPieceGoneCountsAsNone()
{
    LibraryRecords records;
    LibraryAtriumModel model(records.workspace(), Qt::Monday, QTimeZone::utc());
    Project *a = records.project(QStringLiteral("A"), 1);
    Project *b = records.project(QStringLiteral("B"), 2);
    model.hoverBegan(a->id());
    records.waits().advance(1s);
    QCOMPARE(model.heroProject(), a);
    // No wait is advanced after this: the card must drop the trashed piece on the next read,
    // although the hover on it was never ended. Removing the record from the context a few lines
    // down must leave the answer the same.
    a->deletedAt.set(records.clock().now());
    QCOMPARE(model.heroProject(), b);
    QVERIFY(!model.isPreviewing());
    records.context().remove(a);
    QCOMPARE(model.heroProject(), b);
    // A model gone before its waits come due leaves them without effect.
    auto *gone = new LibraryAtriumModel(records.workspace(), Qt::Monday, QTimeZone::utc());
    // The hover leaves a wait pending when the model is deleted, and the last advance goes well
    // past its 140 ms. There is no result to compare: a wait that still reached the model would
    // show itself only by crashing or under a memory checker.
    gone->hoverBegan(b->id());
    delete gone;
    records.waits().advance(1s);
}

void TestShelfModels::heroActions()
{
    LibraryRecords records;
    LibraryAtriumModel model(records.workspace(), Qt::Monday, QTimeZone::utc());
    Project *a = records.project(QStringLiteral("A"), 1);
    Project *b = records.project(QStringLiteral("B"), 2);
    // The hero is B, the newer piece, and continuing it leads to the room recorded here. A has no
    // room set in this test, and opening it leads to the workshop.
    b->setLastVisitedRoom(ProjectRoom::critique);
    model.continueHero();
    QCOMPARE(records.workspace().activeProject(), b);
    QCOMPARE(records.workspace().location(), WorkspaceLocation::critique);
    records.workspace().openLibrary();
    model.openPiece(a->id());
    QCOMPARE(records.workspace().activeProject(), a);
    QCOMPARE(records.workspace().location(), WorkspaceLocation::workshop);
    // Versions remembers the place it was opened from, so the workspace has to be in the Library
    // before openHeroVersions() for the return location to be the Library.
    records.workspace().openLibrary();
    model.openHeroVersions();
    QCOMPARE(records.workspace().location(), WorkspaceLocation::versions);
    QCOMPARE(records.workspace().versionsReturnLocation(), WorkspaceLocation::library);
    model.openArchive();
    QCOMPARE(records.workspace().location(), WorkspaceLocation::archive);
    model.openTrash();
    QCOMPARE(records.workspace().location(), WorkspaceLocation::trash);
}

void TestShelfModels::archiveOrderAndActions()
{
    LibraryRecords records;
    ArchiveModel model(records.workspace());
    // An empty archive gives no count text at all rather than "0 pieces". The Trash model does the
    // same.
    QVERIFY(!model.countText());
    Project *older = records.project(QStringLiteral("Older"), 1);
    Project *newer = records.project(QStringLiteral("Newer"), 2);
    Project *trashed = records.project(QStringLiteral("Trashed"), 3);
    // The latest archived piece comes first. Trashed has the latest archive date of the three, but
    // the Trash takes precedence over the Archive, so it is neither listed nor counted.
    older->archivedAt.set(WorkspaceFixture::at(5));
    newer->archivedAt.set(WorkspaceFixture::at(6));
    trashed->archivedAt.set(WorkspaceFixture::at(7));
    trashed->deletedAt.set(WorkspaceFixture::at(7));
    QCOMPARE(titles(model.archivedProjects()), (QStringList{"Newer", "Older"}));
    QCOMPARE(model.countText(), std::optional(QStringLiteral("2 pieces")));
    // Opening an archived piece only makes it active. It stays archived until moveToLibrary()
    // clears the date, and then only Newer is left to count.
    model.open(older->id());
    QCOMPARE(records.workspace().activeProject(), older);
    QVERIFY(older->archivedAt());
    model.moveToLibrary(older->id());
    QVERIFY(!older->archivedAt());
    QCOMPARE(model.countText(), std::optional(QStringLiteral("1 piece")));
    model.moveToTrash(newer->id());
    QVERIFY(newer->deletedAt());
    QVERIFY(model.archivedProjects().isEmpty());
    model.back();
    QCOMPARE(records.workspace().location(), WorkspaceLocation::library);
}

void TestShelfModels::trashListsAndCounts()
{
    LibraryRecords records;
    TrashModel model(records.workspace());
    QVERIFY(!model.countText());
    Project *piece = records.project(QStringLiteral("Piece"), 1);
    records.version(piece, 1, QStringLiteral("a"));
    Draft *alone = records.version(piece, 2, QStringLiteral("b"));
    records.version(piece, 3, QStringLiteral("c"));
    // The clock is moved between the two steps, so the draft and its piece carry different dates
    // in the Trash. The clock then stays at the moment the piece was trashed, which is why its
    // countdown shows the full 30 days.
    records.clock().set(WorkspaceFixture::at(2));
    alone->deletedAt.set(records.clock().now());
    records.clock().set(WorkspaceFixture::at(3));
    piece->deletedAt.set(records.clock().now());
    // The piece stands for its drafts.
    QCOMPARE(model.projectRows().size(), 1);
    QVERIFY(model.draftRows().isEmpty());
    QCOMPARE(model.countText(), std::optional(QStringLiteral("1 item")));
    QCOMPARE(model.projectRows().first().countdown, std::optional(QStringLiteral("Auto-removes in 30 days")));
    // Restoring the piece does not restore the draft that was trashed before it. That draft now
    // gets a row of its own, so the count stays at 1 item though it stands for something else. The
    // other two drafts were never trashed themselves.
    model.restore(model.projectRows().first());
    QVERIFY(!piece->deletedAt());
    QCOMPARE(model.draftRows().size(), 1);
    QCOMPARE(model.draftRows().first().id, alone->id());
    QCOMPARE(model.countText(), std::optional(QStringLiteral("1 item")));
    // With the preference off, a row read afterwards has no countdown and the notice changes its
    // wording. The row itself stays and can still be restored.
    records.preferences().setValue(QStringLiteral("autoEmptyTrash30Days"), false);
    QVERIFY(!model.draftRows().first().countdown);
    QVERIFY(model.notice().startsWith(QStringLiteral("Auto-clean is off")));
    model.restore(model.draftRows().first());
    QVERIFY(!alone->deletedAt());
    QVERIFY(!model.countText());
}

void TestShelfModels::orphanDraftOnlyDeletes()
{
    LibraryRecords records;
    TrashModel model(records.workspace());
    // The draft goes straight into the context without a piece. There is then no piece to name it
    // or to take it back: the row gets its title from the kind of draft, not from the body "Lost
    // words", and cannot be restored.
    auto *orphan = records.context().insert(
        std::make_unique<Draft>(DraftKind::pastedDraft, QStringLiteral("Lost words"), 1, records.clock()));
    orphan->deletedAt.set(records.clock().now());
    const QList<TrashModel::Row> rows = model.draftRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().title, QStringLiteral("Pasted draft"));
    QVERIFY(!rows.first().canRestore);
    // Restoring it anyway changes nothing.
    model.restore(rows.first());
    QVERIFY(orphan->deletedAt());
    model.requestDelete(rows.first());
    model.confirmDelete();
    QVERIFY(model.draftRows().isEmpty());
}

void TestShelfModels::trashConfirmations()
{
    LibraryRecords records;
    TrashModel model(records.workspace());
    Project *piece = records.project(QStringLiteral("Piece"), 1);
    Project *other = records.project(QStringLiteral("Other"), 2);
    Draft *draft = records.version(other, 1, QStringLiteral("x"));
    piece->deletedAt.set(records.clock().now());
    draft->deletedAt.set(records.clock().now());
    // The piece is made active so that the test can see its deletion clear the active project.
    // Otherwise the workspace would keep pointing at a piece that is gone.
    records.workspace().setActiveProject(piece);
    // The ids are taken before anything is deleted. Afterwards the pointers must not be used, and
    // the records are looked up by id to show that they are gone.
    const QUuid pieceID = piece->id();
    const QUuid draftID = draft->id();

    // Cancel changes nothing.
    model.requestDelete(model.projectRows().first());
    QVERIFY(model.pendingDelete());
    QVERIFY(model.deleteMessage().startsWith(QStringLiteral("This piece and everything in it")));
    model.cancelDelete();
    QVERIFY(!model.pendingDelete());
    QCOMPARE(model.itemCount(), 2);

    model.requestDelete(model.projectRows().first());
    model.confirmDelete();
    QVERIFY(!model.pendingDelete());
    QVERIFY(!records.context().object<Project>(pieceID));
    QVERIFY(!records.workspace().activeProject());

    model.requestDelete(model.draftRows().first());
    QCOMPARE(model.deleteMessage(),
             QStringLiteral("This draft and its critiques will be removed for good. This can't be undone."));
    model.confirmDelete();
    QVERIFY(!records.context().object<Draft>(draftID));
    // The number is not given again.
    QCOMPARE(other->nextDraftVersion(std::nullopt), 2);

    Project *third = records.project(QStringLiteral("Third"), 3);
    third->deletedAt.set(records.clock().now());
    // Emptying goes through the same two steps as a single deletion: a request, then a
    // confirmation or a cancel. Third is the only item left, so the count stays 1 after the cancel
    // and falls to 0 after the confirmation.
    model.requestEmptyTrash();
    QVERIFY(model.isConfirmingEmpty());
    model.cancelEmptyTrash();
    QCOMPARE(model.itemCount(), 1);
    model.requestEmptyTrash();
    model.confirmEmptyTrash();
    QVERIFY(!model.isConfirmingEmpty());
    QCOMPARE(model.itemCount(), 0);
}

void TestShelfModels::versionsSelectionAndRestore()
{
    LibraryRecords records;
    Project *piece = records.project(QStringLiteral("Piece"), 1, Phase::composition);
    Prompt *prompt = records.prompt(piece, QStringLiteral("Q"));
    Draft *empty = records.version(piece, 1, QString(), prompt->id());
    Draft *v2 = records.version(piece, 2, QStringLiteral("Two."), prompt->id());
    Draft *v3 = records.version(piece, 3, QStringLiteral("Three."), prompt->id());
    records.workspace().openLibrary();
    records.workspace().openVersionsFromLibrary(*piece, nullptr);
    QCOMPARE(records.workspace().activePrompt(), prompt);
    VersionsModel model(records.workspace(), *piece, Qt::Monday, QTimeZone::utc());
    QCOMPARE(model.countPill(), std::optional(QStringLiteral("3 versions")));
    QCOMPARE(model.backLabel(), QStringLiteral("Library"));
    QCOMPARE(model.backToolTip(), QStringLiteral("Back to Library"));
    model.selectCurrentIfNone();
    // With nothing selected, the newest version is taken. It is already the current text, so there
    // is nothing to restore, and it is compared with the version just before it.
    QCOMPARE(model.selectedDraft(), v3);
    QVERIFY(!model.offersRestore());
    QCOMPARE(model.comparisonBase(), v2);
    // An empty version is not offered for restoring.
    model.select(empty->id());
    QVERIFY(!model.offersRestore());
    // Restoring checks the same condition as the offer: with an empty version selected the call
    // does nothing, and the workspace stays in Versions.
    model.restoreSelected();
    QCOMPARE(records.workspace().location(), WorkspaceLocation::versions);
    model.select(v2->id());
    QVERIFY(model.offersRestore());
    // A selection that leaves the list points at nothing, without falling back.
    v2->deletedAt.set(records.clock().now());
    QVERIFY(!model.selectedDraft());
    QVERIFY(!model.offersRestore());
    // Bringing the draft back from the Trash makes the old selection valid again with no new call
    // to select(), so the restore that follows acts on version 2.
    v2->deletedAt.set(std::nullopt);
    model.restoreSelected();
    QCOMPARE(records.workspace().location(), WorkspaceLocation::workshop);
    // A restore adds a version and overwrites none. The three old ones stay, and a fourth with the
    // text of version 2 stands first.
    QCOMPARE(model.versions().size(), 4);
    QCOMPARE(model.versions().first()->body(), QStringLiteral("Two."));
    // The restore moved to the workshop, so the location is set back by hand. back() then still
    // leads to the Library, where Versions was opened from.
    records.workspace().setLocation(WorkspaceLocation::versions);
    model.back();
    QCOMPARE(records.workspace().location(), WorkspaceLocation::library);
}

// Runs without a display, since no widget or window is made. The include after it is needed
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestShelfModels)
#include "tst_shelf_models.moc"
