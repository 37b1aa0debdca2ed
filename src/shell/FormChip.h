#pragma once

#include <QAbstractButton>

namespace scrivet {

// One form the writer can start a piece as, on the desk: its label and a
// small chevron, on the card colour, fully opaque under the pointer.
class FormChip final : public QAbstractButton {
    Q_OBJECT

public:
    explicit FormChip(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
};

} // namespace scrivet
