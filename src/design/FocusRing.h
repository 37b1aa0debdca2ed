#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace scrivet {

// Whether a painted control shows that it has the focus: only once the
// writer has moved the focus with the keyboard in its window, so a control
// that takes the focus at launch or by a click does not look chosen.
bool showsFocusRing(const QWidget &widget);

// The keyboard focus ring of every painted control, drawn last in its paint
// event while the control shows its focus (showsFocusRing): a 1.5 pt accent outline along the
// control's own shape (the text field's focused border), with a thin light
// line inside it so it shows on dark fills too. `shape` lies inside the
// widget; `radius` is its corner radius (half its size for a disc).
void paintFocusRing(QPainter &painter, const QWidget &widget, const QRectF &shape, double radius);
// The same for a control whose edge carries an outline `outline` points wide
// (a chosen card's): the ring runs inside it, with a gap of the fill between
// them, so the two never merge into one line. With no outline (0) the ring
// runs along the edge.
void paintFocusRingInside(QPainter &painter, const QWidget &widget, const QRectF &shape, double radius, double outline);

} // namespace scrivet
