#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace scrivet {
struct TextStyle;
}

namespace scrivet::detail {

// A card's text: selected with the mouse, passed by the keyboard's tab order.
// A text of `LongText::measureAsideFrom` characters or more is a `LongText`,
// laid out by the page where it is seen; a shorter one a `SelectableText`.
QWidget *scaffoldText(const QString &text, const QFont &font, const QColor &color, double lineSpacing, QWidget *parent);

// A label's text (a card's header or source, a turn of the conversation): a
// styled label, or from `LongText::measureAsideFrom` characters on a
// `LongText` in the style's font, laid out by the page where it is seen.
QWidget *scaffoldLabel(const QString &text, const TextStyle &style, const QColor &color, bool wraps, bool selectable,
                       QWidget *parent);

} // namespace scrivet::detail
