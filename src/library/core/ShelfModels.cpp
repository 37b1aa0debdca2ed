/*
 * Three models stand between the Archive, Trash and versions views and the workspace. Lists,
 * counts and rows are read from the store on each call, and no record pointer is kept between
 * calls; what lasts is ids, flags and settings. Each model passes the store's objectsChanged on as
 * recordsChanged, the cue for a listener to ask again. Actions look their record up anew, check
 * that it still qualifies, and hand the work to the workspace or its trash. Deleting one item goes
 * through a pending request that is then confirmed or cancelled.
 */
#include "library/core/ShelfModels.h"

#include "library/core/LibraryWording.h"
#include "library/core/TrashWording.h"
#include "library/core/VersionsTimeline.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceTrash.h"

#include <algorithm>

namespace scrivet {

ArchiveModel::ArchiveModel(WorkspaceStore &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &ArchiveModel::recordsChanged);
}

QList<Project *> ArchiveModel::archivedProjects() const
{
    // These are the conditions archived() checks for a single piece, so keep the two in step;
    // otherwise a listed piece could ignore its actions. The deletedAt test matters because a
    // piece can carry both dates.
    return m_workspace.modelContext().fetch<Project>(
        {{store::isNull(QStringLiteral("deletedAt")), store::isNotNull(QStringLiteral("archivedAt"))},
         {store::descending(QStringLiteral("archivedAt"))}});
}

std::optional<QString> ArchiveModel::countText() const
{
    const qsizetype count = archivedProjects().size();
    if (count == 0)
        return std::nullopt;
    return LibraryWording::pieceCount(count);
}

QString ArchiveModel::metaLine(const Project &project) const
{
    return LibraryWording::archiveMetaLine(project, m_workspace.clock().now());
}

// The gate for open, moveToLibrary and moveToTrash. It gives null for an unknown id and for a
// piece that was unarchived or trashed after the list was drawn, and the action then does nothing.
Project *ArchiveModel::archived(const QUuid &id) const
{
    Project *project = m_workspace.modelContext().object<Project>(id);
    return project && project->archivedAt() && !project->deletedAt() ? project : nullptr;
}

void ArchiveModel::open(const QUuid &projectID)
{
    if (Project *project = archived(projectID))
        m_workspace.openProject(*project);
}

void ArchiveModel::moveToLibrary(const QUuid &projectID)
{
    if (Project *project = archived(projectID))
        m_workspace.unarchiveProject(*project);
}

void ArchiveModel::moveToTrash(const QUuid &projectID)
{
    if (Project *project = archived(projectID))
        m_workspace.moveProjectToTrash(*project);
}

void ArchiveModel::back()
{
    m_workspace.openLibrary();
}

// ---------------------------------------------------------------------------

TrashModel::TrashModel(WorkspaceStore &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &TrashModel::recordsChanged);
}

QList<Project *> TrashModel::trashedProjects() const
{
    // archivedAt is not tested, so a piece trashed from the Archive is listed here as well.
    return m_workspace.modelContext().fetch<Project>(
        {{store::isNotNull(QStringLiteral("deletedAt"))}, {store::descending(QStringLiteral("deletedAt"))}});
}

QList<Draft *> TrashModel::visibleDrafts() const
{
    QList<Draft *> drafts = m_workspace.modelContext().fetch<Draft>(
        {{store::isNotNull(QStringLiteral("deletedAt"))}, {store::descending(QStringLiteral("deletedAt"))}});
    // Drops drafts whose piece is in the Trash too, since that piece has its own row. A draft with
    // no project at all stays in the list.
    drafts.removeIf([](const Draft *draft) {
        const Project *project = draft->project();
        return project && project->deletedAt();
    });
    return drafts;
}

bool TrashModel::isAutoEmptyOn() const
{
    return isAutoEmptyTrashEnabled(m_workspace.preferences());
}

TrashModel::Row TrashModel::rowFor(Project &project) const
{
    // Row is filled by position, so the values must follow the order of its fields: isProject, id,
    // title, subtitle, countdown, canRestore. A trashed piece can be restored without further
    // conditions.
    return Row{true,
               project.id(),
               TrashWording::projectTitle(project),
               TrashWording::projectSubtitle(project),
               TrashWording::countdownText(project.deletedAt(), m_workspace.clock().now(), isAutoEmptyOn()),
               true};
}

TrashModel::Row TrashModel::rowFor(Draft &draft) const
{
    // canRestore is the answer at the time the row is built; restore asks canRestoreDraft again
    // before it acts.
    return Row{false,
               draft.id(),
               TrashWording::draftTitle(draft),
               TrashWording::draftSubtitle(draft),
               TrashWording::countdownText(draft.deletedAt(), m_workspace.clock().now(), isAutoEmptyOn()),
               WorkspaceTrash::canRestoreDraft(draft)};
}

QList<TrashModel::Row> TrashModel::projectRows() const
{
    QList<Row> rows;
    for (Project *project : trashedProjects())
        rows.append(rowFor(*project));
    return rows;
}

QList<TrashModel::Row> TrashModel::draftRows() const
{
    QList<Row> rows;
    for (Draft *draft : visibleDrafts())
        rows.append(rowFor(*draft));
    return rows;
}

qsizetype TrashModel::itemCount() const
{
    // Counts what is listed: two trashed pieces and one draft of a piece outside the Trash make 3,
    // however many trashed drafts the two pieces hold.
    return trashedProjects().size() + visibleDrafts().size();
}

std::optional<QString> TrashModel::countText() const
{
    const qsizetype count = itemCount();
    if (count == 0)
        return std::nullopt;
    return TrashWording::itemCount(count);
}

QString TrashModel::notice() const
{
    return TrashWording::autoCleanNotice(isAutoEmptyOn());
}

// The row may be older than the records, so only its kind and id are used. The record is fetched
// again and must still have a deletedAt date; otherwise nothing happens.
void TrashModel::restore(const Row &row)
{
    store::Context &context = m_workspace.modelContext();
    if (row.isProject) {
        if (Project *project = context.object<Project>(row.id); project && project->deletedAt())
            m_workspace.trash().restoreProject(*project);
    } else if (Draft *draft = context.object<Draft>(row.id); draft && draft->deletedAt()) {
        if (WorkspaceTrash::canRestoreDraft(*draft))
            m_workspace.trash().restoreDraft(*draft);
    }
}

void TrashModel::back()
{
    m_workspace.openLibrary();
}

void TrashModel::setPendingDelete(std::optional<PendingDelete> pending)
{
    // Setting the same target again, or clearing when nothing is pending, sends no signal. Kind
    // and id both have to match.
    if (pending == m_pendingDelete)
        return;
    m_pendingDelete = pending;
    emit pendingDeleteChanged();
}

void TrashModel::requestDelete(const Row &row)
{
    // There is one pending slot, so a request for another item replaces the earlier one.
    setPendingDelete(PendingDelete{row.isProject, row.id});
}

// The draft wording is also what comes back when nothing is pending, so the text has meaning only
// while pendingDelete is set.
QString TrashModel::deleteMessage() const
{
    if (m_pendingDelete && m_pendingDelete->isProject)
        return QStringLiteral("This piece and everything in it \u2014 drafts, notes, critiques \u2014 will be removed "
                              "for good. This can't be undone.");
    return QStringLiteral("This draft and its critiques will be removed for good. This can't be undone.");
}

void TrashModel::confirmDelete()
{
    // Copies the target before clearing it, as the clearing wipes the member. The request is thus
    // closed, and its signal sent, before the deletion changes any records, and a second confirm
    // finds nothing to do.
    const std::optional<PendingDelete> pending = m_pendingDelete;
    setPendingDelete(std::nullopt);
    if (!pending)
        return;
    store::Context &context = m_workspace.modelContext();
    if (pending->isProject) {
        // A piece restored between the request and the confirmation has no deletedAt date and is
        // kept.
        if (Project *project = context.object<Project>(pending->id); project && project->deletedAt())
            m_workspace.trash().deleteProjectPermanently(*project);
    } else if (Draft *draft = context.object<Draft>(pending->id); draft && draft->deletedAt()) {
        m_workspace.trash().deleteDraftPermanently(*draft);
    }
}

void TrashModel::cancelDelete()
{
    setPendingDelete(std::nullopt);
}

void TrashModel::requestEmptyTrash()
{
    if (m_confirmEmpty)
        return;
    m_confirmEmpty = true;
    emit confirmEmptyChanged();
}

void TrashModel::confirmEmptyTrash()
{
    // Clears the flag first, so confirmEmptyChanged goes out before the emptying starts to change
    // records.
    cancelEmptyTrash();
    m_workspace.trash().emptyTrash();
}

void TrashModel::cancelEmptyTrash()
{
    if (!m_confirmEmpty)
        return;
    m_confirmEmpty = false;
    emit confirmEmptyChanged();
}

// ---------------------------------------------------------------------------

VersionsModel::VersionsModel(WorkspaceStore &workspace, Project &project, Qt::DayOfWeek firstDay, QTimeZone zone,
                             QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_projectID(project.id())
    , m_firstDay(firstDay)
    , m_zone(std::move(zone))
{
    // versions() depends on the active prompt as well as on the records, so a switch of prompt has
    // to send recordsChanged too.
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &VersionsModel::recordsChanged);
    connect(&workspace, &WorkspaceStore::activePromptChanged, this, &VersionsModel::recordsChanged);
}

Project *VersionsModel::project() const
{
    // Looked up by id on each call, because a pointer kept from the constructor could outlive the
    // piece. Callers must handle null.
    return m_workspace.modelContext().object<Project>(m_projectID);
}

QDateTime VersionsModel::now() const
{
    return m_workspace.clock().now();
}

// No active prompt gives none, which is passed on to VersionsTimeline as it is.
std::optional<QUuid> VersionsModel::promptID() const
{
    if (const Prompt *prompt = m_workspace.activePrompt())
        return prompt->id();
    return std::nullopt;
}

QString VersionsModel::title() const
{
    // Once the piece is gone the empty title turns into "Untitled".
    const Project *piece = project();
    return LibraryWording::displayTitle(piece ? piece->title() : QString());
}

QList<Draft *> VersionsModel::versions() const
{
    const Project *piece = project();
    return piece ? VersionsTimeline::versions(*piece, promptID()) : QList<Draft *>{};
}

std::optional<QString> VersionsModel::countPill() const
{
    const qsizetype count = versions().size();
    if (count == 0)
        return std::nullopt;
    return VersionsTimeline::versionCount(count);
}

// The first entry counts as the current version, so this relies on the order in which
// VersionsTimeline::versions returns them.
Draft *VersionsModel::currentVersion() const
{
    const QList<Draft *> all = versions();
    return all.isEmpty() ? nullptr : all.first();
}

bool VersionsModel::isCurrent(const Draft &draft) const
{
    const Draft *current = currentVersion();
    return current && current->id() == draft.id();
}

// With no selection this follows the first version. With one, it looks only among the active
// prompt's versions and gives null if the id is not there, for example after a switch of prompt;
// it does not fall back to the current version.
Draft *VersionsModel::selectedDraft() const
{
    const QList<Draft *> all = versions();
    if (!m_selected)
        return all.isEmpty() ? nullptr : all.first();
    const auto found =
        std::find_if(all.begin(), all.end(), [this](const Draft *draft) { return draft->id() == *m_selected; });
    return found == all.end() ? nullptr : *found;
}

bool VersionsModel::isSelected(const Draft &draft) const
{
    const Draft *selected = selectedDraft();
    return selected && selected->id() == draft.id();
}

Draft *VersionsModel::comparisonBase() const
{
    const Draft *selected = selectedDraft();
    const Project *piece = project();
    if (!selected || !piece)
        return nullptr;
    return VersionsTimeline::comparisonBase(*piece, promptID(), *selected);
}

bool VersionsModel::offersRestore() const
{
    const Draft *selected = selectedDraft();
    // With versions 3, 2 and 1, version 3 is never offered, and 2 or 1 only if its body has text.
    return selected && !isCurrent(*selected) && !selected->body().isEmpty();
}

// Fixes the selection to an id. Until then selectedDraft moves along whenever a new version
// becomes first; afterwards it stays on the chosen one. With no versions nothing is selected, and
// a later call can still do it.
void VersionsModel::selectCurrentIfNone()
{
    if (m_selected)
        return;
    if (const Draft *current = currentVersion())
        select(current->id());
}

void VersionsModel::select(const QUuid &draftID)
{
    // An unset selection equals no id, so the first select goes through and sends the signal. The
    // id is not checked against versions() here; selectedDraft does that when asked.
    if (m_selected == draftID)
        return;
    m_selected = draftID;
    emit selectionChanged();
}

void VersionsModel::restoreSelected()
{
    // Asks again at the moment of the action, since the records or the prompt may have changed
    // since the offer was shown. The selection is not changed here.
    if (!offersRestore())
        return;
    Draft *selected = selectedDraft();
    Project *piece = project();
    if (selected && piece)
        m_workspace.restoreVersionAsNew(*selected, *piece);
}

QString VersionsModel::backLabel() const
{
    return VersionsTimeline::destinationName(m_workspace.versionsReturnLocation());
}

QString VersionsModel::backToolTip() const
{
    return QStringLiteral("Back to ") + backLabel();
}

void VersionsModel::back()
{
    // Goes to the same location that backLabel names, so label and destination agree.
    m_workspace.setLocation(m_workspace.versionsReturnLocation());
}

} // namespace scrivet
