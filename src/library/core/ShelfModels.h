#pragma once

#include "design/core/DateWording.h"
#include "workspace/WorkspaceLocation.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QUuid>
#include <optional>

namespace scrivet {

class Draft;
class Project;
class WorkspaceStore;

// The Archive: archived pieces that are not in the Trash, newest archived
// first, and the three actions on one, each one workspace operation. Records
// are looked up by id when an action runs; a piece gone does nothing.
class ArchiveModel final : public QObject {
    Q_OBJECT

public:
    explicit ArchiveModel(WorkspaceStore &workspace, QObject *parent = nullptr);

    QList<Project *> archivedProjects() const;
    // "1 piece", "2 pieces"; none for an empty Archive.
    std::optional<QString> countText() const;
    QString metaLine(const Project &project) const;

    void open(const QUuid &projectID);
    void moveToLibrary(const QUuid &projectID);
    void moveToTrash(const QUuid &projectID);
    void back();

signals:
    void recordsChanged();

private:
    Project *archived(const QUuid &id) const;
    WorkspaceStore &m_workspace;
};

// The Trash: trashed pieces, and trashed drafts whose piece is not itself in
// the Trash, both most recently trashed first; restoring, deleting one item
// for good after a confirmation, and emptying after another.
class TrashModel final : public QObject {
    Q_OBJECT

public:
    struct Row {
        bool isProject = true;
        QUuid id;
        QString title;
        QString subtitle;
        std::optional<QString> countdown;
        // A draft whose piece is gone can only be deleted.
        bool canRestore = true;
    };
    struct PendingDelete {
        bool isProject = true;
        QUuid id;
        friend bool operator==(const PendingDelete &, const PendingDelete &) = default;
    };

    explicit TrashModel(WorkspaceStore &workspace, QObject *parent = nullptr);

    QList<Project *> trashedProjects() const;
    QList<Draft *> visibleDrafts() const;
    QList<Row> projectRows() const;
    QList<Row> draftRows() const;
    qsizetype itemCount() const;
    // "1 item", "2 items"; none for an empty Trash.
    std::optional<QString> countText() const;
    QString notice() const;
    bool isAutoEmptyOn() const;

    void restore(const Row &row);
    void back();

    // Deleting one item for good.
    const std::optional<PendingDelete> &pendingDelete() const { return m_pendingDelete; }
    void requestDelete(const Row &row);
    QString deleteMessage() const;
    void confirmDelete();
    void cancelDelete();

    // Emptying.
    bool isConfirmingEmpty() const { return m_confirmEmpty; }
    void requestEmptyTrash();
    void confirmEmptyTrash();
    void cancelEmptyTrash();

signals:
    void recordsChanged();
    void pendingDeleteChanged();
    void confirmEmptyChanged();

private:
    Row rowFor(Project &project) const;
    Row rowFor(Draft &draft) const;
    void setPendingDelete(std::optional<PendingDelete> pending);

    WorkspaceStore &m_workspace;
    std::optional<PendingDelete> m_pendingDelete;
    bool m_confirmEmpty = false;
};

// The versions screen over one piece: the active prompt's versions, the
// selection (held by id), the comparison base, restoring and going back.
class VersionsModel final : public QObject {
    Q_OBJECT

public:
    VersionsModel(WorkspaceStore &workspace, Project &project, Qt::DayOfWeek firstDay = systemFirstDayOfWeek(),
                  QTimeZone zone = QTimeZone::systemTimeZone(), QObject *parent = nullptr);

    // None once the piece is gone.
    Project *project() const;
    QString title() const;
    QList<Draft *> versions() const;
    std::optional<QString> countPill() const;
    Draft *currentVersion() const;
    bool isCurrent(const Draft &draft) const;
    Draft *selectedDraft() const;
    bool isSelected(const Draft &draft) const;
    Draft *comparisonBase() const;
    // Offered for a selected version that is not the current one and has text.
    bool offersRestore() const;
    QDateTime now() const;
    Qt::DayOfWeek firstDayOfWeek() const { return m_firstDay; }
    const QTimeZone &timeZone() const { return m_zone; }

    // Selects the current version when nothing is selected yet.
    void selectCurrentIfNone();
    void select(const QUuid &draftID);
    const std::optional<QUuid> &selectedVersionID() const { return m_selected; }
    void restoreSelected();

    QString backLabel() const;
    QString backToolTip() const;
    void back();

signals:
    void recordsChanged();
    void selectionChanged();

private:
    std::optional<QUuid> promptID() const;

    WorkspaceStore &m_workspace;
    QUuid m_projectID;
    Qt::DayOfWeek m_firstDay;
    QTimeZone m_zone;
    std::optional<QUuid> m_selected;
};

} // namespace scrivet
