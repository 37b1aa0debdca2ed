/*
 * Prepares the stored data and picks the first screen when the workspace launches. bootstrap()
 * fixes the order: expired Trash goes first, then drafts, Word imports and voice samples are
 * mended, and only then is a piece resumed and a location set. The Word step compares stored text
 * with readings of the kept original and rewrites what still has the earlier import's form. The
 * draft and Word steps work on objects in the store's context and save once at the end, if
 * something changed.
 */
#include "workspace/WorkspaceLaunch.h"

#include "app/ImportedOriginalStore.h"
#include "core/Text.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/voice/VoiceLaunchMigrations.h"
#include "store/Context.h"
#include "word/reader/DocxReader.h"
#include "word/reader/EarlierImportDraft.h"
#include "workspace/DraftRenumbering.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceTrash.h"
#include "workspace/WorkspaceVoice.h"

#include <QLoggingCategory>
#include <QSet>
#include <algorithm>

namespace scrivet {

namespace {

Q_LOGGING_CATEGORY(lcLaunch, "scrivet.workspace.launch")

// The original a piece from Word keeps, when it can be read.
std::optional<QByteArray> keptOriginal(const Project &project, const WorkspaceStore &store)
{
    try {
        // The file name is dereferenced without a check, which holds because the caller fetches
        // only pieces whose importedSourceFilename is not null.
        const auto original = ImportedOriginalStore(store.importedOriginalsDirectory())
                                  .load(project.id(), *project.importedSourceFilename());
        return original ? std::optional(original->data) : std::nullopt;
    } catch (const std::exception &error) {
        // A failure costs this one piece its look and not the launch. The caller treats it like a
        // missing original and leaves the piece unmarked.
        qCWarning(lcLaunch, "[Launch] The imported originals cannot be reached: %s", error.what());
        return std::nullopt;
    }
}

// How the piece's paragraphs that are not the import's were written: once
// this build wrote into the draft, by it.
EarlierImportDraft::Edits editsOf(const Project &project)
{
    return project.importedDraftEdited() ? EarlierImportDraft::Edits::current : EarlierImportDraft::Edits::earlier;
}

// Gives each group of paragraphs (one per prompt) that the earlier import
// stored its current reading.
void bringParagraphs(const Project &project, const EarlierImportDraft &readings)
{
    QList<Paragraph *> all = project.paragraphs();
    // Both the comparison and the write-back go by position, so the paragraphs must be in reading
    // order. The stable sort keeps paragraphs with equal order indexes in the order they came.
    std::stable_sort(all.begin(), all.end(),
                     [](const Paragraph *a, const Paragraph *b) { return a->orderIndex() < b->orderIndex(); });
    // Paragraphs without a prompt form a group of their own, under the empty optional.
    QList<std::optional<QUuid>> groups;
    for (const Paragraph *paragraph : std::as_const(all)) {
        if (!groups.contains(paragraph->promptID()))
            groups.append(paragraph->promptID());
    }
    for (const std::optional<QUuid> &group : std::as_const(groups)) {
        QList<Paragraph *> members;
        QStringList contents;
        for (Paragraph *paragraph : std::as_const(all)) {
            if (paragraph->promptID() == group) {
                members.append(paragraph);
                contents.append(paragraph->content());
            }
        }
        // The group is judged as a whole, from all its paragraphs in order; one that does not
        // match is left untouched.
        if (!readings.isEarlierForm(contents))
            continue;
        // The loop below pairs results with paragraphs by index, so currentForm() has to return an
        // entry for each member, in the same order.
        const QStringList brought = readings.currentForm(contents, editsOf(project));
        for (qsizetype i = 0; i < members.size(); ++i)
            members[i]->content.set(brought.at(i));
    }
}

void bringVersions(const Project &project, const EarlierImportDraft &readings)
{
    for (Draft *draft : project.drafts()) {
        // A version is a single body, so it is split for the comparison and joined again with
        // blank lines. A body that does not match is not set at all and keeps its own spacing.
        const QStringList paragraphs = text::splitIntoParagraphs(draft->body());
        if (readings.isEarlierForm(paragraphs))
            draft->body.set(readings.currentForm(paragraphs, editsOf(project)).join(QStringLiteral("\n\n")));
    }
}

} // namespace

WorkspaceLaunch::WorkspaceLaunch(WorkspaceStore &store) : m_store(store)
{
}

void WorkspaceLaunch::bootstrap()
{
    if (isAutoEmptyTrashEnabled(m_store.preferences())) {
        // Read once, so every item in the purge is measured against the same moment.
        const QDateTime now = m_store.clock().now();
        m_store.purgeExpiredTrash(
            [now](const QDateTime &deletedAt) { return WorkspaceTrash::isPastTrashWindow(deletedAt, now); });
    }
    renumberDraftVersions();
    bringWordImportsToCurrentForm();
    // Runs before the next two steps so that a sample made from the legacy text can also get its
    // title and register from them.
    migrateLegacySampleText();
    titleUntitledSamples();
    backfillSampleModes();
    m_store.backfillSampleEvidence();
    // Comes after the mending steps, so the resumed piece is shown with its drafts already in
    // their current form.
    m_store.resumeMostRecentProject();
    // Depends on the migration above: a writer whose only sample was the legacy text has a sample
    // by now and is not sent to the intro.
    if (needsVoiceLabOnboarding())
        m_store.setLocation(WorkspaceLocation::voiceLabOnboarding);
    else
        m_store.setLocation(m_store.activeProject() ? WorkspaceLocation::workshop : WorkspaceLocation::newDraft);
}

void WorkspaceLaunch::renumberDraftVersions()
{
    store::Context &context = m_store.modelContext();
    // Only pieces with drafts have numbers to mend: one read finds them.
    QList<Project *> withDrafts;
    // A piece with three drafts turns up three times in the fetch but is renumbered once. The list
    // beside the set keeps the order in which pieces were found.
    QSet<Project *> seen;
    for (Draft *draft : context.fetch<Draft>()) {
        Project *project = draft->project();
        if (project && !seen.contains(project)) {
            seen.insert(project);
            withDrafts.append(project);
        }
    }
    bool changed = false;
    for (Project *project : std::as_const(withDrafts)) {
        if (DraftRenumbering::renumber(*project))
            changed = true;
    }
    // One save covers all the pieces, and a launch that mended nothing does not save.
    if (changed)
        saveWorkspace(context, u"launch");
}

void WorkspaceLaunch::bringWordImportsToCurrentForm()
{
    store::Context &context = m_store.modelContext();
    bool changed = false;
    // The file finds the few pieces to look at: a launch reads no other piece.
    const QList<Project *> unlooked =
        context.fetch<Project>({{store::isNotNull(QStringLiteral("importedSourceFilename")),
                                 store::equals(QStringLiteral("importedDraftCurrent"), false)},
                                {},
                                {}});
    for (Project *project : unlooked) {
        const std::optional<QByteArray> original = keptOriginal(*project, m_store);
        // Skips the mark below, so importedDraftCurrent stays false and the next launch fetches
        // this piece again.
        if (!original)
            continue;
        try {
            const EarlierImportDraft readings(*original);
            bringParagraphs(*project, readings);
            bringVersions(*project, readings);
        } catch (const DocxReader::ReadError &error) {
            qCWarning(lcLaunch).noquote() << "[Launch] A kept Word original does not read:" << error.detail();
        }
        // Also reached after a ReadError: an original that is there but does not read counts as
        // looked at, so it is not parsed again at each launch. The mark is itself a change to
        // save, even when no text was rewritten.
        project->importedDraftCurrent.set(true);
        changed = true;
    }
    if (changed)
        saveWorkspace(context, u"launch");
}

void WorkspaceLaunch::migrateLegacySampleText()
{
    voiceLaunch::migrateLegacyVoiceSample(m_store.modelContext(), m_store.clock());
}

void WorkspaceLaunch::titleUntitledSamples()
{
    voiceLaunch::fillBlankVoiceSampleTitles(m_store.modelContext());
}

void WorkspaceLaunch::backfillSampleModes()
{
    voiceLaunch::fillMissingVoiceSampleModes(m_store.modelContext());
}

bool WorkspaceLaunch::needsVoiceLabOnboarding() const
{
    const WorkspaceVoice &voice = m_store.voice();
    const VoiceDecisions decisions = voice.voiceDecisions();
    // One trace is enough to pass the intro by: a writer with a single sample and no finished
    // sitting goes to the workshop or the new draft screen.
    return !decisions.introDismissed && !decisions.sitting.finishedAt && voice.voiceSamples().isEmpty() &&
        decisions.admired.empty();
}

} // namespace scrivet
