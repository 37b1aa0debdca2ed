/*
 * Draws the portrait's text, cards and dividers. The text widget parses its Markdown once, into a
 * plain string and a list of format ranges. Measuring and painting then lay out those same two
 * through the same helper, so the height promised to the layout matches what is drawn.
 */
#include "voicelab/VoicePortraitParts.h"

#include "design/FramedBox.h"
#include "design/core/Palette.h"
#include "papercheck/core/InlineMarkdown.h"
#include "voicelab/VoiceLabStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace scrivet {

VoicePortraitMarkdown::VoicePortraitMarkdown(const QString &markdown, const TextStyle &style, const QColor &color,
                                             double lineSpacing, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_lineSpacing(lineSpacing)
{
    setFont(style.font());
    for (const InlineMarkdown::Run &run : InlineMarkdown::runs(markdown)) {
        QString text = run.text;
        // QTextLayout breaks lines at the Unicode line separator, not at a newline. The swap is
        // one character for one, so lengths are unchanged.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        if (run.bold || run.italic) {
            QTextLayout::FormatRange range;
            // The start is the length gathered so far, so it must be read before the text is
            // appended. For "I " followed by a bold "am", the range starts at 2 and is 2 long.
            range.start = static_cast<int>(m_plain.size());
            range.length = static_cast<int>(text.size());
            if (run.bold)
                range.format.setFontWeight(QFont::Bold);
            if (run.italic)
                range.format.setFontItalic(true);
            m_formats.append(range);
        }
        m_plain += text;
    }
    setAccessibleName(m_plain);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts consult heightForWidth only when the size policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int VoicePortraitMarkdown::heightForWidth(int width) const
{
    // Layouts ask for the same few widths many times over.
    forgetSizesOfAnotherFont();
    const auto known = m_cachedHeights.constFind(width);
    if (known != m_cachedHeights.constEnd())
        return *known;
    QTextLayout layout(m_plain, font());
    layout.setFormats(m_formats);
    // Rounded up so the last line is not cut off; a width of zero or less is laid out as 1.
    const int height = qCeil(VoiceLabStyle::layOutLines(layout, qMax(width, 1), m_lineSpacing));
    m_cachedHeights.insert(width, height);
    return height;
}

QSize VoicePortraitMarkdown::sizeHint() const
{
    forgetSizesOfAnotherFont();
    // A negative value means not yet measured. An advance of 200.3 becomes 202, the spare pixel
    // guarding against a wrap caused by rounding; the hint stops at 480, beyond which the text
    // wraps.
    if (m_cachedNaturalWidth < 0)
        m_cachedNaturalWidth = qCeil(QFontMetricsF(font()).horizontalAdvance(m_plain)) + 1;
    const int width = qMin(m_cachedNaturalWidth, 480);
    return QSize(width, heightForWidth(width));
}

// A widget's font can change after construction, and sizes measured in the old one would then be
// wrong. Every use of the cache calls this first.
void VoicePortraitMarkdown::forgetSizesOfAnotherFont() const
{
    if (font() == m_cachedFont)
        return;
    m_cachedFont = font();
    m_cachedHeights.clear();
    m_cachedNaturalWidth = -1;
}

QSize VoicePortraitMarkdown::minimumSizeHint() const
{
    return QSize(40, QFontMetrics(font()).height());
}

void VoicePortraitMarkdown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    QTextLayout layout(m_plain, font());
    layout.setFormats(m_formats);
    VoiceLabStyle::layOutLines(layout, width(), m_lineSpacing);
    layout.draw(&painter, QPointF(0, 0));
}

VoicePortraitCard::VoicePortraitCard(QWidget *parent) : QWidget(parent)
{
}

void VoicePortraitCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    FramedBox::paint(painter, rect(), 4, Palette::surface(), Palette::hairline(), 1);
}

VoicePortraitDivider::VoicePortraitDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void VoicePortraitDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::hairline());
}

} // namespace scrivet
