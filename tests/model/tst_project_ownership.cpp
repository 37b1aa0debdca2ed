/*
 * Checks which records the store removes along with a project and which it leaves. One test
 * deletes a project, saves, and then inserts records that point at it, expecting none of them to
 * be stored. The other fills two projects with the same set of records, deletes them in turn and
 * counts table rows after each reopen. The counts depend on the table list and on what fill()
 * inserts, so the two have to change together. Records are looked up again by id after a reopen,
 * and pointers from before it are not used.
 */
#include "RecordStoreFixture.h"
#include "model/brief/BriefDocument.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/critique/ReviewSnippet.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Prompt.h"
#include "model/project/Tag.h"

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// Each name here needs a matching insert in fill(), or the row counts below fail. fill() adds one
// row per table, except CritiqueFinding, which gets two. Tag is left out on purpose, since tags
// outlive the projects that use them.
const QStringList ownedTables{
    u"Prompt"_s,          u"InterviewTurn"_s,       u"Draft"_s,
    u"CritiqueResult"_s,  u"CritiqueFinding"_s,     u"CritiqueConfirmation"_s,
    u"WorkingNote"_s,     u"AssemblyBlock"_s,       u"Paragraph"_s,
    u"CompositionTurn"_s, u"DiscussionQueueItem"_s, u"ReviewNote"_s,
    u"ReviewSnippet"_s,   u"ReviewResult"_s,        u"ReviewChange"_s,
    u"BriefDocument"_s,
};

// One record of every kind a project owns, reached from the project down.
void fill(RecordStore &store, Project *project, Tag *tag)
{
    store::Context &c = store.context();
    const Clock &clock = store.clock();
    auto *prompt = c.insert(std::make_unique<Prompt>(u"Why?"_s, std::nullopt, 0, Phase::composition, project, clock));
    // Later records take the prompt's id rather than a pointer to it, so only their project or
    // parent link ties them to an owner.
    const QUuid promptID = prompt->id();
    c.insert(std::make_unique<InterviewTurn>(InterviewSpeaker::writer, u"a"_s, 0, promptID, clock))
        ->project.set(project);
    auto *draft = c.insert(std::make_unique<Draft>(DraftKind::fullDraft, u"Body"_s, 1, clock));
    draft->project.set(project);
    // The id is made first because the same value goes into both the record and the name of its
    // results file.
    const QUuid readingID = newUuid();
    auto *reading = c.insert(std::make_unique<CritiqueResult>(readingID, CritiqueResult::Reading{}, clock.now(),
                                                              CritiqueResult::resultsFileName(readingID)));
    reading->draft.set(draft);
    // This finding is linked to the critique only, so deleting the project has to reach it by way
    // of the draft and the reading. The second finding below is linked straight to the project
    // instead, which is why this table counts two rows per project.
    auto *finding = c.insert(std::make_unique<CritiqueFinding>(newUuid(), CritiqueFinding::Observation{}, clock.now()));
    finding->critique.set(reading);
    c.insert(std::make_unique<CritiqueConfirmation>(newUuid(), CritiqueConfirmation::Observation{}, clock.now()))
        ->critique.set(reading);
    c.insert(std::make_unique<CritiqueFinding>(newUuid(), CritiqueFinding::Observation{}, clock.now()))
        ->project.set(project);
    c.insert(std::make_unique<WorkingNote>(WorkingNote::Material{u"note"_s}, clock))->project.set(project);
    c.insert(std::make_unique<AssemblyBlock>(AssemblyBlock::Content{}, 0, promptID, clock))->project.set(project);
    c.insert(std::make_unique<Paragraph>(u"para"_s, 0, clock))->project.set(project);
    c.insert(std::make_unique<CompositionTurn>(u"writer"_s, u"t"_s, 0, promptID, std::nullopt, false, clock))
        ->project.set(project);
    // The finding is not queued yet, so this call adds one queue item. A second call with the same
    // finding would take it out again and leave the count at zero.
    DiscussionQueueItem::toggle(c, *project, *finding, clock);
    c.insert(std::make_unique<ReviewNote>(std::nullopt, u"tighten"_s, std::nullopt, promptID, clock))
        ->project.set(project);
    c.insert(std::make_unique<ReviewSnippet>(u"kept"_s, std::nullopt, promptID, clock))->project.set(project);
    auto *result = c.insert(std::make_unique<ReviewResult>(u"reply"_s, clock));
    result->project.set(project);
    // The change has no link to the project, so it can only go when its result goes.
    c.insert(std::make_unique<ReviewChange>(0, u"b"_s, u"a"_s, ReviewChangeKind::modified, true, 0))
        ->result.set(result);
    c.insert(std::make_unique<BriefDocument>(BriefRole::prompt, u"Brief"_s, u"text"_s, std::nullopt, clock))
        ->project.set(project);
    // Both projects are given the same tag, so deleting one of them must leave the tag in place
    // for the other.
    project->tags.insert(tag);
}

} // namespace

class TestProjectOwnership : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A model call that finishes after the writer deleted the piece still
    // holds pointers to it. What it makes is not stored, and the saves that
    // follow go through.
    void aLateResultForADeletedPieceIsNotStored()
    {
        RecordStore store;
        store::Context &c = store.context();
        Project *piece = store.newProject(u"Deleted"_s);
        Project *other = store.newProject(u"Kept"_s);
        auto *draft = c.insert(std::make_unique<Draft>(DraftKind::fullDraft, u"Body"_s, 1, store.clock()));
        draft->project.set(piece);
        // This save comes first so that the piece and its draft are stored records by the time
        // they are removed.
        QVERIFY(c.save());

        c.remove(piece);
        // The piece and draft pointers are used again after this save, so the test relies on the
        // context keeping removed objects readable.
        QVERIFY(c.save());

        // The three late records reach the deleted piece in different ways: the prompt through its
        // constructor, the reading through the deleted draft, and the note through a link set
        // after insertion.
        auto *prompt =
            c.insert(std::make_unique<Prompt>(u"Late?"_s, std::nullopt, 0, Phase::composition, piece, store.clock()));
        const QUuid readingID = newUuid();
        auto *reading = c.insert(
            std::make_unique<CritiqueResult>(readingID, CritiqueResult::Reading{}, store.clock().now(), QString()));
        reading->draft.set(draft);
        auto *note = c.insert(std::make_unique<WorkingNote>(WorkingNote::Material{u"late"_s}, store.clock()));
        note->project.set(piece);
        // insert() still hands back a usable pointer, so a caller learns that the record was
        // dropped from isDeleted(), not from a null.
        QVERIFY(prompt->isDeleted() && reading->isDeleted() && note->isDeleted());
        QVERIFY(c.save());

        other->title.set(u"Edited"_s);
        QVERIFY(c.save());
        // Draft is in this list because its one row was saved earlier and has to go with the
        // piece, although only the piece was passed to remove().
        for (const QString &table : {u"Prompt"_s, u"CritiqueResult"_s, u"WorkingNote"_s, u"Draft"_s})
            QCOMPARE(store.rows(table), 0);
        QCOMPARE(store.reload<Project>(other->id())->title(), u"Edited"_s);
    }

    void deletingAProjectDeletesEverythingItOwns()
    {
        RecordStore store;
        auto *tag =
            store.context().insert(std::make_unique<Tag>(newUuid(), u"Essays"_s, TagColor{}, store.clock().now()));
        Project *doomed = store.newProject(u"Doomed"_s);
        Project *kept = store.newProject(u"Kept"_s);
        fill(store, doomed, tag);
        fill(store, kept, tag);
        // The ids are copied out before the reopen, because the projects are fetched again by id
        // afterwards.
        const QUuid doomedID = doomed->id();
        const QUuid keptID = kept->id();
        // There is no save() in this test, so the counts rely on reopen() writing pending changes
        // first.
        store.reopen();
        // Two projects with two findings each make 4 rows, and the other tables have 2. The table
        // name is passed as the message so that a failure says which kind of record is wrong.
        for (const QString &table : ownedTables)
            QVERIFY2(store.rows(table) == (table == u"CritiqueFinding" ? 4 : 2), qPrintable(table));

        store.context().remove(store.context().object<Project>(doomedID));
        store.reopen();
        for (const QString &table : ownedTables)
            QVERIFY2(store.rows(table) == (table == u"CritiqueFinding" ? 2 : 1), qPrintable(table));
        QCOMPARE(store.rows(u"Tag"_s), 1);
        QVERIFY(!store.context().object<Project>(doomedID));
        Project *survivor = store.context().object<Project>(keptID);
        QVERIFY(survivor);
        QCOMPARE(survivor->tags().size(), 1);
        // The survivor owns two findings, but only the one linked straight to the project counts
        // here. The one under the critique does not.
        QCOMPARE(survivor->passageFindings().size(), 1);
        QCOMPARE(survivor->reviewResults().first()->changes().size(), 1);

        // With the last project gone the owned tables must be empty, while the tag stays even
        // though no project uses it.
        store.context().remove(survivor);
        store.reopen();
        for (const QString &table : ownedTables)
            QVERIFY2(store.rows(table) == 0, qPrintable(table));
        QCOMPARE(store.rows(u"Tag"_s), 1);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it, or
// the meta-object code is missing when linking.
QTEST_GUILESS_MAIN(TestProjectOwnership)
#include "tst_project_ownership.moc"
