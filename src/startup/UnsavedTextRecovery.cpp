#include "startup/UnsavedTextRecovery.h"

#include "app/FileError.h"
#include "composition/core/CompositionBuffer.h"
#include "core/JsonError.h"
#include "core/Text.h"
#include "design/core/DateWording.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/ParagraphOrder.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "store/Entity.h"
#include "store/PendingRecords.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceTrash.h"

#include <algorithm>
#include <memory>

namespace scrivet::UnsavedTextRecovery {

namespace {

using Entry = UnsavedTextFile::Entry;

void log(const QString &line)
{
    qWarning("%s", qUtf8Printable(QStringLiteral("[UnsavedTextRecovery] ") + line));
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

// The text of every version the store could not take: a version made for
// text the draft refused, or any other.
QList<Entry> unsavedVersions(WorkspaceStore &workspace)
{
    QList<Entry> versions;
    for (store::Record *record : workspace.modelContext().unsavedRecords()) {
        if (&record->entity() != &Draft::staticEntity())
            continue;
        auto *draft = static_cast<Draft *>(record);
        if (!draft->project() || draft->deletedAt() || text::isBlank(draft->body()))
            continue;
        const Entry entry{draft->project()->id(), draft->promptID(), draft->body(), UnsavedTextFile::versionText};
        if (!versions.contains(entry))
            versions.append(entry);
    }
    return versions;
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

// When the record was last changed, for a record that keeps that time.
std::optional<QDateTime> changedAt(store::Record &record)
{
    for (const store::FieldDescriptor &field : record.entity().fields()) {
        if (field.name == QLatin1String("updatedAt"))
            return field.value(record).toDateTime();
    }
    return std::nullopt;
}

// Whether the store holds a change of the record saved after `keptAt`: a
// save that succeeded after the file was written, which it outlived.
bool savedSince(store::Record *record, const std::optional<QDateTime> &keptAt)
{
    const std::optional<QDateTime> changed = record && keptAt ? changedAt(*record) : std::nullopt;
    return changed && *changed > *keptAt;
}

// Takes out of `changes` the rows of records the store saved again after
// `keptAt`: the file's values are older than the store's. Gives how many.
qsizetype takeOlderRows(store::Context &context, store::PendingRecords &changes, const std::optional<QDateTime> &keptAt)
{
    if (!keptAt)
        return 0;
    const std::vector<const store::Entity *> entities = store::registeredEntities();
    return changes.rows.removeIf([&](const store::PendingRecords::Row &row) {
        const auto entity =
            std::ranges::find_if(entities, [&row](const store::Entity *known) { return known->name() == row.entity; });
        return entity != entities.end() && savedSince(context.objectWithId(**entity, row.id), keptAt);
    });
}

// The other changes the file keeps; none when it has none. Changes this
// build cannot read put the file aside (`keptAside`), as a file read in part.
std::optional<store::PendingRecords> changesOf(const PieceTextsFile::Contents &contents, const UnsavedTextFile &file,
                                               std::optional<QString> &keptAside)
{
    if (contents.extra.isUndefined())
        return std::nullopt;
    try {
        return store::PendingRecords::fromJson(contents.extra);
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds changes that cannot be read: %2").arg(file.path(), error.detail()));
    }
    if (!keptAside) {
        try {
            keptAside = file.putAside();
        } catch (const FileError &error) {
            log(error.detail());
            keptAside = file.path();
        }
    }
    return std::nullopt;
}

QString quoted(const QString &title)
{
    return QStringLiteral("\u201c%1\u201d").arg(title);
}

QString whereItIs(const Project &project)
{
    return project.deletedAt() ? QStringLiteral("%1 (in the Trash)").arg(quoted(project.title()))
                               : quoted(project.title());
}

const QString couldNotSave = QStringLiteral("Scrivet couldn't save your last changes when it closed");

} // namespace

UnsavedSnapshot unsaved(WorkspaceStore &workspace)
{
    UnsavedSnapshot snapshot;
    for (const auto &[project, promptID] : unsavedDrafts(workspace))
        snapshot.entries.append(Entry{project->id(), promptID, draftText(*project, promptID), {}});
    snapshot.entries.append(unsavedVersions(workspace));
    // The paragraphs are kept as their piece's text, which comes back as
    // typing does, and a new version as its text, kept as a version.
    snapshot.changes = workspace.modelContext().pendingRecords([](const store::Record &record) {
        return &record.entity() != &Paragraph::staticEntity() &&
            !(&record.entity() == &Draft::staticEntity() && record.isInserted());
    });
    snapshot.keptAt = workspace.clock().now();
    return snapshot;
}

QList<Entry> keptEntries(const UnsavedTextFile &file)
{
    try {
        const PieceTextsFile::Contents contents = file.readContents();
        if (!contents.skippedSome)
            return contents.entries;
        file.putAside();
        return contents.entries;
    } catch (const FileError &error) {
        log(error.detail());
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds no entries: %2").arg(file.path(), error.detail()));
    }
    try {
        file.putAside();
    } catch (const FileError &error) {
        log(error.detail());
    }
    return {};
}

QList<Entry> entriesWith(const UnsavedSnapshot &snapshot, QList<Entry> kept)
{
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

void write(const UnsavedSnapshot &snapshot, const QList<Entry> &entries, const UnsavedTextFile &file)
{
    file.write(entries, snapshot.changes.isEmpty() ? Json() : snapshot.changes.toJson(), snapshot.keptAt);
}

bool keep(const UnsavedSnapshot &snapshot, const UnsavedTextFile &file, const std::optional<QList<Entry>> &kept)
{
    if (snapshot.isEmpty())
        return true;
    try {
        write(snapshot, entriesWith(snapshot, kept ? *kept : keptEntries(file)), file);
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

std::optional<QString> restore(WorkspaceStore &workspace, const UnsavedTextFile &file)
{
    bool lost = false;
    try {
        lost = file.takeLostMark();
    } catch (const FileError &error) {
        lost = true;
        log(error.detail());
    }
    const QString lostSentence = couldNotSave + QStringLiteral(", and couldn't keep them aside either. They are lost.");
    if (!file.exists())
        return lost ? std::optional(lostSentence) : std::nullopt;

    PieceTextsFile::Contents contents;
    std::optional<QString> keptAside;
    try {
        contents = file.readContents();
    } catch (const FileError &error) {
        log(error.detail());
        keptAside = file.path();
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds no entries: %2").arg(file.path(), error.detail()));
        keptAside = file.path();
    }
    // A file read in part or not at all is put aside whole, so the next
    // quit's text never takes its place.
    if (keptAside || contents.skippedSome) {
        try {
            keptAside = file.putAside();
        } catch (const FileError &error) {
            log(error.detail());
            keptAside = file.path();
        }
    }
    std::optional<store::PendingRecords> changes = changesOf(contents, file, keptAside);
    if (contents.entries.isEmpty() && !changes && keptAside)
        return couldNotSave +
            QStringLiteral(". They are kept in \u201c%1\u201d, which Scrivet can't read.").arg(*keptAside);

    store::Context &context = workspace.modelContext();
    QStringList restoredInto;
    QStringList keptAsVersionIn;
    QStringList newPieces;
    // A file that outlived a save after it (a process killed before it went,
    // a removal that failed) is older than what that save stored: the
    // pieces saved since keep their draft, and the records their values.
    QSet<QUuid> newerPieces;
    for (const Entry &entry : std::as_const(contents.entries)) {
        if (savedSince(context.object<Project>(entry.projectID), contents.takenAt))
            newerPieces.insert(entry.projectID);
    }
    const qsizetype olderChanges = changes ? takeOlderRows(context, *changes, contents.takenAt) : 0;
    QStringList olderTextIn;
    // The records first: a piece made meanwhile is there for its text.
    const store::Context::Restored restored = context.restorePending(changes.value_or(store::PendingRecords()));
    bool otherChanges = restored.deleted;
    for (store::Record *record : restored.changed) {
        if (record->isDeleted())
            continue;
        if (const Project *piece = pieceOf(context, *record)) {
            if (!restoredInto.contains(whereItIs(*piece)))
                restoredInto.append(whereItIs(*piece));
        } else {
            otherChanges = true;
        }
    }
    // The texts of pieces that are gone, by piece, in the order found.
    QList<QUuid> gone;
    QHash<QUuid, QList<Entry>> goneTexts;
    for (const Entry &entry : std::as_const(contents.entries)) {
        auto *project = context.object<Project>(entry.projectID);
        auto *prompt = entry.promptID ? context.object<Prompt>(*entry.promptID) : nullptr;
        if (!project || (entry.promptID && (!prompt || prompt->project() != project)) ||
            goesWithTheTrash(workspace, *project)) {
            if (!gone.contains(entry.projectID))
                gone.append(entry.projectID);
            goneTexts[entry.projectID].append(entry);
            continue;
        }
        if (newerPieces.contains(entry.projectID) && entry.name != UnsavedTextFile::versionText) {
            // Kept where the draft does not hold it already.
            const bool kept = draftText(*project, entry.promptID) != entry.text &&
                keepAsVersion(workspace, *project, entry.promptID, entry.text);
            if (kept && !olderTextIn.contains(whereItIs(*project)))
                olderTextIn.append(whereItIs(*project));
        } else if (entry.name == UnsavedTextFile::newPieceText) {
            // Made by an earlier launch that ended before the file did.
            commitAsTyped(workspace, *project, entry.promptID, entry.text);
            if (!newPieces.contains(quoted(project->title())))
                newPieces.append(quoted(project->title()));
        } else if (entry.name == UnsavedTextFile::versionText) {
            if (keepAsVersion(workspace, *project, entry.promptID, entry.text) &&
                !keptAsVersionIn.contains(whereItIs(*project)))
                keptAsVersionIn.append(whereItIs(*project));
        } else if (commitAsTyped(workspace, *project, entry.promptID, entry.text) &&
                   !restoredInto.contains(whereItIs(*project))) {
            restoredInto.append(whereItIs(*project));
        }
    }
    // Offered once, as new pieces. The file names the new pieces in place of
    // those gone before they are saved, and the older texts as the versions
    // they are now, so a launch cut between the save and the file's end
    // finds them rather than making them again.
    QList<Entry> named;
    for (Entry entry : std::as_const(contents.entries)) {
        if (newerPieces.contains(entry.projectID)) {
            if (Project *project = context.object<Project>(entry.projectID);
                project && draftText(*project, entry.promptID) == entry.text)
                continue;
            entry.name = UnsavedTextFile::versionText;
        }
        named.append(entry);
    }
    for (const QUuid &projectID : std::as_const(gone)) {
        named.removeIf([&projectID](const Entry &entry) { return entry.projectID == projectID; });
        // A piece gone before it had any text leaves nothing to bring back.
        if (std::ranges::all_of(goneTexts.value(projectID),
                                [](const Entry &entry) { return text::isBlank(entry.text); }))
            continue;
        Project &piece = newPieceFor(workspace, goneTexts.value(projectID));
        newPieces.append(quoted(piece.title()));
        named.append(Entry{piece.id(), std::nullopt, draftText(piece, std::nullopt), UnsavedTextFile::newPieceText});
    }
    if ((!gone.isEmpty() || !newerPieces.isEmpty() || olderChanges > 0) && !keptAside) {
        try {
            file.write(named, changes && !changes->isEmpty() ? changes->toJson() : Json(), workspace.clock().now());
        } catch (const FileError &error) {
            log(error.detail());
        }
    }

    // The file keeps every text until what came back is saved.
    const auto clearFile = [file, aside = keptAside.has_value()] {
        if (aside)
            return;
        try {
            file.write({});
        } catch (const FileError &error) {
            log(error.detail());
        }
    };
    if (!context.hasChanges() || context.save()) {
        clearFile();
    } else {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(&context, &store::Context::didSave, &context, [once, clearFile] {
            QObject::disconnect(*once);
            clearFile();
        });
    }

    QStringList sentences;
    if (!restoredInto.isEmpty())
        sentences.append(QStringLiteral("They are back in %1.").arg(joinedList(restoredInto)));
    if (otherChanges)
        sentences.append(restoredInto.isEmpty() ? QStringLiteral("They are back.")
                                                : QStringLiteral("Your other changes are back too."));
    if (const qsizetype lostChanges = restored.lost.rows.size() + restored.lost.links.size())
        sentences.append(lostChanges == 1
                             ? QStringLiteral("One change couldn't be brought back, as what it belonged to is gone.")
                             : QStringLiteral("%1 changes couldn't be brought back, as what they belonged to is gone.")
                                   .arg(lostChanges));
    if (olderChanges > 0)
        sentences.append(
            olderChanges == 1
                ? QStringLiteral("One change wasn't brought back, as a newer one was saved since.")
                : QStringLiteral("%1 changes weren't brought back, as newer ones were saved since.").arg(olderChanges));
    if (!keptAsVersionIn.isEmpty())
        sentences.append(QStringLiteral("Text the draft couldn't take is kept as a version of %1.")
                             .arg(joinedList(keptAsVersionIn)));
    if (!olderTextIn.isEmpty())
        sentences.append(QStringLiteral("Text older than what was saved since is kept as a version of %1.")
                             .arg(joinedList(olderTextIn)));
    if (!newPieces.isEmpty())
        sentences.append(newPieces.size() == 1
                             ? QStringLiteral("The piece they belonged to is gone, so they are in a new piece, %1.")
                                   .arg(newPieces.first())
                             : QStringLiteral("The pieces they belonged to are gone, so they are in new pieces: %1.")
                                   .arg(joinedList(newPieces)));
    if (keptAside)
        sentences.append(QStringLiteral("What Scrivet couldn't read is kept in \u201c%1\u201d.").arg(*keptAside));
    if (sentences.isEmpty())
        return lost ? std::optional(lostSentence) : std::nullopt;
    QString notice = couldNotSave + QStringLiteral(", so it kept them aside. ") + sentences.join(u' ');
    if (lost)
        notice += QStringLiteral(" Those of a later quit couldn't be kept and are lost.");
    return notice;
}

} // namespace scrivet::UnsavedTextRecovery
