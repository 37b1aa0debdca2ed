#pragma once

#include <QHash>
#include <QObject>
#include <QUuid>
#include <memory>

namespace scrivet {

class CritiqueViewModel;
class WorkspaceStore;

// Keeps the view model of a critique screen that was left while its reading
// or audit still ran, or while it held a finished reading the store did not
// take, one per piece, so the work goes on, its holds are released when it
// ends, and the next visit to the piece takes it up instead of starting a
// second reading. Lives with the workspace. Main thread only.
class CritiqueKeeper final : public QObject {
    Q_OBJECT

public:
    // The workspace's keeper, made on first use.
    static CritiqueKeeper &of(WorkspaceStore &workspace);

    // Keeps a view model that is still at work or holds a reading to store
    // again; any other is destroyed, which releases whatever it held. A view
    // model kept earlier for the same piece is destroyed.
    void keep(std::unique_ptr<CritiqueViewModel> viewModel);
    // The view model kept for the piece, handed over; null for none.
    std::unique_ptr<CritiqueViewModel> take(const QUuid &projectID);
    bool holds(const QUuid &projectID) const { return m_kept.contains(projectID); }
    qsizetype count() const { return m_kept.size(); }

private:
    explicit CritiqueKeeper(QObject *parent);

    QHash<QUuid, CritiqueViewModel *> m_kept;
};

} // namespace scrivet
