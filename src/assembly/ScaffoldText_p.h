#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace scrivet {
class SelectableText;
}

namespace scrivet::detail {

// A card's text: selected with the mouse, passed by the keyboard's tab order.
SelectableText *scaffoldText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                             QWidget *parent);

} // namespace scrivet::detail
