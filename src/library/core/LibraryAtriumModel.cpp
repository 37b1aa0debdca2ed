/*
 * Works out what the library screen shows from the stored pieces, and runs its search, tag filter
 * and hero preview. The visible list, the tags and the footer counts all start from projects().
 * Typing and hovering take effect after timed waits; each wait carries the generation it began
 * under and does nothing once a newer one has started. Actions look their piece up at the moment
 * of the call and hand it to the workspace.
 */
#include "library/core/LibraryAtriumModel.h"

#include "design/core/LibrarySearch.h"
#include "library/core/LibraryWording.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Tag.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceTrash.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

namespace scrivet {

LibraryAtriumModel::LibraryAtriumModel(WorkspaceStore &workspace, Qt::DayOfWeek firstDay, QTimeZone zone,
                                       QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_firstDay(firstDay)
    , m_zone(std::move(zone))
{
    // Nothing is recomputed here: the signal is passed on, and the screen asks again for what it
    // shows.
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &LibraryAtriumModel::recordsChanged);
}

QDateTime LibraryAtriumModel::now() const
{
    return m_workspace.clock().now();
}

QList<Project *> LibraryAtriumModel::projects() const
{
    store::Context &context = m_workspace.modelContext();
    // Taken before the fetch, so if the stamp moves while reading, the next call reads again.
    const quint64 stamp = context.changeStamp(Project::staticEntity());
    if (m_projectsRead && m_projectsRead->changeStamp == stamp)
        return m_projectsRead->projects;
    std::optional<QList<Project *>> read = context.tryFetch<Project>(
        {{store::isNull(QStringLiteral("deletedAt")), store::isNull(QStringLiteral("archivedAt"))},
         {store::descending(QStringLiteral("updatedAt"))}});
    // A failed read is not kept; stored under this stamp, it would show an empty library until the
    // next change.
    if (!read)
        return {}; // read again next time
    m_projectsRead = ProjectsRead{stamp, *read};
    return *read;
}

QList<Project *> LibraryAtriumModel::trashedProjects() const
{
    // The archive date is not looked at, so a piece archived and then trashed is listed here and
    // not in archivedProjects.
    return m_workspace.modelContext().fetch<Project>({{store::isNotNull(QStringLiteral("deletedAt"))}, {}});
}

QList<Draft *> LibraryAtriumModel::trashedDrafts() const
{
    return m_workspace.modelContext().fetch<Draft>({{store::isNotNull(QStringLiteral("deletedAt"))}, {}});
}

QList<Project *> LibraryAtriumModel::archivedProjects() const
{
    return m_workspace.modelContext().fetch<Project>(
        {{store::isNull(QStringLiteral("deletedAt")), store::isNotNull(QStringLiteral("archivedAt"))}, {}});
}

Project *LibraryAtriumModel::liveProject(const QUuid &id) const
{
    Project *project = m_workspace.modelContext().object<Project>(id);
    if (!project || project->deletedAt() || project->archivedAt())
        return nullptr;
    return project;
}

Project *LibraryAtriumModel::hoveredProject() const
{
    // The id may outlast its piece. The lookup then gives null, and heroProject falls back to the
    // newest piece without the id being cleared.
    return m_hoveredProjectID ? liveProject(*m_hoveredProjectID) : nullptr;
}

// Null when there are no live pieces. Search and tag filter play no part, so the hero may be a
// piece the list below hides.
Project *LibraryAtriumModel::heroProject() const
{
    if (Project *hovered = hoveredProject())
        return hovered;
    const QList<Project *> live = projects();
    return live.isEmpty() ? nullptr : live.first();
}

// True for the previewed piece alone, not for the newest piece shown when nothing is hovered.
bool LibraryAtriumModel::isActive(const Project &project) const
{
    const Project *hovered = hoveredProject();
    return hovered && hovered->id() == project.id();
}

QList<Project *> LibraryAtriumModel::visibleProjects() const
{
    // Filters by the settled query, not the text being typed. A piece must pass both this and the
    // tag filter.
    QList<Project *> visible = LibrarySearch::filter(projects(), m_debouncedQuery, LibrarySearchScope::titles);
    if (m_activeTagFilter) {
        const QUuid tagID = *m_activeTagFilter;
        visible.removeIf([&tagID](const Project *project) {
            const QList<Tag *> tags = project->tags();
            return std::none_of(tags.begin(), tags.end(), [&tagID](const Tag *tag) { return tag->id() == tagID; });
        });
    }
    return visible;
}

QList<LibraryBucket> LibraryAtriumModel::buckets() const
{
    return LibraryBucket::group(visibleProjects(), now(), m_firstDay, m_zone);
}

// Gathered from live pieces, so a tag used just by archived or trashed ones is left out. A tag
// shared by several pieces appears once, told apart by id.
QList<Tag *> LibraryAtriumModel::allTags() const
{
    QList<Tag *> tags;
    QSet<QUuid> seen;
    for (const Project *project : projects()) {
        for (Tag *tag : project->tags()) {
            if (!seen.contains(tag->id())) {
                seen.insert(tag->id());
                tags.append(tag);
            }
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so names that compare equal keep the order in which they were found, the newest
    // piece's tags first.
    std::stable_sort(tags.begin(), tags.end(),
                     [&collator](const Tag *a, const Tag *b) { return collator.compare(a->name(), b->name()) < 0; });
    return tags;
}

// One trashed piece with two trashed drafts, plus a trashed draft of a live piece, counts 2: the
// first two drafts are covered by their piece. A draft with no piece counts by itself.
qsizetype LibraryAtriumModel::trashCount() const
{
    const QList<Draft *> drafts = trashedDrafts();
    return trashedProjects().size() + std::count_if(drafts.begin(), drafts.end(), [](const Draft *draft) {
               const Project *project = draft->project();
               return !project || !project->deletedAt();
           });
}

// A piece that is not final and has no live draft, interview turn or assembly block falls in
// neither count, so the two need not add up to the total.
qsizetype LibraryAtriumModel::inProgressCount() const
{
    const QList<Project *> live = projects();
    return std::count_if(live.begin(), live.end(), [](const Project *project) {
        return !project->isFinal() &&
            (!project->liveDrafts().isEmpty() || !project->interviewTurns.isEmpty() ||
             !project->assemblyBlocks.isEmpty());
    });
}

qsizetype LibraryAtriumModel::finalCount() const
{
    const QList<Project *> live = projects();
    return std::count_if(live.begin(), live.end(), [](const Project *project) { return project->isFinal(); });
}

QString LibraryAtriumModel::footerSummary() const
{
    return LibraryWording::footerSummary(projects().size(), inProgressCount(), finalCount());
}

QString LibraryAtriumModel::emptyLibraryInvitation() const
{
    return LibraryWording::emptyLibraryInvitation(!archivedProjects().isEmpty() || !trashedProjects().isEmpty());
}

QString LibraryAtriumModel::noMatchMessage() const
{
    // Uses the settled query, so the message speaks of the search the list reflects.
    return LibraryWording::noMatchMessage(m_debouncedQuery, m_activeTagFilter.has_value());
}

void LibraryAtriumModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    emit searchTextChanged();
    // Each change of text outdates the waits before it. With letters typed at 0 and 100 ms, the
    // wait due at 250 does nothing and the one due at 350 takes both.
    const quint64 generation = ++m_debounceGeneration;
    m_workspace.continuousClock().after(debounceDelay, this, [this, generation] {
        if (generation != m_debounceGeneration || m_debouncedQuery == m_searchText)
            return;
        m_debouncedQuery = m_searchText;
        emit debouncedQueryChanged();
    });
}

void LibraryAtriumModel::expandSearch()
{
    if (m_searchExpanded)
        return;
    m_searchExpanded = true;
    emit searchExpandedChanged();
}

void LibraryAtriumModel::closeSearch()
{
    // Comes before the early return so the text is emptied even when the field is already closed.
    // The list follows after the usual quiet time.
    setSearchText(QString());
    if (!m_searchExpanded)
        return;
    m_searchExpanded = false;
    emit searchExpandedChanged();
}

void LibraryAtriumModel::chooseTag(const std::optional<QUuid> &tagID)
{
    const std::optional<QUuid> chosen = tagID && m_activeTagFilter == tagID ? std::nullopt : tagID;
    if (chosen == m_activeTagFilter)
        return;
    m_activeTagFilter = chosen;
    emit activeTagFilterChanged();
}

void LibraryAtriumModel::clearSearchAndFilter()
{
    setSearchText(QString());
    // The tag filter clears at once, while the emptied search reaches the list after the debounce
    // delay.
    if (m_activeTagFilter) {
        m_activeTagFilter.reset();
        emit activeTagFilterChanged();
    }
}

// The generation moves on at entry, before the delay, which also cancels a pending leave. Going
// from one row to the next within 380 ms therefore swaps straight between the two pieces.
void LibraryAtriumModel::hoverBegan(const QUuid &projectID)
{
    const quint64 generation = ++m_hoverGeneration;
    m_workspace.continuousClock().after(hoverEnterDelay, this, [this, projectID, generation] {
        if (generation == m_hoverGeneration)
            swapHero(projectID, generation);
    });
}

void LibraryAtriumModel::hoverEnded()
{
    const quint64 generation = ++m_hoverGeneration;
    m_workspace.continuousClock().after(hoverLeaveDelay, this, [this, generation] {
        if (generation == m_hoverGeneration)
            swapHero(std::nullopt, generation);
    });
}

// From the start of a swap the card fades out until 320 ms, changes piece, waits 20 ms, then fades
// in from 340 to 720 ms. The piece changes while the card is nearly invisible. If a newer hover
// interrupts, the card may stay faded; that hover's own swap brings it back.
void LibraryAtriumModel::swapHero(std::optional<QUuid> target, quint64 generation)
{
    setHeroAppearance(fadedOpacity, fadedLift, fadeOutDuration);
    m_workspace.continuousClock().after(fadeOutDuration, this, [this, target, generation] {
        if (generation != m_hoverGeneration)
            return;
        // Returning to the piece already shown still fades, but sends no change signal.
        if (m_hoveredProjectID != target) {
            m_hoveredProjectID = target;
            emit hoveredProjectChanged();
        }
        m_workspace.continuousClock().after(fadeGap, this, [this, generation] {
            if (generation == m_hoverGeneration)
                setHeroAppearance(1, 0, fadeInDuration);
        });
    });
}

// Equal values send nothing, so a swap that begins with the card already faded does not start a
// second fade-out.
void LibraryAtriumModel::setHeroAppearance(double opacity, double lift, std::chrono::milliseconds duration)
{
    if (opacity == m_heroOpacity && lift == m_heroLift)
        return;
    m_heroOpacity = opacity;
    m_heroLift = lift;
    emit heroAppearanceChanged(duration);
}

// Acts on whichever piece the hero is at the call: the previewed one, or else the newest.
void LibraryAtriumModel::continueHero()
{
    if (Project *project = heroProject())
        m_workspace.resumeProject(*project);
}

// Takes an id, so the action stays with the piece meant even if the hero has changed since.
void LibraryAtriumModel::continuePiece(const QUuid &projectID)
{
    if (Project *project = liveProject(projectID))
        m_workspace.resumeProject(*project);
}

void LibraryAtriumModel::openHeroVersions()
{
    if (Project *project = heroProject())
        m_workspace.openVersionsFromLibrary(*project, nullptr);
}

// An id whose piece has been archived, trashed or removed since the list was drawn does nothing;
// the same holds for the two actions after this.
void LibraryAtriumModel::openPiece(const QUuid &projectID)
{
    if (Project *project = liveProject(projectID))
        m_workspace.openProject(*project);
}

void LibraryAtriumModel::archivePiece(const QUuid &projectID)
{
    if (Project *project = liveProject(projectID))
        m_workspace.archiveProject(*project);
}

void LibraryAtriumModel::movePieceToTrash(const QUuid &projectID)
{
    if (Project *project = liveProject(projectID))
        m_workspace.moveProjectToTrash(*project);
}

void LibraryAtriumModel::openTrash()
{
    m_workspace.trash().openTrash();
}

void LibraryAtriumModel::openArchive()
{
    m_workspace.openArchive();
}

void LibraryAtriumModel::openNewDraftDesk()
{
    m_workspace.openNewDraftDesk();
}

} // namespace scrivet
