#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QTimer;
class QVBoxLayout;

namespace scrivet {

class AssemblyViewModel;
class BlockHoverContainer;
class Clock;
class Project;

// The Assembly room's main column: a top bar counting what the scaffold
// holds, then by the view model's phase the waiting message, the scaffold as
// a document (title, writing type and when it was assembled, every block in
// its hover container), or the failure with "Try again". A failed reshuffle
// shows its sentence and "Try again" above the scaffold it kept.
class ScaffoldPane final : public QWidget {
    Q_OBJECT

public:
    ScaffoldPane(AssemblyViewModel &viewModel, Project &project, const Clock &clock, QWidget *parent = nullptr);

    QLabel *counts() const { return m_counts; }
    // The block containers shown, in order.
    QList<BlockHoverContainer *> blockContainers() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refreshPhase();
    void rebuildBlocks();
    void refreshCounts();
    void refreshHeading();

    AssemblyViewModel &m_viewModel;
    Project &m_project;
    const Clock &m_clock;
    QLabel *m_counts;
    QLabel *m_saveProblem;
    QStackedLayout *m_pages;
    QWidget *m_waiting;
    QWidget *m_failed;
    QLabel *m_failedMessage;
    QScrollArea *m_scroll;
    QWidget *m_banner;
    QLabel *m_bannerMessage;
    QLabel *m_title;
    QLabel *m_meta;
    QVBoxLayout *m_blocks;
    // "Assembled … ago" follows the clock while the pane is shown.
    QTimer *m_clockTick;
};

} // namespace scrivet
