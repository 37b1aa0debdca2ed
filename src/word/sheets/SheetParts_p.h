#pragma once

#include "design/core/TextStyle.h"

#include <QColor>
#include <QLabel>
#include <QWidget>

// The small pieces the Word sheets are laid out with.
namespace scrivet::detail {

// A plain-text label in a text style and colour; wrapped labels take the
// height their text needs.
QLabel *sheetLabel(const QString &text, const TextStyle &style, const QColor &color, bool wraps = true,
                   QWidget *parent = nullptr);

// "Pontano Sans" at a size and weight, the system font standing in; with
// letter spacing for the small capitals of eyebrows and section labels.
TextStyle sans(double size, QFont::Weight weight = QFont::Normal, double tracking = 0,
               FontDesign fallback = FontDesign::standard);

// A one-point horizontal rule.
QWidget *divider(const QColor &color, QWidget *parent = nullptr);

// Fills the widget's ground with a colour.
void setGround(QWidget *widget, const QColor &color);

} // namespace scrivet::detail
