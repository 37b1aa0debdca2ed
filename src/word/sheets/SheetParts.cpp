/*
 * Builds the labels, text styles, rules and filled grounds that the sheets share. Colours are set
 * through each widget's own palette, changing one role and keeping the others.
 */
#include "word/sheets/SheetParts_p.h"

#include "design/core/TextStyles.h"

namespace scrivet::detail {

QLabel *sheetLabel(const QString &text, const TextStyle &style, const QColor &color, bool wraps, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Left to detect the format itself, QLabel could read a file name or warning that contains
    // tags as rich text; this shows it literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(style.font());
    label->setWordWrap(wraps);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    return label;
}

TextStyle sans(double size, QFont::Weight weight, double tracking, FontDesign fallback)
{
    TextStyle style = TextStyles::sans(size, weight, fallback);
    style.tracking = tracking;
    return style;
}

QWidget *divider(const QColor &color, QWidget *parent)
{
    auto *rule = new QWidget(parent);
    rule->setFixedHeight(1);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setGround(rule, color);
    return rule;
}

void setGround(QWidget *widget, const QColor &color)
{
    // A plain child widget does not paint its Window colour unless asked to, so without this the
    // palette change would not be seen.
    widget->setAutoFillBackground(true);
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, color);
    widget->setPalette(colors);
}

} // namespace scrivet::detail
