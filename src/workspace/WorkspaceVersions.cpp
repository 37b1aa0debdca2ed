/*
 * Keeps the versions of a piece's text, one series for each prompt group, and brings old ones
 * back. New versions go through mintDraftVersion(), which inserts the draft but does not save; the
 * calling operation saves, then asks for a change summary and tells the writer. Restoring also
 * replaces the group's paragraphs, which are its working text. Summaries arrive later, once the
 * background gate is clear, so that path carries ids and copied text instead of drafts.
 */
#include "workspace/WorkspaceVersions.h"

#include "core/Text.h"
#include "core/WhenFinished.h"
#include "llm/DiffSummarizing.h"
#include "model/project/Draft.h"
#include "model/project/MintTrigger.h"
#include "model/project/Paragraph.h"
#include "model/project/ParagraphOrder.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"

#include <QPointer>
#include <algorithm>

namespace scrivet {

namespace {

// The phase of the group's prompt, or the piece's when it has no such prompt.
Phase groupPhase(const Project &project, const std::optional<QUuid> &promptID)
{
    const Prompt *prompt = project.promptWithID(promptID);
    return prompt ? prompt->currentPhase() : project.currentPhase();
}

// The working text of the group: its paragraphs in order, as the editor
// composes them; none without paragraphs.
std::optional<QString> workingText(const Project &project, const std::optional<QUuid> &promptID)
{
    // Paragraphs without a prompt form a group of their own, matched when promptID is empty too.
    QList<const Paragraph *> kept;
    for (const Paragraph *paragraph : project.paragraphs()) {
        if (paragraph->promptID() == promptID)
            kept.append(paragraph);
    }
    if (kept.isEmpty())
        return std::nullopt;
    // The sort is stable, so paragraphs with an equal orderIndex keep the order the piece lists
    // them in.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Paragraph *a, const Paragraph *b) { return a->orderIndex() < b->orderIndex(); });
    QStringList contents;
    for (const Paragraph *paragraph : kept)
        contents.append(paragraph->content());
    // The blank line is the same separator replaceDraftParagraphs() splits on.
    return contents.join(QStringLiteral("\n\n"));
}

} // namespace

WorkspaceVersions::WorkspaceVersions(WorkspaceStore &store) : m_store(store)
{
}

Draft &WorkspaceVersions::mintDraftVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID,
                                           std::optional<MintTrigger> trigger, const Draft *reference)
{
    // Looked up before the insertion below, so that this is the previous version and not the new
    // one.
    const Draft *latest = project.latestDraft(promptID);
    const bool notInMyVoice = latest && latest->notInMyVoice();
    const Phase phase = groupPhase(project, promptID);
    const qint64 number = project.nextDraftVersion(promptID);

    // The context owns the draft from here on. The kind given here stays only when there is no
    // reference to take it from.
    auto *version =
        m_store.modelContext().insert(std::make_unique<Draft>(DraftKind::pastedDraft, text, number, m_store.clock()));
    // The reference need not be the latest version. When v2 is restored while v5 is the latest,
    // the new v6 takes its kind, baseline and parentVersion from v2, but notInMyVoice from v5.
    if (reference) {
        version->kind.set(reference->kind());
        version->registerBaseline.set(reference->registerBaseline());
        version->parentVersion.set(reference->version());
    }
    version->promptID.set(promptID);
    version->mintTriggerRaw.set(trigger ? std::optional(rawValue(*trigger)) : std::nullopt);
    version->visitedPhasesRaw.set(Draft::encodeVisitedPhases({phase}));
    version->notInMyVoice.set(notInMyVoice);
    version->project.set(&project);
    // Recorded on the piece so that the number stays used even if this draft is later deleted for
    // good.
    project.noteDraftVersionGiven(promptID, number);
    project.noteDraftWritten();
    return *version;
}

Draft *WorkspaceVersions::saveAsVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID)
{
    return keepVersion(project, text, promptID, MintTrigger::saveAsVersion, QStringLiteral("Snapshot saved as v"));
}

Draft *WorkspaceVersions::startNewVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID)
{
    return keepVersion(project, text, promptID, MintTrigger::startNewVersion, QStringLiteral("Started v"));
}

Draft *WorkspaceVersions::keepVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID,
                                      MintTrigger trigger, const QString &toastText)
{
    // Blank text makes no version: nothing is saved, no toast appears and the caller gets null.
    if (text::isBlank(text))
        return nullptr;
    const Draft *latest = project.latestDraft(promptID);
    // The summary compares the new text with this one; without an earlier version there is no
    // parent text.
    const std::optional<QString> parentText = latest ? std::optional(latest->body()) : std::nullopt;
    Draft &version = mintDraftVersion(project, text, promptID, trigger, latest);
    saveWorkspace(m_store.modelContext(), u"versions");
    summarizeNewVersion(version, parentText, trigger);
    m_store.showDraftVersionToast(toastText + QString::number(version.version()));
    // Queued, so listeners hear of the version only after the caller has it back and control
    // returns to the event loop. Ids are captured instead of the draft, which could be gone by
    // then, and the call is dropped if this object is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this, projectID = project.id(), draftID = version.id()] {
            emit draftKept(projectID, draftID, m_store.clock().now());
        },
        Qt::QueuedConnection);
    return &version;
}

std::pair<Draft *, Draft *> WorkspaceVersions::applyCritiqueEdits(Project &project, const QString &before,
                                                                  const QString &after,
                                                                  const std::optional<QUuid> &promptID)
{
    // Both texts are checked before anything is minted, so a blank one never leaves half of the
    // pair behind.
    if (text::isBlank(before) || text::isBlank(after))
        return {nullptr, nullptr};
    const Draft *latest = project.latestDraft(promptID);
    const std::optional<QString> latestText = latest ? std::optional(latest->body()) : std::nullopt;
    // The order sets the numbers and parents. With v3 as the latest, the text before the edits
    // becomes v4 with parent v3, and the edited text becomes v5 with parent v4. One save writes
    // both, and each is summarized against its own predecessor.
    Draft &preserved = mintDraftVersion(project, before, promptID, MintTrigger::preCritiqueAuto, latest);
    Draft &applied = mintDraftVersion(project, after, promptID, MintTrigger::postCritiqueEdits, &preserved);
    saveWorkspace(m_store.modelContext(), u"versions");
    summarizeNewVersion(preserved, latestText, MintTrigger::preCritiqueAuto);
    summarizeNewVersion(applied, preserved.body(), MintTrigger::postCritiqueEdits);
    m_store.showDraftVersionToast(QStringLiteral("v%1 preserved · applying critique to v%2")
                                      .arg(QString::number(preserved.version()), QString::number(applied.version())));
    return {&preserved, &applied};
}

Draft *WorkspaceVersions::restoreVersionAsNew(Draft &version, Project &project)
{
    if (version.body().isEmpty())
        return nullptr;
    // Commits what is still in the editor, so that the working text read below includes it.
    m_store.flushPendingEdit();
    const std::optional<QUuid> promptID = version.promptID();
    const Draft *latest = project.latestDraft(promptID);
    std::optional<QString> latestText = latest ? std::optional(latest->body()) : std::nullopt;
    // The working text is replaced below: text typed since the last version
    // is kept as a version of its own first, unless it is the text being
    // restored or the latest version already holds it.
    const std::optional<QString> working = workingText(project, promptID);
    Draft *keptWorking = nullptr;
    // With no earlier version latestText is empty and differs from any text, so the working text
    // is kept in that case as well.
    if (working && !text::isBlank(*working) && *working != version.body() && working != latestText) {
        keptWorking = &mintDraftVersion(project, *working, promptID, MintTrigger::saveAsVersion, latest);
    }
    // Set aside before latestText moves on: the kept text is summarized against the old latest
    // version, the restored one against the kept text it replaces. Restoring v2 over unsaved
    // typing after v5 gives v6 for the typing and v7 for the restored text.
    const std::optional<QString> keptParentText = latestText;
    if (keptWorking)
        latestText = keptWorking->body();
    Draft &restored = mintDraftVersion(project, version.body(), promptID, MintTrigger::startNewVersion, &version);
    // Done before the save, so that the versions and the new paragraphs are written together.
    replaceDraftParagraphs(project, version.body(), promptID);
    saveWorkspace(m_store.modelContext(), u"versions");
    if (keptWorking)
        summarizeNewVersion(*keptWorking, keptParentText, MintTrigger::saveAsVersion);
    summarizeNewVersion(restored, latestText, MintTrigger::startNewVersion);
    // Left before the navigation, so that the notice is already there when the workshop is shown.
    m_store.setPendingRestoreNotice(RestoreNotice{version.version(), restored.version(), project.id(), promptID});
    m_store.setLocation(WorkspaceLocation::workshop);
    return &restored;
}

void WorkspaceVersions::openVersions()
{
    if (!m_store.activeProject())
        return;
    // Has to read the location before the next call changes it.
    m_store.setVersionsReturnLocation(m_store.location());
    m_store.setLocation(WorkspaceLocation::versions);
}

// Replaces the paragraphs of one group and leaves other groups alone. It does not save; the caller
// does.
void WorkspaceVersions::replaceDraftParagraphs(Project &project, const QString &text,
                                               const std::optional<QUuid> &promptID)
{
    store::Context &context = m_store.modelContext();
    for (Paragraph *paragraph : project.paragraphs()) {
        if (paragraph->promptID() == promptID)
            context.remove(paragraph);
    }
    // Counts only the pieces that are kept, so skipped blanks leave no gap: "A", two blank lines'
    // worth of separators and "B" split into "A", "" and "B", which become positions 0 and 1.
    qsizetype position = 0;
    for (const QString &piece : text.split(QStringLiteral("\n\n"))) {
        const QString content = text::trimmed(piece);
        if (content.isEmpty())
            continue;
        auto *paragraph =
            context.insert(std::make_unique<Paragraph>(content, ParagraphOrder::spaced(position++), m_store.clock()));
        paragraph->promptID.set(promptID);
        paragraph->setOrigin(ParagraphOrigin::writerOriginal);
        paragraph->project.set(&project);
    }
    project.noteDraftWritten();
}

void WorkspaceVersions::summarizeNewVersion(Draft &version, const std::optional<QString> &parentText,
                                            std::optional<MintTrigger> trigger)
{
    DiffSummarizing *service = m_store.diffSummaryService();
    if (!service)
        return;
    const Project *project = version.project();
    if (!project)
        return;
    // Everything needed later is copied now, since the wait may outlast the draft and its piece.
    const QUuid projectID = project->id();
    const QUuid draftID = version.id();
    const QString text = version.body();
    const std::optional<QString> triggerRaw = trigger ? std::optional(rawValue(*trigger)) : std::nullopt;
    // The draft is fetched again by id when the answer comes: a version
    // deleted meanwhile gets nothing.
    const auto store = QPointer<WorkspaceStore>(&m_store);
    whenFinished(this, m_store.backgroundLLM().waitUntilClear(),
                 [store, service, projectID, draftID, text, parentText, triggerRaw] {
                     // Checked before the call, so that no model work starts for a version that is
                     // already gone.
                     if (!store || !store->modelContext().object<Draft>(draftID))
                         return;
                     QFuture<std::optional<QString>> call =
                         service->summarizeVersionChange(triggerRaw, parentText, text);
                     // Filed under the piece's id, which lets the Trash cancel the call when the
                     // piece is deleted for good.
                     store->pieceWork().track(projectID, call);
                     // A call that failed or was stopped leaves the summary as it was.
                     whenFinished(store.data(), call, [store, draftID](const std::optional<QString> &summary) {
                         if (!store || !summary || summary->isEmpty())
                             return;
                         // Looked up a second time because the version may have been deleted while
                         // the call was running.
                         Draft *draft = store->modelContext().object<Draft>(draftID);
                         if (!draft)
                             return;
                         draft->changeSummary.set(*summary);
                         // The save that stored the version is long past, so the summary needs one
                         // of its own.
                         saveWorkspace(store->modelContext(), u"versions");
                     });
                 });
}

} // namespace scrivet
