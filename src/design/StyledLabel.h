#pragma once

#include "design/core/TextStyle.h"

#include <QColor>
#include <QLabel>

namespace scrivet {

// A plain-text label in a text style and colour, wrapping when asked.
QLabel *styledLabel(const QString &text, const TextStyle &style, const QColor &color, bool wraps = false,
                    QWidget *parent = nullptr);
// Gives a label made elsewhere (a subclass) the same text, style and colour.
QLabel *styleLabel(QLabel *label, const QString &text, const TextStyle &style, const QColor &color, bool wraps);
void setLabelColor(QLabel *label, const QColor &color);

// The system's fixed-pitch font at a size and weight.
QFont monospacedFont(double size, QFont::Weight weight);

} // namespace scrivet
