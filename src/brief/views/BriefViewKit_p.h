#pragma once
// Small building blocks the brief views share: styled plain-text labels,
// captions, rules, symbol marks and framed boxes.
#include "design/ClearLayout.h"
#include "design/FramedBox.h"
#include "design/core/Palette.h"
#include "design/core/Symbol.h"
#include "design/core/TextStyles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>

namespace scrivet::detail {

// A wrapping label that remembers its height at the last few widths it was
// asked for, with the text it had then. A plain label lays its text out again
// at every such question, and a long reading text has thousands of labels
// that every layout pass of the column asks, often at more than one width.
class WrappedTextLabel final : public QLabel {
public:
    explicit WrappedTextLabel(QWidget *parent = nullptr) : QLabel(parent) { }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

private:
    struct Measure {
        QString text; // kept so its storage is not reused by a later text
        int width = -1;
        int height = 0;
    };
    mutable std::array<Measure, 6> m_measures;
    mutable size_t m_nextMeasure = 0;
};

// A plain-text label in "Pontano Sans" (or its fallback) at a size and
// weight. Wrapping labels take their full height.
QLabel *briefLabel(const QString &text, double size, QFont::Weight weight, const QColor &color, bool wraps = false,
                   FontDesign fallback = FontDesign::standard, QWidget *parent = nullptr);
// A display text in "Faculty Glyphic" with the serif fallback.
QLabel *displayLabel(const QString &text, double size, const QColor &color, bool wraps = false,
                     QWidget *parent = nullptr);
// An upper-cased caption with letter tracking.
QLabel *captionLabel(const QString &text, double size, double tracking, const QColor &color, QWidget *parent = nullptr);
// Lets the writer select and copy the label's text.
void makeSelectable(QLabel *label);
// Digits of equal width in the label's font.
void useTabularDigits(QLabel *label);
// A full-width rule, 0.75 high.
QWidget *rule(const QColor &color = Palette::shade(), QWidget *parent = nullptr);
QVBoxLayout *column(int spacing, QWidget *owner = nullptr);
QHBoxLayout *row(int spacing, QWidget *owner = nullptr);
// A widget holding a layout.
QWidget *holder(QLayout *layout, QWidget *parent = nullptr);

// A symbol drawn in a fixed box.
class SymbolMark final : public QWidget {
public:
    SymbolMark(Symbol symbol, double size, const QColor &color, QWidget *parent = nullptr, double rotation = 0);
    void setRotation(double degrees);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    double m_size;
    QColor m_color;
    double m_rotation;
};

// A chromeless clickable area around a layout, ringed along its edge while
// it has the keyboard, with room kept for the ring round the layout.
class ClickArea final : public QWidget {
public:
    explicit ClickArea(std::function<void()> onClick, QWidget *parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<void()> m_onClick;
};

} // namespace scrivet::detail
