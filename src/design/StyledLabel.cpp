/*
 * Sets up plain QLabels and a fixed-pitch font. styledLabel makes the label and hands it to
 * styleLabel, which colours it through setLabelColor, so new and existing labels get the same
 * treatment.
 */
#include "design/StyledLabel.h"

#include <QFontDatabase>

namespace scrivet {

QLabel *styledLabel(const QString &text, const TextStyle &style, const QColor &color, bool wraps, QWidget *parent)
{
    return styleLabel(new QLabel(parent), text, style, color, wraps);
}

QLabel *styleLabel(QLabel *label, const QString &text, const TextStyle &style, const QColor &color, bool wraps)
{
    // Without this, Qt guesses the format, and text holding markup such as <b> would be drawn as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(style.font());
    label->setWordWrap(wraps);
    setLabelColor(label, color);
    return label;
}

void setLabelColor(QLabel *label, const QColor &color)
{
    // Changes one role in a copy, so the palette's other colours stay.
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    // Inside a button a label would otherwise inherit the button's
    // foreground role and draw in the button text colour.
    label->setForegroundRole(QPalette::WindowText);
}

QFont monospacedFont(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    setFontSize(font, size);
    font.setWeight(weight);
    return font;
}

} // namespace scrivet
