#pragma once

#include <QWidget>

namespace scrivet {

class StatusLine;
class WorkspaceStore;

// The workspace's failed save in one sentence, on a surface card at the
// bottom of its parent (the main window's content area), for as long as the
// changes stay unsaved. Hidden while saves succeed.
class SaveFailureLine final : public QWidget {
    Q_OBJECT

public:
    SaveFailureLine(WorkspaceStore &workspace, QWidget *parent);

    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void place();

    WorkspaceStore &m_workspace;
    StatusLine *m_line;
};

} // namespace scrivet
