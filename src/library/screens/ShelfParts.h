#pragma once

#include "design/core/Symbol.h"
#include "design/core/TextStyle.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QMarginsF>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The small painted pieces the library's four screens are drawn with.
namespace scrivet::shelf {

// "Pontano Sans" at a size and weight, the system font standing in; `serif`
// makes the serif design stand in instead.
TextStyle sans(double size, QFont::Weight weight = QFont::Normal, double tracking = 0, bool serif = false);
// "Faculty Glyphic" at a size, the system serif design standing in.
TextStyle glyphic(double size);

// A plain-text label; `italic` slants the style's font.
QLabel *label(const QString &text, const TextStyle &style, const QColor &color, bool wraps = false,
              bool italic = false);
// A one-line label that cuts its text at the end with "…" to fit its width.
class ElidedLabel final : public QLabel {
    Q_OBJECT

public:
    ElidedLabel(const TextStyle &style, const QColor &color, bool italic = false, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    const QString &fullText() const { return m_text; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refit();
    QString m_text;
};

// A rule one point thick, across (horizontal) or down (vertical).
QWidget *rule(const QColor &color, bool vertical = false, QWidget *parent = nullptr);

// The single four-pointed star of the eyebrows.
class StarMark final : public QWidget {
    Q_OBJECT

public:
    StarMark(const QColor &color, int size, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    int m_size;
};

// A button drawn from a description: a label with optional symbols before
// and after it, a fill, an outline, rounded corners (a capsule by default),
// and an optional rule under the label, as the chips have.
class ShelfButton final : public QAbstractButton {
    Q_OBJECT

public:
    struct Look {
        TextStyle style;
        QColor text;
        QColor fill = Qt::transparent;
        QColor outline = Qt::transparent;
        double outlineWidth = 0.5;
        // A capsule when none.
        std::optional<double> radius;
        QMarginsF padding{0, 0, 0, 0};
        Symbol leading = Symbol::none;
        Symbol trailing = Symbol::none;
        double symbolSize = 11;
        double symbolGap = 6;
        QColor symbolColor; // the text colour when invalid
        QColor underline = Qt::transparent;
        double underlineGap = 2;
    };

    ShelfButton(const QString &text, Look look, QWidget *parent = nullptr);
    void setLook(Look look);
    const Look &look() const { return m_look; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Look m_look;
    bool m_hover = false;
};

// A whole rectangle that answers the pointer: reports entering and leaving,
// and clicks anywhere in it; paints nothing itself.
class PointerArea : public QWidget {
    Q_OBJECT

public:
    explicit PointerArea(QWidget *parent = nullptr);

signals:
    void entered();
    void left();
    void clicked();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};

// A piece's context menu on the shelves, in one form: "Open", the move the
// shelf offers (into or out of the Archive), a divider and "Move to Trash"
// in the destructive role.
struct PieceMenu {
    std::function<void()> open;
    QString move;
    Symbol moveSymbol = Symbol::none;
    std::function<void()> moveAway;
    std::function<void()> trash;
};
// Gives `widget` the piece's menu as its context menu; it is made when asked
// for and goes when it closes.
void offerPieceMenu(QWidget *widget, PieceMenu items);
// The same for a widget whose piece changes while it is shown: `itemsNow`
// makes the items when the menu opens, bound to the piece shown then, so
// they act on that piece whenever one is chosen. No menu when it gives none.
void offerPieceMenu(QWidget *widget, std::function<std::optional<PieceMenu>()> itemsNow);

// A column at most `maxWidth` wide, centred in its parent's width; gives the
// column's layout through `column`.
QWidget *centredColumn(int maxWidth, QVBoxLayout **column, QWidget *parent = nullptr);
// A vertical scroll area on paper, its indicator shown, without a frame; it
// takes the keyboard, for scrolling, and then shows the focus ring along its
// edge.
QScrollArea *scrollArea(QWidget *content, QWidget *parent = nullptr);
// Fills a widget's background with a colour.
void fillBackground(QWidget *widget, const QColor &color);

} // namespace scrivet::shelf
