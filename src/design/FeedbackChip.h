#pragma once

#include "design/core/ChipLook.h"

#include <QAbstractButton>

namespace scrivet {

// A small framed chip of a feedback card: an optional symbol and a text,
// drawn from a look; a click runs the chip's action (its `clicked` signal)
// and changes nothing by itself.
class FeedbackChip : public QAbstractButton {
    Q_OBJECT

public:
    const ChipLook &look() const { return m_look; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    FeedbackChip(ChipLook look, QWidget *parent);
    void setLook(ChipLook look);
    void paintEvent(QPaintEvent *event) override;

private:
    ChipLook m_look;
};

} // namespace scrivet
