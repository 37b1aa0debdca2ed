#pragma once

#include "design/core/Symbol.h"

#include <QColor>
#include <QWidget>

namespace scrivet::detail {

// One of the controls' symbols painted at a size in a colour, lowered by
// `drop` points so it sits on the first line of the text beside it. Clicks
// pass through it.
class MarginSymbol final : public QWidget {
public:
    MarginSymbol(Symbol symbol, double size, const QColor &color, double drop = 0, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    double m_size;
    QColor m_color;
    double m_drop;
};

} // namespace scrivet::detail
