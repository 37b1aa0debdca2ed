#pragma once

#include "model/discovery/DiscoveryDepthSignal.h"

#include <QWidget>

namespace scrivet {

// Three short segments telling how far the interview has got: still
// gathering, material building, enough to draft from.
class DiscoveryDepthIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit DiscoveryDepthIndicator(QWidget *parent = nullptr);

    void setSignal(const DiscoveryDepthSignal &signal);
    static QString levelWord(DiscoveryDepthSignal::Level level);
    QSize sizeHint() const override { return {3 * 14 + 2 * 3, 12}; }
    // How many segments are sage as drawn, fractions while a change of
    // level eases: 1 to 3.
    double filledSegments() const { return m_filled; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DiscoveryDepthSignal::Level m_level = DiscoveryDepthSignal::Level::shallow;
    double m_filled = 1;
};

} // namespace scrivet
