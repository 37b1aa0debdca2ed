#include "design/SelectableText.h"

#include "design/SelectableText_p.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace scrivet {

namespace {

int layouts = 0;

} // namespace

int detail::selectableTextLayouts()
{
    return layouts;
}

SelectableText::SelectableText(QWidget *parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    document()->setDocumentMargin(0);
    // Its text is laid out at the width it is shown at, set by the text
    // itself rather than at each resize, so a height asked at that width
    // before the widget has it is read off the layout its paint uses. No
    // width yet: nothing is laid out until one is known.
    setLineWrapMode(QTextEdit::FixedPixelWidth);
    document()->setPageSize(QSizeF(0, 0));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(document(), &QTextDocument::contentsChanged, this, &SelectableText::forgetHeights);
    // As tall as its lines: the space Qt leaves under the last line is no
    // reason to scroll.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (maximum != 0)
            verticalScrollBar()->setRange(0, 0);
    });
}

SelectableText::SelectableText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                               QWidget *parent)
    : SelectableText(parent)
{
    setFont(font);
    setColor(color);
    m_lineSpacing = lineSpacing;
    setText(text);
}

SelectableText::~SelectableText() = default;

void SelectableText::setText(const QString &text)
{
    setPlainText(text);
    spaceLines();
}

QColor SelectableText::color() const
{
    return palette().color(QPalette::Text);
}

void SelectableText::setColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
}

void SelectableText::setLineSpacing(double lineSpacing)
{
    if (lineSpacing == m_lineSpacing)
        return;
    m_lineSpacing = lineSpacing;
    spaceLines();
    forgetHeights();
}

void SelectableText::setSpaceBelow(int pixels)
{
    if (pixels == m_spaceBelow)
        return;
    m_spaceBelow = pixels;
    forgetHeights();
}

void SelectableText::spaceLines()
{
    if (m_lineSpacing == 0 && document()->isEmpty())
        return;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    if (m_lineSpacing == 0)
        spaced.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    else
        spaced.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(spaced);
}

void SelectableText::forgetHeights()
{
    m_heights.clear();
    m_measure.reset();
    updateGeometry();
}

int SelectableText::heightForWidth(int width) const
{
    // It is never laid out narrower or wider than it may be.
    width = std::clamp(width, minimumWidth(), maximumWidth());
    if (const auto known = m_heights.constFind(width); known != m_heights.constEnd())
        return *known;
    // At the width it has, the height is its own layout's; at another, a
    // copy's, so that the text it shows stays laid out where it shows it.
    const QTextDocument *laidOut = document();
    if (width > 0 && width == this->width()) {
        layOutAt(width);
    } else {
        if (!m_measure)
            m_measure.reset(document()->clone());
        ++layouts;
        m_measure->setTextWidth(std::max(1, width));
        laidOut = m_measure.get();
    }
    // Qt adds the spacing under the last line too; the text ends there.
    const int height = int(std::ceil(laidOut->size().height() - m_lineSpacing)) + m_spaceBelow;
    m_heights.insert(width, height);
    return height;
}

void SelectableText::layOutAt(int width) const
{
    if (lineWrapColumnOrWidth() == width)
        return;
    ++layouts;
    // A height asked ahead of a resize lays the widget's own text out as the
    // resize would: it is the widget's layout, not the question's.
    const_cast<SelectableText *>(this)->setLineWrapColumnOrWidth(width);
}

QSize SelectableText::sizeHint() const
{
    const int wide = std::max(width(), 200);
    return {wide, heightForWidth(wide)};
}

QSize SelectableText::minimumSizeHint() const
{
    const int wide = std::max(width(), 40);
    return {40, heightForWidth(wide)};
}

void SelectableText::changeEvent(QEvent *event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        forgetHeights();
}

void SelectableText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    if (width() > 0)
        layOutAt(width());
    if (height() != heightForWidth(width()))
        updateGeometry();
}

void SelectableText::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace scrivet
