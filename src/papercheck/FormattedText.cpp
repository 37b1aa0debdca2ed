/*
 * Shows a text through a QTextDocument that the constructor fills once, one formatted stretch per
 * run. Layout asks heightForWidth() what height a width needs, which is measured on a copy;
 * resizing and painting then set the real width on the shown document. Text and colours stay as
 * they were constructed.
 */
#include "papercheck/FormattedText.h"

#include "papercheck/PanelWidgets_p.h"
#include "papercheck/core/InlineMarkdown.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace scrivet {

FormattedText::FormattedText(const QString &text, const QFont &font, const QColor &color, Markup markup,
                             QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_document(new QTextDocument(this))
{
    setFont(font);
    m_document->setDefaultFont(font);
    m_document->setDocumentMargin(0);
    QTextCursor cursor(m_document);
    // With `none` the whole text becomes a single run, so asterisks and backticks stay visible.
    const std::vector<InlineMarkdown::Run> runs =
        markup == Markup::inlineEmphasis ? InlineMarkdown::runs(text) : std::vector<InlineMarkdown::Run>{{text}};
    for (const InlineMarkdown::Run &run : runs) {
        QTextCharFormat format;
        format.setForeground(color);
        if (run.code) {
            // Code is set one pixel smaller than the text around it, 12 becoming 11. pixelSize()
            // is -1 for a font sized in points, and then 11 is used.
            format.setFont(detail::monospacedFont(font.pixelSize() > 0 ? font.pixelSize() - 1 : 11, QFont::Normal));
        } else {
            format.setFontItalic(run.italic);
            format.setFontWeight(run.bold ? QFont::Bold : font.weight());
        }
        cursor.insertText(run.text, format); // inserted as text: nothing is parsed
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(displayedText());
}

QString FormattedText::displayedText() const
{
    return m_document->toPlainText();
}

int FormattedText::heightForWidth(int width) const
{
    // A clone keeps the formats of the runs.
    std::unique_ptr<QTextDocument> copy(m_document->clone());
    // Setting this width on the shown document instead would change its line breaks during a mere
    // layout query.
    copy->setTextWidth(width);
    return static_cast<int>(std::ceil(copy->size().height()));
}

QSize FormattedText::sizeHint() const
{
    const int ideal = static_cast<int>(std::ceil(m_document->idealWidth()));
    // A long text asks for 360 and wraps; a shorter one asks for its own width.
    const int width = std::min(ideal, 360);
    return {width, heightForWidth(width)};
}

QSize FormattedText::minimumSizeHint() const
{
    return {60, heightForWidth(60)};
}

void FormattedText::resizeEvent(QResizeEvent *event)
{
    m_document->setTextWidth(width());
    QWidget::resizeEvent(event);
}

void FormattedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_document->setTextWidth(width());
    m_document->drawContents(&painter, QRectF(rect()));
}

} // namespace scrivet
