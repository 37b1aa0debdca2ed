#include "composition/DiscussionTabParts_p.h"

#include "composition/CompositionLook_p.h"
#include "design/FocusRing.h"
#include "design/SelectionColors.h"
#include "design/SymbolPainter.h"
#include "shell/parts/ModePill.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace scrivet::detail {

// ---- DiscussionTabTextBlock ---------------------------------------------------

DiscussionTabTextBlock::DiscussionTabTextBlock(const QFont &font, const QColor &color, double lineSpacing,
                                               bool selectable, int topGap, QWidget *parent)
    : QTextEdit(parent)
    , m_lineSpacing(lineSpacing)
    , m_topGap(topGap)
{
    setViewportMargins(0, topGap, 0, 0);
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFont(font);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    applySelectionColors(this);
    setTextColor(color);
    if (selectable) {
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        setFocusPolicy(Qt::ClickFocus);
    } else {
        setTextInteractionFlags(Qt::NoTextInteraction);
        setFocusPolicy(Qt::NoFocus);
        viewport()->setCursor(Qt::ArrowCursor);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DiscussionTabTextBlock::setText(const QString &text)
{
    if (text == m_text && !document()->isEmpty())
        return;
    m_text = text;
    setPlainText(text);
    applyLineSpacing();
    setAccessibleName(text);
    m_cachedWidth = -1;
    updateGeometry();
}

void DiscussionTabTextBlock::setTextColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

void DiscussionTabTextBlock::applyLineSpacing()
{
    if (m_lineSpacing <= 0)
        return;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

int DiscussionTabTextBlock::heightForWidth(int width) const
{
    width = std::max(width, 1);
    if (width != m_cachedWidth) {
        QTextDocument *doc = document();
        doc->setTextWidth(width);
        // The spacing after the last line is not part of the text's height.
        m_cachedHeight = int(std::ceil(doc->size().height() - std::max(0.0, m_lineSpacing)));
        m_cachedWidth = width;
    }
    return std::max(m_cachedHeight, QFontMetrics(font()).height()) + m_topGap;
}

QSize DiscussionTabTextBlock::sizeHint() const
{
    return {300, heightForWidth(300)};
}

QSize DiscussionTabTextBlock::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).height() + m_topGap};
}

void DiscussionTabTextBlock::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (width() != m_cachedWidth)
        updateGeometry();
}

// ---- DiscussionTabSymbol ------------------------------------------------------

DiscussionTabSymbol::DiscussionTabSymbol(Symbol symbol, double size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_color(color)
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void DiscussionTabSymbol::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void DiscussionTabSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, m_symbol, QRectF(0, 0, m_size, m_size), m_color);
}

// ---- DiscussionTabActionButton --------------------------------------------------

namespace {

constexpr double actionIconSize = 10;
constexpr double actionGap = 6;

QFont actionTitleFont()
{
    return roomLook::pontano(11, QFont::Medium);
}

} // namespace

DiscussionTabActionButton::DiscussionTabActionButton(Symbol symbol, const QString &title, const QColor &color,
                                                     QWidget *parent)
    : PaintedButton(title, QMarginsF(11, 6, 11, 6), parent)
    , m_symbol(symbol)
    , m_color(color)
{
    setFont(actionTitleFont());
    setCursor(Qt::PointingHandCursor);
}

void DiscussionTabActionButton::setLook(Symbol symbol, const QString &title, const QColor &color)
{
    m_symbol = symbol;
    m_color = color;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize DiscussionTabActionButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = 11 + actionIconSize + actionGap + metrics.horizontalAdvance(text()) + 11;
    const double height = std::max(metrics.height(), actionIconSize) + 12;
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

void DiscussionTabActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color;
    if (!isEnabled())
        color = withOpacity(color, 0.4);
    else if (isDown())
        color = color.darker(120);
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(withOpacity(color, isHovering() ? 0.7 : 0.4), 0.5));
    painter.setBrush(isHovering() ? withOpacity(color, 0.06) : QColor(Qt::transparent));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const double middle = height() / 2.0;
    paintSymbol(painter, m_symbol, QRectF(11, middle - actionIconSize / 2, actionIconSize, actionIconSize), color);
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(11 + actionIconSize + actionGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (hasFocus())
        paintFocusRing(painter, *this, capsule, capsule.height() / 2);
}

// ---- DiscussionTabDivider -------------------------------------------------------

DiscussionTabDivider::DiscussionTabDivider(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DiscussionTabDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

// ---- DiscussionTabPresenceRow -----------------------------------------------

DiscussionTabPresenceRow::DiscussionTabPresenceRow(MentorPresenceMode mode, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("presenceRow"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 9, 22, 9);
    m_pill = new ModePill(mode);
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setAccessibleName(m_pill->accessibleName());
}

void DiscussionTabPresenceRow::setMode(MentorPresenceMode mode)
{
    if (mode == m_pill->mode())
        return;
    m_pill->setMode(mode);
    setAccessibleName(m_pill->accessibleName());
}

MentorPresenceMode DiscussionTabPresenceRow::mode() const
{
    return m_pill->mode();
}

QSize DiscussionTabPresenceRow::sizeHint() const
{
    return QSize(44 + m_pill->sizeHint().width(), 18 + m_pill->sizeHint().height());
}

void DiscussionTabPresenceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (underMouse() && isEnabled())
        painter.fillRect(rect(), roomLook::ink(isDown() ? 0.05 : 0.025));
    if (hasFocus())
        paintFocusRing(painter, *this, QRectF(m_pill->geometry()), m_pill->height() / 2.0);
}

// ---- DiscussionTabScrollBar -----------------------------------------------------

DiscussionTabScrollBar::DiscussionTabScrollBar(QWidget *parent) : QScrollBar(Qt::Vertical, parent)
{
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize DiscussionTabScrollBar::sizeHint() const
{
    return {10, QScrollBar::sizeHint().height()};
}

void DiscussionTabScrollBar::paintEvent(QPaintEvent *)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    if (slider.isEmpty() || minimum() == maximum())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roomLook::ink(underMouse() || isSliderDown() ? 0.35 : 0.18));
    const double thumb = underMouse() || isSliderDown() ? 7 : 5;
    const QRectF shape((width() - thumb) / 2.0, slider.top() + 2, thumb, std::max(slider.height() - 4, 8));
    painter.drawRoundedRect(shape, thumb / 2, thumb / 2);
}

// ---- DiscussionTabDot ---------------------------------------------------------

DiscussionTabDot::DiscussionTabDot(double diameter, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
}

void DiscussionTabDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace scrivet::detail
