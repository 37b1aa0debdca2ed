#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace scrivet {

class CompositionViewModel;
class HeaderPillLabel;
class PaperCheckPanelModel;
class Popover;

// An academic paper's paper check in one pill: the count against the limit
// and at most one more fact. A click reruns the check and opens the panel in
// a popover; a paragraph link there closes it and highlights the paragraph.
class PaperCheckPill final : public QWidget {
    Q_OBJECT

public:
    explicit PaperCheckPill(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    HeaderPillLabel *label() const { return m_label; }
    Popover *popover() const;
    bool showingCheck() const;
    void openCheck();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    CompositionViewModel &m_viewModel;
    HeaderPillLabel *m_label;
    PaperCheckPanelModel *m_panelModel;
    QPointer<Popover> m_popover;
    // The count follows the typing once it pauses, not every keystroke.
    QTimer m_typingPause;
};

} // namespace scrivet
