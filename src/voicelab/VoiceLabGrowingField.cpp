/*
 * Keeps a text field as tall as its text, within a range of line counts. Changes in the document's
 * size and resizes of the widget both lead to `fitHeight`, which sets a fixed height. That can
 * cause another resize, but the next pass finds the height already right and stops.
 */
#include "voicelab/VoiceLabGrowingField.h"

#include "design/core/Palette.h"
#include "voicelab/VoiceLabStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QtMath>

namespace scrivet {

VoiceLabGrowingField::VoiceLabGrowingField(int minLines, int maxLines, QWidget *parent)
    : QTextEdit(parent)
    , m_minLines(minLines)
    , m_maxLines(maxLines)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setFont(VoiceLabStyle::sans(15).font());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    // `fitHeight` divides the document's height by the line height, so a margin would count as
    // text.
    document()->setDocumentMargin(0);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, Palette::ink());
    colors.setColor(QPalette::PlaceholderText, Palette::inkMuted());
    colors.setColor(QPalette::Highlight, Palette::selection());
    colors.setColor(QPalette::HighlightedText, Palette::ink());
    setPalette(colors);
    viewport()->setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { fitHeight(); });
    fitHeight();
}

void VoiceLabGrowingField::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void VoiceLabGrowingField::fitHeight()
{
    const double line = QFontMetricsF(font()).lineSpacing();
    // The 0.01 absorbs rounding: with lines of 18, a height of 54.001 gives 3.00006 and still
    // counts as 3 lines, not 4.
    const int lines = qBound(m_minLines, qCeil(document()->size().height() / line - 0.01), m_maxLines);
    const int height = qCeil(lines * line) + 2;
    if (this->height() != height)
        setFixedHeight(height);
}

} // namespace scrivet
