#pragma once

#include <QAbstractButton>
#include <QPointer>

class QShortcut;

namespace scrivet {

class CompositionViewModel;
class OutlineNavigatorModel;
class Popover;

// The outline pill: names the section the caret is in and, clicked or on
// Ctrl+Shift+O, lists the sections in a popover; choosing one closes it and
// highlights the section's first paragraph. Hidden while there are no rows.
class OutlineNavigatorButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit OutlineNavigatorButton(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    bool showingOutline() const;
    void toggleOutline();
    Popover *popover() const;
    OutlineNavigatorModel &model() const { return *m_model; }
    // The title drawn on the pill.
    QString titleText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void openOutline();
    void choose(int paragraph);

    CompositionViewModel &m_viewModel;
    OutlineNavigatorModel *m_model;
    QShortcut *m_shortcut;
    QPointer<Popover> m_popover;
};

} // namespace scrivet
