#pragma once

#include <QList>
#include <QPair>
#include <QWidget>

namespace scrivet {

// A segmented picker of a few labelled values: the chosen segment is filled
// with the accent, the others sit on the panel colour. Clicking a segment,
// or Left and Right, chooses it.
class RoutePicker final : public QWidget {
    Q_OBJECT

public:
    // (label, value) pairs, in order.
    explicit RoutePicker(QList<QPair<QString, QString>> choices, QWidget *parent = nullptr);

    QString currentValue() const;
    void setCurrentValue(const QString &value);
    // The segment's rectangle, for clicks and tests.
    QRectF segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The writer chose a value.
    void chosen(const QString &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int index);

    QList<QPair<QString, QString>> m_choices;
    int m_current = 0;
};

} // namespace scrivet
