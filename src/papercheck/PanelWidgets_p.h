#pragma once

#include "design/core/Symbol.h"
#include "design/core/TextStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>

namespace scrivet::detail {

// A text in the panel: plain text only, in a font and colour, wrapping when
// asked (otherwise on one line).
QLabel *panelLabel(const QString &text, const QFont &font, const QColor &color, bool wrap, QWidget *parent);

// How far below the top a text in `font`, padded `padding` from the top,
// must start for its first baseline to meet that of a text in `reference`
// that starts at the top; never negative.
int baselineDrop(const QFont &reference, const QFont &font, double padding = 0);

// The text font of the panel ("Pontano Sans", else the system font).
QFont panelFont(double size, QFont::Weight weight = QFont::Normal);
// The system's monospaced font at a size and weight.
QFont monospacedFont(double size, QFont::Weight weight);

// A quiet line: the text verbatim in faint ink, wrapping.
QWidget *quietLine(const QString &text, QWidget *parent);

// A symbol centred in the rows' 14 pt leading column, a given distance from
// the top.
class GlyphColumn final : public QWidget {
public:
    GlyphColumn(Symbol glyph, double size, const QColor &color, double top, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_glyph;
    double m_size;
    QColor m_color;
    double m_top;
};

// A chromeless button that is just its text on one line, elided at the end
// when squeezed; the pointing hand while enabled, dimmed while pressed.
class TextButton final : public QAbstractButton {
    Q_OBJECT

public:
    TextButton(const QString &text, const QFont &font, const QColor &color, QWidget *parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QColor m_color;
};

} // namespace scrivet::detail
