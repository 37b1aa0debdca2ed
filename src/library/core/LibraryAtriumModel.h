#pragma once

#include "design/core/DateWording.h"
#include "library/core/LibraryBucket.h"

#include <QObject>
#include <QTimeZone>
#include <QUuid>
#include <chrono>
#include <optional>

namespace scrivet {

class Clock;
class Draft;
class Project;
class Tag;
class WorkspaceStore;

// The Library's state and decisions: the live pieces and what filters them,
// the piece the hero card shows and its swap, the footer's counts, and the
// actions, each one workspace operation. Everything shown is worked out from
// the store at each call; only the interaction state is held.
//
// Waits (the search's quiet time and the preview's delays and fades) run on
// the workspace's continuous clock. A wait that was cancelled (its generation
// moved on) does nothing when it comes due. The hovered piece is held by id
// and looked up at each call; a piece gone, archived or trashed counts as none.
class LibraryAtriumModel final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds debounceDelay{250};
    static constexpr std::chrono::milliseconds hoverEnterDelay{140};
    static constexpr std::chrono::milliseconds hoverLeaveDelay{380};
    static constexpr std::chrono::milliseconds fadeOutDuration{320};
    static constexpr std::chrono::milliseconds fadeGap{20};
    static constexpr std::chrono::milliseconds fadeInDuration{380};
    static constexpr double fadedOpacity = 0.04;
    static constexpr double fadedLift = 2;

    explicit LibraryAtriumModel(WorkspaceStore &workspace, Qt::DayOfWeek firstDay = systemFirstDayOfWeek(),
                                QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    WorkspaceStore &workspace() const { return m_workspace; }
    QDateTime now() const;
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }
    const QTimeZone &timeZone() const { return m_zone; }

    // The stored records.
    QList<Project *> projects() const; // live, not archived; newest updatedAt first
    QList<Project *> trashedProjects() const;
    QList<Draft *> trashedDrafts() const;
    QList<Project *> archivedProjects() const;

    // Derived.
    bool isEmptyLibrary() const { return projects().isEmpty(); }
    Project *heroProject() const;
    bool isPreviewing() const { return hoveredProject() != nullptr; }
    Project *hoveredProject() const;
    QList<Project *> visibleProjects() const;
    QList<LibraryBucket> buckets() const;
    QList<Tag *> allTags() const;
    // Trashed pieces, and trashed drafts whose piece is not in the Trash too.
    qsizetype trashCount() const;
    qsizetype inProgressCount() const;
    qsizetype finalCount() const;
    QString footerSummary() const;
    QString noMatchMessage() const;
    // The empty library's sentence, for a writer with pieces in the Archive
    // or the Trash or with none yet.
    QString emptyLibraryInvitation() const;
    bool isActive(const Project &project) const;

    // View state.
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    const QString &debouncedQuery() const { return m_debouncedQuery; }
    bool isSearchExpanded() const { return m_searchExpanded; }
    void expandSearch();
    // The "xmark": empties the field and closes it.
    void closeSearch();
    const std::optional<QUuid> &activeTagFilter() const { return m_activeTagFilter; }
    // "all" (none) clears; a tag's chip chooses it, or clears when chosen.
    void chooseTag(const std::optional<QUuid> &tagID);
    void clearSearchAndFilter();
    double heroOpacity() const { return m_heroOpacity; }
    double heroLift() const { return m_heroLift; }

    // The pointer entered a row, or left one.
    void hoverBegan(const QUuid &projectID);
    void hoverEnded();

    // Actions.
    void continueHero();
    // Continue for a piece the card showed: back into it where the writer left it.
    void continuePiece(const QUuid &projectID);
    void openHeroVersions();
    void openPiece(const QUuid &projectID);
    // A piece's context menu: into the Archive, or into the Trash.
    void archivePiece(const QUuid &projectID);
    void movePieceToTrash(const QUuid &projectID);
    void openTrash();
    void openArchive();
    // Used when no window menu holds the new-piece action.
    void openNewDraftDesk();

signals:
    // The records under the screen changed.
    void recordsChanged();
    void searchTextChanged();
    void debouncedQueryChanged();
    void searchExpandedChanged();
    void activeTagFilterChanged();
    void hoveredProjectChanged();
    // The card moves to these values over `duration` (0: at once).
    void heroAppearanceChanged(std::chrono::milliseconds duration);

private:
    void swapHero(std::optional<QUuid> target, quint64 generation);
    void setHeroAppearance(double opacity, double lift, std::chrono::milliseconds duration);
    Project *liveProject(const QUuid &id) const;

    WorkspaceStore &m_workspace;
    Qt::DayOfWeek m_firstDay;
    QTimeZone m_zone;
    QString m_searchText;
    QString m_debouncedQuery;
    bool m_searchExpanded = false;
    std::optional<QUuid> m_activeTagFilter;
    std::optional<QUuid> m_hoveredProjectID;
    double m_heroOpacity = 1;
    double m_heroLift = 0;
    quint64 m_debounceGeneration = 0;
    // One for both preview tasks: starting either cancels both.
    quint64 m_hoverGeneration = 0;
    // projects() as last read, kept while no piece changes in memory.
    struct ProjectsRead {
        quint64 changeStamp;
        QList<Project *> projects;
    };
    mutable std::optional<ProjectsRead> m_projectsRead;
};

} // namespace scrivet
