/*
 * Supplies the small building blocks that the panel's rows share: labels, fonts, a baseline
 * correction, a glyph column and a text-only button. The free functions create widgets under the
 * parent they are given, which owns them, and leave placement to the caller. The two widget
 * classes paint themselves from values kept at construction and report sizes derived from those
 * values or from their font and text.
 */
#include "papercheck/PanelWidgets_p.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "papercheck/FormattedText.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

namespace scrivet::detail {

QLabel *panelLabel(const QString &text, const QFont &font, const QColor &color, bool wrap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // By default QLabel guesses the format and would render text that looks like HTML.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    QPalette colors = label->palette();
    // WindowText is the palette role a QLabel draws its text in.
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    if (wrap) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    return label;
}

int baselineDrop(const QFont &reference, const QFont &font, double padding)
{
    // With ascents of 12 and 10 and a padding of 1 the drop is 1. A font taller than the
    // reference, 10 against 12, gives -2, which becomes 0.
    const double drop = QFontMetricsF(reference).ascent() - QFontMetricsF(font).ascent() - padding;
    return std::max(0, static_cast<int>(std::lround(drop)));
}

QFont panelFont(double size, QFont::Weight weight)
{
    return TextStyles::sans(size, weight).font();
}

QFont monospacedFont(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFontSize(font, size);
    font.setWeight(weight);
    return font;
}

QWidget *quietLine(const QString &text, QWidget *parent)
{
    auto *line = new FormattedText(text, panelFont(12), Palette::inkMuted(), FormattedText::Markup::none, parent);
    // A default name; a caller may replace it, as the panel does for its failure line and its
    // skipped requirements note.
    line->setObjectName(QStringLiteral("quietLine"));
    return line;
}

GlyphColumn::GlyphColumn(Symbol glyph, double size, const QColor &color, double top, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_color(color)
    , m_top(top)
{
    // Rounded up so that a fractional size is not cut off: a glyph of 11 placed 2 from the top
    // gives 2 + 11 + 1 = 14.
    setFixedSize(14, static_cast<int>(std::ceil(top + size + 1)));
}

void GlyphColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintSymbol(painter, m_glyph, QRectF((14 - m_size) / 2, m_top, m_size, m_size), m_color);
}

TextButton::TextButton(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The 1 beyond the rounded-up advance is slack, so that the text is not elided at its own
    // preferred width.
    return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + 1, std::ceil(metrics.height())).toSize();
}

QSize TextButton::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    // About six average characters may remain when space is short, but a text narrower than that
    // does not ask for more than its full width.
    return QSizeF(std::min<double>(sizeHint().width(), metrics.averageCharWidth() * 6), std::ceil(metrics.height()))
        .toSize();
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Being disabled is tested first, so it sets the opacity whatever the pressed state.
    painter.setOpacity(!isEnabled() ? 0.6 : isDown() ? 0.65 : 1.0);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, width()));
    // Focus shows as an underline as long as the text, or as the button when the text is elided.
    // Half a pixel up puts the 1 wide line fully inside the widget.
    if (showsFocusRing(*this)) {
        painter.setPen(QPen(m_color, 1));
        painter.drawLine(QPointF(0, height() - 0.5),
                         QPointF(std::min<double>(width(), metrics.horizontalAdvance(text())), height() - 0.5));
    }
}

void TextButton::changeEvent(QEvent *event)
{
    // The cursor set in the constructor does not follow the enabled state by itself.
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

} // namespace scrivet::detail
