/*
 * Draws paragraph references as small clickable chips in a single row. ParagraphChips builds one
 * Chip per index and wires its click to the caller's callback. The chip itself knows only how to
 * measure and paint its label. Indexes stay zero-based through the callback, and only the
 * displayed and accessible text goes through PaperCheckRowText.
 */
#include "papercheck/ParagraphChips.h"

#include "design/FocusRing.h"
#include "design/core/Palette.h"
#include "papercheck/PanelWidgets_p.h"
#include "papercheck/core/PaperCheckRowText.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

// One chip: accent text on an 8 % accent ground with 2 pt corners, ringed
// while it has the keyboard.
class Chip final : public QAbstractButton {
public:
    Chip(int index, QWidget *parent) : QAbstractButton(parent)
    {
        setText(PaperCheckRowText::paragraphSign(index));
        setFont(detail::monospacedFont(10.5, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The name counts from 1, so index 0 becomes paragraphChip1. Widening to qint64 before
        // adding keeps the largest int from overflowing.
        setObjectName(QStringLiteral("paragraphChip%1").arg(qint64(index) + 1));
        setAccessibleName(PaperCheckRowText::chipAccessibleName(index));
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Leaves 4 pt of ground on each side of the text and 1 pt above and below, which
        // paintEvent fills by centring the label.
        return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + 8, std::ceil(metrics.height()) + 2).toSize();
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 2, 2);
        // Pressed wins over hovered, so a chip held down under the pointer shows 16 % and not 12
        // %.
        painter.fillPath(shape, withOpacity(Palette::accent(), isDown() ? 0.16 : underMouse() ? 0.12 : 0.08));
        painter.setPen(Palette::accent());
        painter.setFont(font());
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), 2);
    }
};

} // namespace

ParagraphChips::ParagraphChips(const std::vector<int> &paragraphs, std::function<void(int)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    // A fifth and later paragraph is dropped, and an empty list leaves an empty row.
    for (size_t i = 0; i < std::min<size_t>(paragraphs.size(), 4); ++i) {
        const int paragraph = paragraphs[i];
        auto *chip = new Chip(paragraph, this);
        // The index and the callback are captured by value, because the constructor's arguments
        // may be gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [onSelect, paragraph] { onSelect(paragraph); });
        row->addWidget(chip, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace scrivet
