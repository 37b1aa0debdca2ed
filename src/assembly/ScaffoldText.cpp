#include "assembly/ScaffoldText_p.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>
#include <memory>

namespace scrivet::detail {

ScaffoldText::ScaffoldText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                           QWidget *parent)
    : QTextEdit(parent)
    , m_lineSpacing(lineSpacing)
{
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Selected with the mouse; the keyboard's tab order passes it by.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::IBeamCursor);
    setFont(font);
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    colors.setColor(QPalette::Base, Qt::transparent);
    setPalette(colors);
    document()->setDocumentMargin(0);
    document()->setDefaultFont(font);
    setPlainText(text);
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat spaced;
    spaced.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    all.mergeBlockFormat(spaced);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int ScaffoldText::heightForWidth(int width) const
{
    const std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setTextWidth(std::max(1, width));
    // Qt adds the spacing under the last line too; the text ends there.
    return int(std::ceil(measure->size().height() - m_lineSpacing));
}

QSize ScaffoldText::sizeHint() const
{
    const int wide = std::max(width(), 200);
    return {wide, heightForWidth(wide)};
}

QSize ScaffoldText::minimumSizeHint() const
{
    return {40, heightForWidth(std::max(width(), 40))};
}

void ScaffoldText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (height() != wanted)
        updateGeometry();
}

void ScaffoldText::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace scrivet::detail
