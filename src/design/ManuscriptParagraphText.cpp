#include "design/ManuscriptParagraphText.h"

#include "design/core/ManuscriptTypography.h"
#include "design/core/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextCharFormat>
#include <cmath>

namespace scrivet {

using ManuscriptMarkup::BlockKind;

namespace {

constexpr double quoteInset = 22;
constexpr double quoteBarInset = 6;
constexpr double quoteBarWidth = 2;
constexpr double headingSpace = 6;
constexpr double tableLineSpacing = 2;

} // namespace

ManuscriptParagraphText::ManuscriptParagraphText(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ManuscriptParagraphText::setDisplay(ManuscriptDisplay display, double baseSize, double lineSpacing,
                                         std::vector<TextRange> highlights, QColor highlightColor)
{
    m_display = std::move(display);
    m_baseSize = baseSize;
    m_lineSpacing = lineSpacing;
    m_highlights = std::move(highlights);
    m_highlightColor = std::move(highlightColor);
    m_layout.reset();
    m_heights.clear();
    setAccessibleName(m_display.text);
    updateGeometry();
    update();
}

double ManuscriptParagraphText::leadingInset() const
{
    return m_display.kind.kind == BlockKind::blockQuote ? quoteInset : 0;
}

double ManuscriptParagraphText::topSpace() const
{
    return m_display.kind.isHeading() ? headingSpace : 0;
}

double ManuscriptParagraphText::lineGap() const
{
    return m_display.kind.kind == BlockKind::table ? tableLineSpacing : m_lineSpacing;
}

std::unique_ptr<QTextLayout> ManuscriptParagraphText::makeLayout() const
{
    const auto pieces = ManuscriptTypography::attributedText(m_display, m_highlights, m_highlightColor, m_baseSize);
    const double size = ManuscriptTypography::blockSize(m_display.kind, m_baseSize);
    // Line breaks inside a block become line separators, which the layout
    // breaks at; the text keeps its length, so the ranges stay valid.
    QString text = m_display.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator).replace(QLatin1Char('\r'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(
        text, ManuscriptTypography::fontFor(ManuscriptTypography::keyFor(m_display.kind, size, {})));
    const bool secondary =
        m_display.kind.kind == BlockKind::noteDefinition || m_display.kind.kind == BlockKind::blockQuote;
    const QColor ink = secondary ? Palette::inkSecondary() : Palette::ink();
    QList<QTextLayout::FormatRange> formats;
    for (const auto &piece : pieces) {
        QTextCharFormat format;
        format.setFont(piece.font, QTextCharFormat::FontPropertiesAll);
        format.setForeground(piece.foreground.value_or(ink));
        if (piece.background)
            format.setBackground(*piece.background);
        if (piece.baselineOffset != 0) {
            // The raise as a share of the label font's height.
            const double height = QFontMetricsF(piece.font).height();
            format.setBaselineOffset(100.0 * piece.baselineOffset / height);
        }
        formats.append({static_cast<int>(piece.range.location), static_cast<int>(piece.range.length), format});
    }
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    return layout;
}

double ManuscriptParagraphText::layOut(QTextLayout &layout, double width) const
{
    layout.beginLayout();
    double y = 0;
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        if (!first)
            y += lineGap();
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

QTextLayout &ManuscriptParagraphText::laidOut(double width) const
{
    if (!m_layout) {
        m_layout = makeLayout();
        m_layoutWidth = -1;
    }
    if (m_layoutWidth != width) {
        m_layoutHeight = layOut(*m_layout, width);
        m_layoutWidth = width;
    }
    return *m_layout;
}

int ManuscriptParagraphText::heightForWidth(int width) const
{
    if (m_display.text.isEmpty())
        return static_cast<int>(topSpace());
    const auto known = m_heights.constFind(width);
    if (known != m_heights.constEnd())
        return *known;
    laidOut(width - leadingInset());
    const int height = static_cast<int>(std::ceil(topSpace() + m_layoutHeight));
    m_heights.insert(width, height);
    return height;
}

QSize ManuscriptParagraphText::sizeHint() const
{
    return {400, heightForWidth(400)};
}

QSize ManuscriptParagraphText::minimumSizeHint() const
{
    return {static_cast<int>(leadingInset()) + 40, 0};
}

void ManuscriptParagraphText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_display.kind.kind == BlockKind::blockQuote)
        painter.fillRect(QRectF(quoteBarInset, 0, quoteBarWidth, height()), Palette::hairline());
    if (m_display.text.isEmpty())
        return;
    laidOut(width() - leadingInset()).draw(&painter, QPointF(leadingInset(), topSpace()));
}

} // namespace scrivet
