#pragma once

#include <QWidget>

class QLabel;

namespace scrivet {

class DeskHeading;
class PrimaryButton;
class WorkspaceStore;

// What the workshop shows when no piece is active: one heading, one sentence
// and one way on, to the desk once the writer's voice is known and to the
// Voice Lab before. Follows the store when it is shown.
class NothingUnderwayView final : public QWidget {
    Q_OBJECT

public:
    explicit NothingUnderwayView(WorkspaceStore &workspace, QWidget *parent = nullptr);

    // Reads the store again.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    WorkspaceStore &m_workspace;
    DeskHeading *m_heading;
    QLabel *m_body;
    PrimaryButton *m_button;
};

} // namespace scrivet
