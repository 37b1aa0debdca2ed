#pragma once

#include "design/core/Symbol.h"
#include "design/core/TextStyle.h"
#include "model/critique/FindingCategory.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QMarginsF>
#include <chrono>
#include <functional>
#include <variant>

class QBoxLayout;
class QMenu;
class QPainter;
class QScrollArea;

namespace scrivet {

// Small pieces the critique screen's views share.
namespace CritiqueParts {

// "Pontano Sans" at a size and weight, the serif design standing in.
TextStyle sans(double size, QFont::Weight weight = QFont::Normal, FontDesign fallback = FontDesign::standard,
               double tracking = 0);
TextStyle glyphic(double size);
// A plain-text label; wrapping labels never cut their text short.
QLabel *label(const QString &text, const TextStyle &style, const QColor &color, bool wraps = false);
// "Structural", "Argumentative", "Tonal", "Audience" and their colours.
QString categoryLabel(FindingCategory category);
QColor categoryColor(FindingCategory category);
// The scroll area's page shows the paper colour (after its widget is set).
void paintOnPaper(QScrollArea *scroll);
// An empty, named place for a part another change fills in; it takes no room.
QWidget *slot(const QString &name, QWidget *parent = nullptr);
// A one-pixel divider on the wash colour.
QWidget *washRule();
// The draft's column beside the margin column: 720 wide where there is room,
// narrower (down to 560) in a small window so the margin column stays in
// view. Add it to its row with a stretch of 1.
void sizeProseColumn(QWidget *prose);
// An empty widget as wide as the prose column, for rows that leave it blank.
QWidget *proseColumnGap();
// The reading canvas's page: the card colour in a rounded rectangle, and
// behind `tintedRow` (when set) an ochre band reaching 8 beyond it on either
// side and ending `bandBottomInset` above its bottom, at `tint` of its full
// strength.
void paintCanvasPage(QPainter &painter, const QRect &page, const QWidget *tintedRow, double tint, int bandBottomInset);
// How long a paragraph or criterion a link leads to stays lit.
inline constexpr std::chrono::milliseconds linkLight{2000};
// Where in the view scrollToRow brings a row.
enum class RowPlace { centre, top };
// Brings the row `row` gives (a widget inside the scroll area's content, or
// none while there is none) to `place` in the view with a 0.3 s ease-in-out
// once it has its place: shown and laid out. A row taller than the view
// shows from its top. For `follow`, each time the row or a widget it lies in
// is laid out again it is brought back; a later call on the same scroll area,
// or the writer's own scrolling, ends that.
void scrollToRow(QScrollArea *scroll, std::function<QWidget *()> row, RowPlace place, std::chrono::milliseconds follow);
// Puts a widget where a named slot stands in `parent`'s layout tree; the slot
// goes. Returns false when there is no such slot.
bool fillSlot(QWidget *parent, const QString &name, QWidget *widget);

// Glyphs the design's symbol set has no name for.
enum class Glyph { person, sliders, eye, scissors, viewfinder };
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &box, const QColor &color);
// A one-line label cut at `mode`'s end to its width; its tooltip is the whole text.
QLabel *elidedLabel(const QString &text, const TextStyle &style, const QColor &color, Qt::TextElideMode mode);
// A small widget showing one symbol or glyph.
QWidget *glyphMark(std::variant<Symbol, Glyph> image, double size, const QColor &color);

} // namespace CritiqueParts

// A card: a rounded fill, an optional outline and an optional bar along its
// leading edge. Its layout is the caller's.
class CardFrame final : public QWidget {
    Q_OBJECT

public:
    explicit CardFrame(const QColor &fill, double radius = 4, QWidget *parent = nullptr);
    void setOutline(const QColor &color, double width);
    void setLeadingBar(const QColor &color, double width);
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    double m_radius;
    QColor m_outline;
    double m_outlineWidth = 0;
    QColor m_bar;
    double m_barWidth = 0;
};

// A chrome-less painted button: text (and a trailing symbol) in one colour,
// on a fill or none, with the given padding (at least 4 points at the sides
// and 2 above and below, clear of the focus ring) and corner radius. Drawn
// at 40 % while disabled; the focus ring runs along its edge while it has
// the keyboard.
class CritiqueButton final : public QAbstractButton {
    Q_OBJECT

public:
    CritiqueButton(const QString &text, const TextStyle &style, const QColor &textColor, const QColor &fill,
                   const QMarginsF &padding, QWidget *parent = nullptr);
    void setTrailingSymbol(Symbol symbol, double size) { m_symbol = symbol, m_symbolSize = size; }
    // A click opens `menu` under the button, inside the window; the button
    // keeps it.
    void setMenu(QMenu *menu);
    QMenu *menu() const { return m_menu; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_text;
    QColor m_fill;
    QMarginsF m_padding;
    Symbol m_symbol = Symbol::none;
    double m_symbolSize = 0;
    QMenu *m_menu = nullptr;
};

// A finding's number in a small ringed disc.
class NumberMarker final : public QWidget {
    Q_OBJECT

public:
    explicit NumberMarker(qint64 number, QWidget *parent = nullptr);
    qint64 number() const { return m_number; }
    QSize sizeHint() const override { return {16, 16}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_number;
};

// A note's thin bar along its leading edge, as tall as the note.
class LeadingBarFrame final : public QWidget {
    Q_OBJECT

public:
    LeadingBarFrame(const QColor &bar, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_bar;
};

} // namespace scrivet
