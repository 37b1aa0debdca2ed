/*
 * Draws and lays out the parts of a two-column page: wrapping text, buttons and the columns
 * themselves. Text is measured and painted through the same layOutLines, so the height promised to
 * a layout is the one the drawn lines take. That height passes up through the nested layouts to
 * PageScrollArea, whose size hint lets a footer sit right under the page. The item spacing has to
 * be set before setFooter, which reads it.
 */
#include "voicelab/VoiceLabStyle.h"

#include "design/FocusRing.h"
#include "design/FocusRingOverlay.h"
#include "design/FramedBox.h"
#include "design/StyledLabel.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

namespace scrivet {

namespace {

// The main column's content, kept at most 780 wide against the leading edge.
class MaxWidthContent final : public QWidget {
public:
    // The inner widget takes the width first, and the trailing stretch gets what is left past its
    // maximum. With the default padding, 1000 wide leaves 904: 780 for the inner widget and 124
    // empty on the right.
    explicit MaxWidthContent(QWidget *inner, const QMargins &padding = {48, 32, 48, 32})
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(padding);
        row->addWidget(inner, 1);
        row->addStretch(0);
        inner->setMaximumWidth(780);
    }
};

// The main column's scroll area: it asks for the height its page takes at
// its width, so that a footer after the column sits under the page while the
// window has room for both, and the page scrolls while it has not.
class PageScrollArea final : public QScrollArea {
public:
    // The height is the page's own height-for-width at the area's present width. With no page, or
    // one whose height does not depend on width, -1 selects the usual scroll area hint.
    QSize sizeHint() const override
    {
        const int height = widget() ? widget()->heightForWidth(width()) : -1;
        const QSize natural = QScrollArea::sizeHint();
        return {natural.width(), height >= 0 ? height : natural.height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // A new width rewraps the page and so changes the hint, which the parent layout learns
        // only through updateGeometry. A change of height alone leaves the hint as it was.
        if (event->size().width() != event->oldSize().width())
            updateGeometry();
    }
};

QScrollArea *scroller(QScrollArea *area, QWidget *content)
{
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->viewport()->setAutoFillBackground(false);
    new FocusRingOverlay(area, 0);
    content->setAutoFillBackground(false);
    // From here the area owns the content. setWidget also turns the content's background filling
    // on, so the Window colour set below is what fills behind it.
    area->setWidget(content);
    area->setStyleSheet(QString());
    QPalette colors = area->palette();
    colors.setColor(QPalette::Window, Palette::paper());
    area->setPalette(colors);
    return area;
}

class MarginRule final : public QWidget {
public:
    MarginRule() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::hairline()); }
};

// Text buttons keep a little room around their text, where the focus ring
// goes without covering the letters.
constexpr double textButtonRoom = 4;

} // namespace

VoiceLabText::VoiceLabText(const QString &text, const TextStyle &style, const QColor &color, double lineSpacing,
                           QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_lineSpacing(lineSpacing)
{
    setFont(style.font());
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void VoiceLabText::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // The cached heights belong to the old text and must go before updateGeometry makes the layout
    // ask again.
    m_heights.clear();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void VoiceLabText::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void VoiceLabText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

int VoiceLabText::heightForWidth(int width) const
{
    const auto known = m_heights.constFind(width);
    if (known != m_heights.constEnd())
        return *known;
    QTextLayout layout(m_text, font());
    // Rounded up so that a fractional height, say 40.2, gets 41 and loses nothing. Widths below 1
    // are measured as 1.
    const int height = qCeil(VoiceLabStyle::layOutLines(layout, qMax(width, 1), m_lineSpacing));
    m_heights.insert(width, height);
    return height;
}

QSize VoiceLabText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The extra 1 keeps rounding from wrapping the line: an advance of 200.3 gives 202, while one
    // of 600 is held to 480 and wraps.
    const int natural = qCeil(metrics.horizontalAdvance(m_text)) + 1;
    const int width = qMin(natural, 480);
    return QSize(width, heightForWidth(width));
}

QSize VoiceLabText::minimumSizeHint() const
{
    return QSize(40, QFontMetrics(font()).height());
}

void VoiceLabText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    QTextLayout layout(m_text, font());
    VoiceLabStyle::layOutLines(layout, width(), m_lineSpacing);
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        double x = 0;
        if (m_alignment & Qt::AlignHCenter)
            x = (width() - line.naturalTextWidth()) / 2;
        // The line holds its own y from layOutLines and draw adds it, so the offset here is 0.
        line.draw(&painter, QPointF(x, 0));
    }
}

void VoiceLabText::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        m_heights.clear();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

namespace VoiceLabStyle {

// Each line gets its width before the next is created, since that decides where the next begins.
// The step is the font's height, not the line's, so a taller fallback glyph does not spread the
// lines. Three lines of height 18 with spacing 3 reach y 63 and give 60, as no spacing follows the
// last.
double layOutLines(QTextLayout &layout, double width, double spacing)
{
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    const QFontMetricsF metrics(layout.font());
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += metrics.height() + spacing;
    }
    layout.endLayout();
    return y > 0 ? y - spacing : 0;
}

TextStyle sans(double size, QFont::Weight weight)
{
    return TextStyles::sans(size, weight);
}

TextStyle serif(double size)
{
    return {TextStyles::facultyGlyphic, size, QFont::Normal, FontDesign::serif};
}

QLabel *eyebrow(const QString &text)
{
    TextStyle style = sans(10.5);
    style.tracking = 1.4;
    QLabel *label = styledLabel(text.toUpper(), style, Palette::inkMuted());
    // Gives screen readers the text as passed in, not the capitals shown.
    label->setAccessibleName(text);
    return label;
}

VoiceLabText *heading(const QString &text, double size)
{
    auto *label = new VoiceLabText(text, serif(size), Palette::ink());
    label->setAccessibleDescription(QStringLiteral("heading"));
    return label;
}

VoiceLabText *body(const QString &text, double size)
{
    return new VoiceLabText(text, sans(size), Palette::inkSecondary(), 3);
}

VoiceLabText *aside(const QString &text)
{
    auto *label = new VoiceLabText(text, sans(12.5), Palette::inkMuted());
    QFont font = label->font();
    font.setItalic(true);
    label->setFont(font);
    return label;
}

// Lays out two lines and looks where the second ends. If it starts at 22 and ends at 45 in a text
// of 50 characters, the first 22 are kept and the other 28 elided to the width; an end at 50
// returns the text whole. The result holds no line break, so whatever shows it must wrap it.
QString twoLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')), font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(width);
    QTextLine second = layout.createLine();
    if (second.isValid())
        second.setLineWidth(width);
    layout.endLayout();
    const QString flat = layout.text();
    if (!second.isValid() || second.textStart() + second.textLength() >= flat.size())
        return flat;
    return flat.left(second.textStart()) +
        QFontMetrics(font).elidedText(flat.mid(second.textStart()), Qt::ElideRight, width);
}

QWidget *fieldBox()
{
    return new FramedBox(4, withOpacity(Qt::white, 0.6), Palette::hairline(), 1);
}

} // namespace VoiceLabStyle

VoiceLabLinkButton::VoiceLabLinkButton(const QString &text, QWidget *parent)
    : PaintedButton(text, QMarginsF(textButtonRoom, textButtonRoom, textButtonRoom, textButtonRoom + 2), parent)
{
    setFont(VoiceLabStyle::sans(13.5).font());
    setCursor(Qt::PointingHandCursor);
}

VoiceLabLinkButton *VoiceLabLinkButton::backToEntry(std::function<void()> onBack)
{
    auto *back = new VoiceLabLinkButton(QStringLiteral("← Voice Lab"));
    back->setObjectName(QStringLiteral("backToEntry"));
    back->setAccessibleName(QStringLiteral("Voice Lab"));
    // onBack is called without a test for empty, so it must hold a callable.
    connect(back, &QAbstractButton::clicked, back, [onBack = std::move(onBack)] { onBack(); });
    return back;
}

void VoiceLabLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(isHovering() ? Palette::ink() : Palette::inkSecondary());
    const QRectF label = labelRect();
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, text());
    const QFontMetricsF metrics(font());
    // The underline's y: half the label's spare height, as the text is centred, then the ascent,
    // the font's underline offset and 1 more. A label 20 high with font height 16, ascent 12 and
    // offset 1 gives 2 + 12 + 1 + 1 = 16 below its top.
    const double baseline =
        label.top() + (label.height() - metrics.height()) / 2 + metrics.ascent() + metrics.underlinePos() + 1;
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawLine(QPointF(label.left(), baseline),
                     QPointF(label.left() + metrics.horizontalAdvance(text()), baseline));
    paintFocusRing(painter, *this, QRectF(rect()), 2);
}

VoiceLabPrimaryButton::VoiceLabPrimaryButton(const QString &text, QWidget *parent)
    : PaintedButton(text, QMarginsF(20, 11, 20, 11), parent)
{
    setFont(VoiceLabStyle::sans(14, QFont::DemiBold).font());
    setCursor(Qt::PointingHandCursor);
}

void VoiceLabPrimaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 4, 4);
    QColor fill = Palette::accentDeep();
    if (isEnabled() && isDown())
        fill = fill.darker(115);
    // Only the fill fades while disabled; the label keeps its full colour.
    painter.fillPath(shape, withOpacity(fill, isEnabled() ? 1.0 : 0.4));
    painter.setPen(Palette::surface());
    painter.setFont(font());
    painter.drawText(labelRect(), Qt::AlignCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

VoiceLabSecondaryButton::VoiceLabSecondaryButton(const QString &text, QWidget *parent)
    : PaintedButton(text, QMarginsF(20, 10, 20, 10), parent)
{
    setFont(VoiceLabStyle::sans(14).font());
    setCursor(Qt::PointingHandCursor);
}

void VoiceLabSecondaryButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(Palette::inkMuted(), 0.6), 1));
    painter.setBrush(isDown() ? withOpacity(Palette::panel(), 0.6) : Qt::transparent);
    // The half-unit inset puts the 1 wide outline on pixel centres, so at a scale of 1 its
    // straight sides fill whole pixels instead of blurring over two.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setPen(Palette::ink());
    painter.setFont(font());
    painter.drawText(labelRect(), Qt::AlignCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

VoiceLabPlainButton::VoiceLabPlainButton(const QString &text, const TextStyle &style, const QColor &color,
                                         QWidget *parent)
    : PaintedButton(text, QMarginsF(textButtonRoom, textButtonRoom, textButtonRoom, textButtonRoom), parent)
    , m_color(color)
{
    setFont(style.font());
    setCursor(Qt::PointingHandCursor);
}

void VoiceLabPlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font());
    painter.setPen(isHovering() ? m_color.darker(130) : m_color);
    painter.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, text());
    paintFocusRing(painter, *this, QRectF(rect()), 2);
}

VoiceLabColumns::VoiceLabColumns(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *mainContent = new QWidget;
    mainContent->setObjectName(QStringLiteral("voiceLabMain"));
    m_main = new QVBoxLayout(mainContent);
    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(0);
    m_mainPage = new MaxWidthContent(mainContent);
    m_mainArea = scroller(new PageScrollArea, m_mainPage);
    m_mainArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mainColumn = new QVBoxLayout;
    m_mainColumn->setSpacing(0);
    m_mainColumn->addWidget(m_mainArea, 1);
    row->addLayout(m_mainColumn, 1);

    row->addWidget(new MarginRule);
    auto *marginContent = new QWidget;
    marginContent->setObjectName(QStringLiteral("voiceLabMargin"));
    // With the rule's 1 this makes 320; the 32 on both sides leaves 255 for the items.
    marginContent->setFixedWidth(319);
    m_margin = new QVBoxLayout(marginContent);
    m_margin->setContentsMargins(32, 32, 32, 32);
    m_margin->setSpacing(14);
    auto *marginArea = scroller(new QScrollArea, marginContent);
    marginArea->setFixedWidth(319);
    row->addWidget(marginArea);
}

VoiceLabColumns *VoiceLabColumns::fill(QWidget *page, int spacing)
{
    // The page must not have a layout yet, as Qt does not install a second one.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *columns = new VoiceLabColumns;
    layout->addWidget(columns);
    columns->main()->setSpacing(spacing);
    return columns;
}

void VoiceLabColumns::finish()
{
    // Items added after this land below the stretch, at the bottom, so it goes last.
    m_main->addStretch(1);
    m_margin->addStretch(1);
}

// Moves the page's bottom padding under the footer and puts the main column's spacing between the
// two. With spacing 24 the page keeps 48, 32, 48 and 0, and the footer gets 48, 24, 48 and 32.
// Call it once: a second call would read a bottom padding of 0.
void VoiceLabColumns::setFooter(QWidget *footer)
{
    const QMargins page = m_mainPage->layout()->contentsMargins();
    m_mainPage->layout()->setContentsMargins(page.left(), page.top(), page.right(), 0);
    // Without stretch the area gets the height it asks for, and the stretch added last takes the
    // rest; when space runs short the area shrinks and scrolls.
    m_mainColumn->setStretch(0, 0);
    m_mainColumn->addWidget(
        new MaxWidthContent(footer, QMargins(page.left(), m_main->spacing(), page.right(), page.bottom())));
    m_mainColumn->addStretch(1);
}

void VoiceLabColumns::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
