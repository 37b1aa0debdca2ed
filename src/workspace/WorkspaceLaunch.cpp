#include "workspace/WorkspaceLaunch.h"

#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/voice/VoiceLaunchMigrations.h"
#include "store/Context.h"
#include "workspace/DraftRenumbering.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceTrash.h"
#include "workspace/WorkspaceVoice.h"

#include <QSet>

namespace scrivet {

WorkspaceLaunch::WorkspaceLaunch(WorkspaceStore &store) : m_store(store)
{
}

void WorkspaceLaunch::bootstrap()
{
    if (isAutoEmptyTrashEnabled(m_store.preferences())) {
        const QDateTime now = m_store.clock().now();
        m_store.purgeExpiredTrash(
            [now](const QDateTime &deletedAt) { return WorkspaceTrash::isPastTrashWindow(deletedAt, now); });
    }
    renumberDraftVersions();
    migrateLegacySampleText();
    titleUntitledSamples();
    backfillSampleModes();
    m_store.backfillSampleEvidence();
    m_store.resumeMostRecentProject();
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
    return !decisions.introDismissed && !decisions.sitting.finishedAt && voice.voiceSamples().isEmpty() &&
        decisions.admired.empty();
}

} // namespace scrivet
