#pragma once

#include "design/Popover.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace scrivet {

class CompositionViewModel;
class Switch;

// The "Write with me" switch of the discussion tab's action row, with the
// info button that opens a short explanation of both settings. Student work
// has neither: the control hides itself.
class WriteWithMeControl final : public QWidget {
    Q_OBJECT

public:
    explicit WriteWithMeControl(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    Switch *switchButton() const { return m_switch; }
    QAbstractButton *infoButton() const { return m_info; }
    // Whether the explanation is open.
    bool showingInfo() const;
    void setShowingInfo(bool showing);
    Popover *infoPopover() const { return m_popover; }
    // Reads the piece's flag and kind again.
    void refresh();

signals:
    void showingInfoChanged(bool showing);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    CompositionViewModel &m_viewModel;
    Switch *m_switch;
    QAbstractButton *m_info;
    QPointer<Popover> m_popover;
    bool m_shown = false;
};

// The explanation the info button opens: the name and the On and Off texts.
class WriteWithMeInfo final : public QWidget {
    Q_OBJECT

public:
    explicit WriteWithMeInfo(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
