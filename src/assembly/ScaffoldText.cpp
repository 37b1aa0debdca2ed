/*
 * Chooses the widget for a piece of scaffold text by its length. Both functions return a plain
 * `QWidget`, so a caller cannot count on the interface of a label or an editor.
 */
#include "assembly/ScaffoldText_p.h"

#include "design/LongText.h"
#include "design/SelectableText.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyle.h"

#include <QLabel>

namespace scrivet::detail {

QWidget *scaffoldText(const QString &text, const QFont &font, const QColor &color, double lineSpacing, QWidget *parent)
{
    // `size()` counts UTF-16 units, so an emoji made of a surrogate pair counts as two.
    if (text.size() >= LongText::measureAsideFrom) {
        auto *shown = new LongText(font, color, lineSpacing, true, 0, parent);
        shown->setText(text);
        return shown;
    }
    auto *shown = new SelectableText(text, font, color, lineSpacing, parent);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setFocusPolicy(Qt::ClickFocus);
    // The viewport is the widget under the mouse in a scroll area, so the cursor is set there.
    shown->viewport()->setCursor(Qt::IBeamCursor);
    shown->setAccessibleName(text);
    return shown;
}

QWidget *scaffoldLabel(const QString &text, const TextStyle &style, const QColor &color, bool wraps, bool selectable,
                       QWidget *parent)
{
    if (text.size() >= LongText::measureAsideFrom) {
        // `wraps` has no say here; it reaches only `styledLabel()` below.
        auto *shown = new LongText(style.font(), color, 0, selectable, 0, parent);
        shown->setText(text);
        return shown;
    }
    QLabel *shown = styledLabel(text, style, color, wraps, parent);
    if (selectable)
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return shown;
}

} // namespace scrivet::detail
