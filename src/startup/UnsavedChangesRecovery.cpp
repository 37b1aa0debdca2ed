#include "startup/UnsavedChangesRecovery.h"

#include "startup/ChangesTheRoomHolds_p.h"
#include "startup/FileToPutAside.h"
#include "startup/OlderThanTheStore_p.h"
#include "startup/UnsavedChangesNotice.h"

#include "app/FileError.h"
#include "composition/core/CompositionBuffer.h"
#include "core/JsonError.h"
#include "core/Text.h"
#include "core/Uuid.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/ParagraphOrder.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "store/Entity.h"
#include "store/PendingRecords.h"
#include "workspace/UnsentMessages.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceTrash.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace scrivet::UnsavedChangesRecovery {

namespace {

using Entry = UnsavedChangesFile::Entry;

void log(const QString &line)
{
    qWarning("%s", qUtf8Printable(QStringLiteral("[UnsavedChangesRecovery] ") + line));
}

QList<Paragraph *> paragraphsOf(Project &project, const std::optional<QUuid> &promptID)
{
    QList<Paragraph *> found;
    for (Paragraph *paragraph : project.paragraphs()) {
        if (paragraph->promptID() == promptID)
            found.append(paragraph);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Paragraph *a, const Paragraph *b) { return a->orderIndex() < b->orderIndex(); });
    return found;
}

QString draftText(Project &project, const std::optional<QUuid> &promptID)
{
    QStringList contents;
    for (const Paragraph *paragraph : paragraphsOf(project, promptID))
        contents.append(paragraph->content());
    return contents.join(QStringLiteral("\n\n"));
}

// Whether each paragraph of `older` starts the paragraph of `draft` in its
// place: the writer only typed on.
bool typedOnInPlace(const QStringList &older, const QStringList &draft)
{
    return older.size() <= draft.size() &&
        std::ranges::equal(older, draft.first(older.size()),
                           [](const QString &was, const QString &is) { return is.startsWith(was); });
}

// Whether `draft` holds each paragraph of `older` whole, in any place.
bool holdsEveryParagraph(const QStringList &older, QStringList draft)
{
    return std::ranges::all_of(older, [&draft](const QString &paragraph) { return draft.removeOne(paragraph); });
}

// Whether the draft of the piece and prompt holds every paragraph of the
// text, whole or typed on: a version of it would keep nothing the draft does
// not.
bool draftHolds(Project &project, const std::optional<QUuid> &promptID, const QString &text)
{
    const QStringList draft = text::splitIntoParagraphs(draftText(project, promptID));
    const QStringList older = text::splitIntoParagraphs(text);
    return typedOnInPlace(older, draft) || holdsEveryParagraph(older, draft);
}

// Whether the changes delete for good the piece or the prompt the text is
// kept for: the text goes with it.
bool deletesThePlaceOf(const store::PendingRecords &changes, const Entry &entry)
{
    return std::ranges::any_of(changes.deletions, [&entry](const store::PendingRecords::Deletion &deletion) {
        return (deletion.entity == Project::staticEntity().name() && deletion.id == entry.projectID) ||
            (deletion.entity == Prompt::staticEntity().name() && deletion.id == entry.promptID);
    });
}

// The piece and prompt of every unsaved paragraph, in the order found.
QList<std::pair<Project *, std::optional<QUuid>>> unsavedDrafts(WorkspaceStore &workspace)
{
    QList<std::pair<Project *, std::optional<QUuid>>> drafts;
    const auto add = [&drafts](Project *project, const std::optional<QUuid> &promptID) {
        if (project && !drafts.contains(std::pair(project, promptID)))
            drafts.append({project, promptID});
    };
    for (store::Record *record : workspace.modelContext().unsavedRecords()) {
        if (&record->entity() == &Paragraph::staticEntity()) {
            auto *paragraph = static_cast<Paragraph *>(record);
            add(paragraph->project(), paragraph->promptID());
        } else if (record == workspace.activeProject()) {
            // A paragraph removed from the piece leaves only the piece changed.
            add(workspace.activeProject(),
                workspace.activePrompt() ? std::optional(workspace.activePrompt()->id()) : std::nullopt);
        }
    }
    return drafts;
}

// Commits `text` into the piece's paragraphs of the prompt as the editor
// commits typing: paragraphs of the same text keep their records and only
// new or moved ones are written. True when anything changed.
bool commitAsTyped(WorkspaceStore &workspace, Project &project, const std::optional<QUuid> &promptID,
                   const QString &text)
{
    store::Context &context = workspace.modelContext();
    const QStringList chunks = text::splitIntoParagraphs(text);
    const QList<Paragraph *> records = paragraphsOf(project, promptID);
    CompositionBuffer::RecordMatch match = CompositionBuffer::matchParagraphRecords(records, chunks);
    QList<std::optional<qint64>> order(chunks.size());
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        if (match.kept.at(i))
            order[i] = match.kept.at(i)->orderIndex();
    }
    const QList<qint64> orderIndexes = ParagraphOrder::assign(order);
    const QDateTime now = workspace.clock().now();
    bool changed = !match.leftover.isEmpty();
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        if (Paragraph *record = match.kept.at(i)) {
            if (record->orderIndex() != orderIndexes.at(i)) {
                record->orderIndex.set(orderIndexes.at(i));
                record->updatedAt.set(now);
                changed = true;
            }
            continue;
        }
        auto *record = context.insert(std::make_unique<Paragraph>(chunks.at(i), orderIndexes.at(i), workspace.clock()));
        record->promptID.set(promptID);
        record->setOrigin(ParagraphOrigin::writerOriginal);
        record->project.set(&project);
        project.noteDraftWritten();
        changed = true;
    }
    for (Paragraph *record : std::as_const(match.leftover)) {
        record->project.set(nullptr);
        context.remove(record);
    }
    if (changed)
        project.updatedAt.set(now);
    return changed;
}

// Keeps `text` as a version of the piece and prompt, unless a live version
// holds it already. True when a version was made.
bool keepAsVersion(WorkspaceStore &workspace, Project &project, const std::optional<QUuid> &promptID,
                   const QString &text)
{
    for (const Draft *draft : project.liveDrafts()) {
        if (draft->promptID() == promptID && draft->body() == text)
            return false;
    }
    workspace.mintDraftVersion(project, text, promptID, std::nullopt, nullptr);
    return true;
}

// A new piece for the texts of one piece that is gone, in its draft.
Project &newPieceFor(WorkspaceStore &workspace, const QList<Entry> &entries)
{
    QStringList texts;
    for (const Entry &entry : entries) {
        if (!texts.contains(entry.text))
            texts.append(entry.text);
    }
    auto *project = workspace.modelContext().insert(std::make_unique<Project>(QStringLiteral("Your last changes"),
                                                                              QString(), std::nullopt, std::nullopt,
                                                                              Phase::composition, workspace.clock()));
    commitAsTyped(workspace, *project, std::nullopt, texts.join(QStringLiteral("\n\n")));
    return *project;
}

// Whether the piece goes with this launch's purge of the Trash: text kept
// for it belongs in a new piece.
bool goesWithTheTrash(const WorkspaceStore &workspace, const Project &project)
{
    return project.deletedAt() && isAutoEmptyTrashEnabled(workspace.preferences()) &&
        WorkspaceTrash::isPastTrashWindow(*project.deletedAt(), workspace.clock().now());
}

// The piece a record belongs to, through its owners; none for a record of
// no piece.
const Project *pieceOf(store::Context &context, store::Record &record, int depth = 4)
{
    if (&record.entity() == &Project::staticEntity())
        return static_cast<const Project *>(&record);
    if (depth == 0)
        return nullptr;
    for (const store::ToOneDescriptor &owner : record.entity().toOnes()) {
        const std::optional<QUuid> id = owner.link(record).targetId();
        store::Record *target = id ? context.objectWithId(owner.target(), *id) : nullptr;
        if (const Project *piece = target ? pieceOf(context, *target, depth - 1) : nullptr)
            return piece;
    }
    return nullptr;
}

// What the file beside the store keeps: its texts, its other changes (none
// when it has none or they cannot be read), whether it was read only in
// part (or holds changes that cannot be read) and, once it is put aside,
// where it is kept.
struct Kept {
    KeptChangesFile::Contents contents;
    std::optional<store::PendingRecords> changes;
    bool readInPart = false;
    std::optional<QString> aside;
    // The entries (by their place) of pieces the store saved after they were
    // taken, and how many of its changes the store holds newer values of.
    QSet<qsizetype> olderEntries;
    qsizetype olderChanges = 0;
};

// The file's entries, each with the time it was taken: an entry taken with
// the others has the file's.
KeptChangesFile::Contents withTheirTimes(KeptChangesFile::Contents contents)
{
    for (Entry &entry : contents.entries) {
        if (!entry.takenAt)
            entry.takenAt = contents.takenAt;
    }
    return contents;
}

// Reads the file, once: none is there when nothing is read and it was not
// read in part. One read in part or not at all is to be put aside whole, so
// the next quit's text never takes its place; so is one whose changes this
// build cannot read.
Kept readKept(const UnsavedChangesFile &file)
{
    Kept kept;
    bool readWhole = false;
    try {
        kept.contents = withTheirTimes(file.readContents());
        if (kept.contents.readFrom.isEmpty())
            return kept;
        readWhole = !kept.contents.skippedSome;
    } catch (const FileError &error) {
        log(error.detail());
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds no entries: %2").arg(file.path(), error.detail()));
    }
    kept.readInPart = !readWhole;
    if (kept.contents.extra.isUndefined())
        return kept;
    try {
        kept.changes = store::PendingRecords::fromJson(kept.contents.extra);
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds changes that cannot be read: %2").arg(file.path(), error.detail()));
        kept.readInPart = true;
    }
    return kept;
}

// Leaves out the texts of the pieces and prompts the kept changes delete for
// good.
void dropTextsDeletedForGood(Kept &kept)
{
    if (kept.changes)
        kept.contents.entries.removeIf([&kept](const Entry &entry) { return deletesThePlaceOf(*kept.changes, entry); });
}

// A file that outlived a save after it (a process killed before it went, a
// removal that failed) is older than what that save stored: the pieces saved
// since keep their draft, and the records their values.
void setAsideOlder(store::Context &context, Kept &kept, UnsavedChangesNotice &notice)
{
    for (qsizetype i = 0; i < kept.contents.entries.size(); ++i) {
        const Entry &entry = kept.contents.entries.at(i);
        if (detail::savedSince(context.object<Project>(entry.projectID), entry.takenAt))
            kept.olderEntries.insert(i);
    }
    if (kept.changes) {
        const detail::OlderRows older = detail::takeOlderRows(context, *kept.changes, kept.contents.takenAt);
        kept.olderChanges = older.taken;
        notice.olderThanSaved(older.changes);
    }
    if (!kept.olderEntries.isEmpty() || kept.olderChanges > 0)
        notice.keptBeforeALaterSave();
}

// A record the kept changes delete, with the piece it belongs to (none for
// a record of no piece), found while it is there.
struct ToDelete {
    store::Record *record;
    const Project *piece;
};

// The records in the store that the kept changes delete.
QList<ToDelete> recordsToDelete(store::Context &context, const store::PendingRecords &changes)
{
    QList<ToDelete> records;
    const std::vector<const store::Entity *> entities = store::registeredEntities();
    for (const store::PendingRecords::Deletion &deletion : changes.deletions) {
        const auto entity = std::ranges::find(entities, deletion.entity, &store::Entity::name);
        store::Record *record = entity != entities.end() ? context.objectWithId(**entity, deletion.id) : nullptr;
        if (record && !record->isDeleted())
            records.append({record, pieceOf(context, *record)});
    }
    return records;
}

// Names the pieces deleted for good, and says so of the other records
// deleted; what went with a piece deleted for good is told with it.
void noteDeleted(const QList<ToDelete> &records, UnsavedChangesNotice &notice)
{
    QSet<const Project *> pieces;
    for (const ToDelete &deleted : records) {
        if (deleted.record->isDeleted() && &deleted.record->entity() == &Project::staticEntity()) {
            pieces.insert(static_cast<const Project *>(deleted.record));
            notice.removedForGood(*static_cast<const Project *>(deleted.record));
        }
    }
    for (const ToDelete &deleted : records) {
        if (deleted.record->isDeleted() && &deleted.record->entity() != &Project::staticEntity() &&
            !pieces.contains(deleted.piece))
            notice.otherRecordsRemoved();
    }
}

// Whether the kept row changes nothing but the count of the versions its
// piece or prompt gave, which goes with the piece and its versions: no
// change of the writer's to tell as lost with them.
bool isVersionCount(const store::PendingRecords::Row &row)
{
    return (row.entity == Project::staticEntity().name() || row.entity == Prompt::staticEntity().name()) &&
        !row.inserted && !row.columns.isEmpty() && std::ranges::all_of(row.columns, [](const auto &column) {
               return column.first == QLatin1String("draftVersionHighWater");
           });
}

bool isVersionCount(const Kept &kept, const QUuid &id)
{
    const auto row = std::ranges::find(kept.changes->rows, id, &store::PendingRecords::Row::id);
    return row != kept.changes->rows.end() && isVersionCount(*row);
}

// Takes the row of a new version whose piece is gone, or goes with the
// Trash, out of the kept changes and keeps its text as an earlier build kept
// a version's text, so that it comes back in a new piece. False for any
// other row.
bool takeVersionText(Kept &kept, const QUuid &id)
{
    const auto row = std::ranges::find(kept.changes->rows, id, &store::PendingRecords::Row::id);
    if (row == kept.changes->rows.end() || row->entity != Draft::staticEntity().name() || !row->inserted)
        return false;
    const auto column = [&row](const QString &name) {
        const auto found = std::ranges::find(row->columns, name, &std::pair<QString, QVariant>::first);
        return found != row->columns.end() ? found->second : QVariant();
    };
    const std::optional<QUuid> projectID = uuidFromText(column(QStringLiteral("project")).toString());
    const QString body = column(QStringLiteral("body")).toString();
    if (!projectID || !column(QStringLiteral("deletedAt")).isNull() || text::isBlank(body))
        return false;
    const QVariant promptID = column(QStringLiteral("promptID"));
    kept.contents.entries.append(Entry{*projectID, promptID.isNull() ? std::nullopt : uuidFromText(promptID.toString()),
                                       body, UnsavedChangesFile::versionText});
    kept.changes->rows.erase(row);
    return true;
}

// Takes the rows and deletions of paragraphs out of the kept changes: the
// file keeps a paragraph only as its piece's text, so one found there is
// damage. Gives how many.
qsizetype takeParagraphRecords(store::PendingRecords &changes)
{
    const QString paragraph = Paragraph::staticEntity().name();
    return changes.rows.removeIf([&paragraph](const auto &row) { return row.entity == paragraph; }) +
        changes.deletions.removeIf([&paragraph](const auto &deletion) { return deletion.entity == paragraph; });
}

// Brings the kept records back, noting where they came back and what could
// not, but for the versions made again, which it gives. A file holding
// changes that cannot be read is to be put aside.
QList<Draft *> restoreRecords(WorkspaceStore &workspace, const UnsavedChangesFile &file, Kept &kept,
                              UnsavedChangesNotice &notice)
{
    store::Context &context = workspace.modelContext();
    QList<Draft *> versions;
    const qsizetype paragraphRecords = takeParagraphRecords(*kept.changes);
    const QList<ToDelete> toDelete = recordsToDelete(context, *kept.changes);
    const store::Context::Restored restored = context.restorePending(*kept.changes);
    noteDeleted(toDelete, notice);
    const store::PendingRecords &unreadable = restored.unreadable;
    if (const qsizetype damaged =
            paragraphRecords + unreadable.rows.size() + unreadable.deletions.size() + unreadable.links.size();
        damaged > 0) {
        log(QStringLiteral("%1 holds changes that cannot be read").arg(file.path()));
        kept.readInPart = true;
        notice.unreadable(damaged);
    }
    for (store::Record *record : restored.changed) {
        if (record->isDeleted())
            continue;
        const Project *piece = pieceOf(context, *record);
        if (piece && goesWithTheTrash(workspace, *piece)) {
            if (!takeVersionText(kept, record->id()) && !isVersionCount(kept, record->id()))
                notice.lost(1);
        } else if (&record->entity() == &Draft::staticEntity() && record->isInserted())
            versions.append(static_cast<Draft *>(record));
        else if (piece)
            notice.backIn(*piece);
        else
            notice.otherChangesBack();
    }
    notice.lost(restored.lost.links.size() + std::ranges::count_if(restored.lost.rows, [&kept](const auto &row) {
                    return !takeVersionText(kept, row.id) && !isVersionCount(row);
                }));
    return versions;
}

// Whether a version made again keeps text the draft could not take: made by
// none of the writer's commands (each names its trigger) nor for a reading,
// with a text the draft of its piece and prompt does not hold.
bool keepsRefusedText(const Draft &version, Project &piece)
{
    return !version.mintTriggerRaw() && version.critiques.isEmpty() &&
        text::splitIntoParagraphs(version.body()) != text::splitIntoParagraphs(draftText(piece, version.promptID()));
}

// The versions that keep text the draft could not take are told so; the
// others came back with their piece.
void noteVersions(const QList<Draft *> &versions, UnsavedChangesNotice &notice)
{
    for (Draft *version : versions) {
        Project *piece = version->project();
        if (!piece)
            notice.otherChangesBack();
        else if (keepsRefusedText(*version, *piece))
            notice.keptAsVersionOf(*piece);
        else
            notice.backIn(*piece);
    }
}

// The texts kept for pieces that are gone, by piece, in the order found.
struct GoneTexts {
    QList<QUuid> pieces;
    QHash<QUuid, QList<Entry>> texts;
};

// Brings each text back into its piece and prompt; gives those whose piece
// or prompt is gone, or goes with this launch's purge of the Trash.
GoneTexts restoreTexts(WorkspaceStore &workspace, const Kept &kept, UnsavedChangesNotice &notice)
{
    store::Context &context = workspace.modelContext();
    GoneTexts gone;
    for (qsizetype i = 0; i < kept.contents.entries.size(); ++i) {
        const Entry &entry = kept.contents.entries.at(i);
        auto *project = context.object<Project>(entry.projectID);
        auto *prompt = entry.promptID ? context.object<Prompt>(*entry.promptID) : nullptr;
        if (!project || (entry.promptID && (!prompt || prompt->project() != project)) ||
            goesWithTheTrash(workspace, *project)) {
            if (!gone.pieces.contains(entry.projectID))
                gone.pieces.append(entry.projectID);
            gone.texts[entry.projectID].append(entry);
            continue;
        }
        if (kept.olderEntries.contains(i) && entry.name != UnsavedChangesFile::versionText) {
            // Kept where the draft does not hold it already.
            if (!draftHolds(*project, entry.promptID, entry.text) &&
                keepAsVersion(workspace, *project, entry.promptID, entry.text))
                notice.olderTextKeptAsVersionOf(*project);
        } else if (entry.name == UnsavedChangesFile::newPieceText) {
            // Made by an earlier launch that ended before the file did.
            commitAsTyped(workspace, *project, entry.promptID, entry.text);
            notice.inNewPiece(*project);
        } else if (entry.name == UnsavedChangesFile::versionText) {
            if (keepAsVersion(workspace, *project, entry.promptID, entry.text))
                notice.keptAsVersionOf(*project);
        } else if (commitAsTyped(workspace, *project, entry.promptID, entry.text)) {
            notice.backIn(*project);
        }
    }
    return gone;
}

// The file's entries with the older texts of pieces saved since named as
// the versions they are now, and those the draft holds already left out.
QList<Entry> olderTextsAsVersions(store::Context &context, const Kept &kept)
{
    QList<Entry> named;
    for (qsizetype i = 0; i < kept.contents.entries.size(); ++i) {
        Entry entry = kept.contents.entries.at(i);
        if (kept.olderEntries.contains(i)) {
            if (Project *project = context.object<Project>(entry.projectID);
                project && draftHolds(*project, entry.promptID, entry.text))
                continue;
            entry.name = UnsavedChangesFile::versionText;
        }
        named.append(entry);
    }
    return named;
}

// Offers the texts of pieces that are gone once, as new pieces. The file
// names the new pieces in place of those gone before they are saved, and
// the older texts as the versions they are now, so a launch cut between the
// save and the file's end finds them rather than making them again.
void offerAsNewPieces(WorkspaceStore &workspace, const UnsavedChangesFile &file, const Kept &kept,
                      const GoneTexts &gone, UnsavedChangesNotice &notice)
{
    QList<Entry> named = olderTextsAsVersions(workspace.modelContext(), kept);
    for (const QUuid &projectID : gone.pieces) {
        named.removeIf([&projectID](const Entry &entry) { return entry.projectID == projectID; });
        // A piece gone before it had any text leaves nothing to bring back.
        if (std::ranges::all_of(gone.texts.value(projectID),
                                [](const Entry &entry) { return text::isBlank(entry.text); }))
            continue;
        Project &piece = newPieceFor(workspace, gone.texts.value(projectID));
        notice.inNewPiece(piece);
        named.append(Entry{piece.id(), std::nullopt, draftText(piece, std::nullopt), UnsavedChangesFile::newPieceText});
    }
    const bool rewrite = !gone.pieces.isEmpty() || !kept.olderEntries.isEmpty() || kept.olderChanges > 0;
    if (!rewrite || kept.readInPart)
        return;
    try {
        file.write(named, kept.changes && !kept.changes->isEmpty() ? kept.changes->toJson() : Json(),
                   workspace.clock().now());
    } catch (const FileError &error) {
        log(error.detail());
    }
}

// Runs `then` after the next save that succeeds.
void afterTheNextSave(store::Context &context, std::function<void()> then)
{
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&context, &store::Context::didSave, &context, [once, then = std::move(then)] {
        QObject::disconnect(*once);
        then();
    });
}

// Keeps what came back from a file read in part in a copy in its place, for
// a launch after a process that ends before a save succeeds; only once the
// file is kept in the folder for files put aside too, as the copy's rename
// takes its place. Gives where it is kept then; none when no copy took its
// place.
std::optional<QString> keepWhatCameBack(WorkspaceStore &workspace, const UnsavedChangesFile &file,
                                        FileToPutAside &toPutAside)
{
    const std::optional<QString> keptAt = toPutAside.keepBeforeACopy();
    if (!keptAt)
        return std::nullopt;
    const UnsavedSnapshot snapshot = unsaved(workspace);
    try {
        write(snapshot, snapshot.entries, file);
        return keptAt;
    } catch (const FileError &error) {
        log(QStringLiteral("what came back is not kept again: ") + error.detail());
        return std::nullopt;
    }
}

// Saves what came back and removes the file, at once or after the next save
// that succeeds. A file read in part goes aside then instead; when the save
// fails, the copy that keeps what came back takes its place, or, where that
// cannot be written, it stays where it is until that save.
void saveAndRemove(WorkspaceStore &workspace, const UnsavedChangesFile &file, Kept &kept)
{
    store::Context &context = workspace.modelContext();
    const auto clearFile = [file] {
        try {
            file.write({});
        } catch (const FileError &error) {
            log(error.detail());
        }
    };
    std::optional<FileToPutAside> toPutAside =
        kept.readInPart ? std::optional(FileToPutAside(file, kept.contents.readFrom)) : std::nullopt;
    if (!context.hasChanges() || context.save()) {
        if (toPutAside)
            kept.aside = toPutAside->putAside();
        else
            clearFile();
        return;
    }
    if (toPutAside) {
        kept.aside = keepWhatCameBack(workspace, file, *toPutAside);
        if (!kept.aside) {
            kept.aside = toPutAside->place();
            afterTheNextSave(context, [toPutAside = *toPutAside] { toPutAside.putAside(); });
            return;
        }
    }
    afterTheNextSave(context, clearFile);
}

// What the read of the unsent text found.
void noteUnsentText(const UnsentMessages &unsent, UnsavedChangesNotice &notice)
{
    if (unsent.lastMomentUnread())
        notice.unsentTextCut();
    if (unsent.keptAside())
        notice.unsentTextKeptAside(*unsent.keptAside());
}

} // namespace

UnsavedSnapshot unsaved(WorkspaceStore &workspace)
{
    UnsavedSnapshot snapshot;
    for (const auto &[project, promptID] : unsavedDrafts(workspace))
        snapshot.entries.append(Entry{project->id(), promptID, draftText(*project, promptID), {}});
    // The paragraphs are kept as their piece's text, which comes back as
    // typing does.
    snapshot.changes = workspace.modelContext().pendingRecords(
        [](const store::Record &record) { return &record.entity() != &Paragraph::staticEntity(); });
    snapshot.keptAt = workspace.clock().now();
    return snapshot;
}

KeptEntries keptEntries(const UnsavedChangesFile &file)
{
    KeptEntries kept;
    QString readFrom;
    try {
        // Carried into a later copy, each entry keeps the time it was taken.
        const KeptChangesFile::Contents contents = withTheirTimes(file.readContents());
        kept.entries = contents.entries;
        if (!contents.skippedSome)
            return kept;
        readFrom = contents.readFrom;
    } catch (const FileError &error) {
        log(error.detail());
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds no entries: %2").arg(file.path(), error.detail()));
    }
    kept.toPutAside = FileToPutAside(file, readFrom);
    kept.toPutAside->keepBeforeACopy();
    return kept;
}

QList<Entry> entriesWith(const UnsavedSnapshot &snapshot, QList<Entry> kept)
{
    kept.removeIf([&snapshot](const Entry &earlier) { return deletesThePlaceOf(snapshot.changes, earlier); });
    for (const Entry &entry : snapshot.entries) {
        if (entry.name.isEmpty()) {
            // The draft's text replaces an earlier one for the same piece and prompt.
            kept.removeIf([&entry](const Entry &earlier) {
                return earlier.name.isEmpty() && earlier.projectID == entry.projectID &&
                    earlier.promptID == entry.promptID;
            });
        } else if (kept.contains(entry)) {
            continue;
        }
        kept.append(entry);
    }
    return kept;
}

qint64 sizeOfCopy(const UnsavedSnapshot &snapshot, const QList<Entry> &entries, const UnsavedChangesFile &file)
{
    return file.sizeOfCopy(entries, snapshot.changes.isEmpty() ? Json() : snapshot.changes.toJson(), snapshot.keptAt);
}

UnsavedCopy write(const UnsavedSnapshot &snapshot, const QList<Entry> &entries, const UnsavedChangesFile &file)
{
    if (snapshot.changes.isEmpty())
        return {file.write(entries, Json(), snapshot.keptAt)};
    try {
        return {file.write(entries, snapshot.changes.toJson(), snapshot.keptAt)};
    } catch (const FileError &error) {
        // What the writer typed first: the texts, with the other changes the
        // room holds beside them; the file counts those left out.
        const store::PendingRecords held = detail::changesTheRoomHolds(snapshot, entries, file);
        if (entries.isEmpty() && held.isEmpty())
            throw;
        const qint64 leftOut = detail::countOf(snapshot.changes) - detail::countOf(held);
        log(QStringLiteral("%1; keeping the texts without %2 other changes")
                .arg(error.detail(), QString::number(leftOut)));
        file.write(entries, held.isEmpty() ? Json() : held.toJson(), snapshot.keptAt, leftOut);
        return {sizeOfCopy(snapshot, entries, file), leftOut};
    }
}

bool keep(const UnsavedSnapshot &snapshot, const UnsavedChangesFile &file, const std::optional<QList<Entry>> &kept)
{
    if (snapshot.isEmpty())
        return true;
    const KeptEntries read = kept ? KeptEntries{*kept} : keptEntries(file);
    try {
        write(snapshot, entriesWith(snapshot, read.entries), file);
    } catch (const FileError &error) {
        log(QStringLiteral("the unsaved changes are lost: ") + error.detail());
        try {
            file.markLost();
        } catch (const FileError &markError) {
            log(markError.detail());
        }
        return false;
    }
    log(QStringLiteral("the last save failed; the unsaved changes are kept in ") + file.path());
    return true;
}

std::optional<QString> restore(WorkspaceStore &workspace, const UnsavedChangesFile &file)
{
    UnsavedChangesNotice notice;
    try {
        if (file.takeLostMark())
            notice.laterQuitLost();
    } catch (const FileError &error) {
        notice.laterQuitLost();
        log(error.detail());
    }
    noteUnsentText(workspace.unsentMessages(), notice);
    Kept kept = readKept(file);
    if (kept.contents.readFrom.isEmpty() && !kept.readInPart)
        return notice.wording();
    if (kept.contents.newestTorn)
        notice.lastMomentUnread();
    notice.leftOutForRoom(kept.contents.leftOut);
    dropTextsDeletedForGood(kept);
    if (!kept.contents.entries.isEmpty() || kept.changes || !kept.readInPart) {
        setAsideOlder(workspace.modelContext(), kept, notice);
        // The records first: a piece made meanwhile is there for its text.
        const QList<Draft *> versions = kept.changes ? restoreRecords(workspace, file, kept, notice) : QList<Draft *>();
        const GoneTexts gone = restoreTexts(workspace, kept, notice);
        noteVersions(versions, notice);
        offerAsNewPieces(workspace, file, kept, gone, notice);
        // The file keeps every text until what came back is saved.
        saveAndRemove(workspace, file, kept);
    } else {
        // Nothing came back to save first.
        kept.aside = FileToPutAside(file, kept.contents.readFrom).putAside();
    }
    if (kept.aside)
        notice.keptAside(*kept.aside);
    return notice.wording();
}

} // namespace scrivet::UnsavedChangesRecovery
