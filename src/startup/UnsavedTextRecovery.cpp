#include "startup/UnsavedTextRecovery.h"

#include "app/FileError.h"
#include "composition/core/CompositionBuffer.h"
#include "core/JsonError.h"
#include "core/Text.h"
#include "design/core/DateWording.h"
#include "model/project/Paragraph.h"
#include "model/project/ParagraphOrder.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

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

// The entries an earlier launch left; none when the file cannot be read
// (it is then replaced only by text that would otherwise be lost).
QList<Entry> readOrNothing(const UnsavedTextFile &file)
{
    try {
        return file.read();
    } catch (const FileError &error) {
        log(error.detail());
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds no entries: %2").arg(file.path(), error.detail()));
    }
    return {};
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

std::optional<QList<Entry>> readAtLaunch(const UnsavedTextFile &file)
{
    try {
        return file.read();
    } catch (const FileError &error) {
        log(error.detail());
    } catch (const JsonError &error) {
        log(QStringLiteral("%1 holds no entries: %2").arg(file.path(), error.detail()));
    }
    return std::nullopt;
}

QString quotedTitles(const QStringList &titles)
{
    QStringList quoted;
    for (const QString &title : titles)
        quoted.append(QStringLiteral("\u201c%1\u201d").arg(title));
    return joinedList(quoted);
}

} // namespace

bool keep(WorkspaceStore &workspace, const UnsavedTextFile &file)
{
    QList<Entry> entries = readOrNothing(file);
    for (const auto &[project, promptID] : unsavedDrafts(workspace)) {
        const Entry entry{project->id(), promptID, draftText(*project, promptID)};
        entries.removeIf([&entry](const Entry &kept) {
            return kept.projectID == entry.projectID && kept.promptID == entry.promptID;
        });
        entries.append(entry);
    }
    if (entries.isEmpty())
        return true;
    try {
        file.write(entries);
    } catch (const FileError &error) {
        log(QStringLiteral("the unsaved text is lost: ") + error.detail());
        return false;
    }
    log(QStringLiteral("the last save failed; the unsaved text is kept in ") + file.path());
    return true;
}

std::optional<QString> restore(WorkspaceStore &workspace, const UnsavedTextFile &file)
{
    if (!file.exists())
        return std::nullopt;
    const std::optional<QList<Entry>> entries = readAtLaunch(file);
    if (!entries) {
        // Put aside, so the next quit's text never takes its place.
        const QString aside = file.path() + QStringLiteral(".unreadable");
        QString keptIn = file.path();
        try {
            file.files().removeItem(aside);
            file.files().move(file.path(), aside);
            keptIn = aside;
        } catch (const FileError &error) {
            log(error.detail());
        }
        return QStringLiteral(
                   "Scrivet couldn't save your last changes when it closed. They are kept in \u201c%1\u201d, "
                   "which Scrivet can't read.")
            .arg(keptIn);
    }

    store::Context &context = workspace.modelContext();
    QList<Entry> orphaned;
    QStringList restoredTitles;
    for (const Entry &entry : *entries) {
        auto *project = context.object<Project>(entry.projectID);
        auto *prompt = entry.promptID ? context.object<Prompt>(*entry.promptID) : nullptr;
        if (!project || (entry.promptID && (!prompt || prompt->project() != project))) {
            orphaned.append(entry);
            continue;
        }
        if (commitAsTyped(workspace, *project, entry.promptID, entry.text) &&
            !restoredTitles.contains(project->title()))
            restoredTitles.append(project->title());
    }

    // The file keeps the texts that have nowhere to go, and all of them
    // until the restored ones are saved.
    const auto keepOnlyOrphaned = [file, orphaned] {
        try {
            file.write(orphaned);
        } catch (const FileError &error) {
            log(error.detail());
        }
    };
    if (!context.hasChanges() || context.save()) {
        keepOnlyOrphaned();
    } else {
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(&context, &store::Context::didSave, &context, [once, keepOnlyOrphaned] {
            QObject::disconnect(*once);
            keepOnlyOrphaned();
        });
    }

    if (!restoredTitles.isEmpty()) {
        QString sentence = QStringLiteral("Scrivet couldn't save your last changes when it closed, so it kept them "
                                          "aside. They are back in %1.")
                               .arg(quotedTitles(restoredTitles));
        if (!orphaned.isEmpty())
            sentence += QStringLiteral(" Those of a piece that is gone are kept in \u201c%1\u201d.").arg(file.path());
        return sentence;
    }
    if (!orphaned.isEmpty())
        return QStringLiteral("Scrivet couldn't save your last changes when it closed, and the piece they belong to "
                              "is gone. They are kept in \u201c%1\u201d.")
            .arg(file.path());
    return std::nullopt;
}

} // namespace scrivet::UnsavedTextRecovery
