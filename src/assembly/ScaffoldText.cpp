#include "assembly/ScaffoldText_p.h"

#include "design/SelectableText.h"

namespace scrivet::detail {

SelectableText *scaffoldText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                             QWidget *parent)
{
    auto *shown = new SelectableText(text, font, color, lineSpacing, parent);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setFocusPolicy(Qt::ClickFocus);
    shown->viewport()->setCursor(Qt::IBeamCursor);
    shown->setAccessibleName(text);
    return shown;
}

} // namespace scrivet::detail
