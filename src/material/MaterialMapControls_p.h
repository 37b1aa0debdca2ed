#pragma once

#include "design/PaintedButton.h"
#include "design/core/TextStyle.h"
#include "material/core/FitCell.h"

#include <QColor>
#include <QLabel>
#include <QWidget>
#include <functional>

class QTimer;

namespace scrivet::detail {

// The map's colours by their roles, from the application's palette.
namespace MapColors {
QColor canvas();
QColor surface();
QColor well();
QColor ink();
QColor inkMuted();
QColor inkFaint();
QColor accent();
QColor accentSoft();
QColor amber();
QColor umber();
QColor ruleStrong();
QColor rule();
QColor plum();
} // namespace MapColors

TextStyle mapStyle(double size, QFont::Weight weight = QFont::Normal, FontDesign fallback = FontDesign::standard,
                   double tracking = 0);
TextStyle mapSerif(double size);

// A small turning ring; still when reduce motion is on.
class ProgressRing final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressRing(const QColor &color, int size = 12, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    int m_size;
    int m_angle = 0;
    QTimer *m_timer;
};

// The map's capsule buttons: filled (the introduction's start button) or
// outlined (Recompute), with an optional leading glyph or a progress ring
// while busy.
class CapsuleButton final : public PaintedButton {
    Q_OBJECT

public:
    enum class Look { filled, outlined };
    enum class Glyph { none, recompute };

    CapsuleButton(Look look, const TextStyle &style, const QMarginsF &padding, QWidget *parent = nullptr);

    // The label, and whether the progress ring stands before it.
    void show(const QString &text, Glyph glyph, bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look m_look;
    QMarginsF m_padding;
    Glyph m_glyph = Glyph::none;
    bool m_busy = false;
    ProgressRing *m_ring;
};

// The header's close button: a painted cross.
class CloseButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit CloseButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {23, 23}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A filter chip: the accent capsule when selected, the well otherwise.
class FilterChip final : public PaintedButton {
    Q_OBJECT

public:
    explicit FilterChip(const QString &text, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected = false;
};

// A badge under a note: its label upper-cased on its colour at 0.12.
class Badge final : public QWidget {
    Q_OBJECT

public:
    Badge(const QString &text, const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

// One note's fit for one prompt: the prompt's label, a score bar and the
// percentage; a tap reserves the note there or clears the reservation.
class FitCellButton final : public PaintedButton {
    Q_OBJECT

public:
    static constexpr double trackWidth = 72;

    explicit FitCellButton(const FitCell &cell, QWidget *parent = nullptr);
    const FitCell &cell() const { return m_cell; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    FitCell m_cell;
};

} // namespace scrivet::detail
