/*
 * Sets up a frameless, see-through text field that refits its fixed height after each text change.
 * Return is first offered to the send callback and becomes an ordinary line break when that
 * declines. While the document is empty, the placeholder is painted over the editor's own drawing.
 */
#include "shell/parts/MessageField.h"

#include "design/SelectionColors.h"
#include "shell/parts/RoomColors.h"

#include <QKeyEvent>
#include <QPainter>

namespace scrivet {

using namespace detail;

MessageField::MessageField(Look look, QWidget *parent) : QPlainTextEdit(parent), m_look(std::move(look))
{
    setFrameShape(QFrame::NoFrame);
    setFont(m_look.style.font());
    setViewportMargins(m_look.inset);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Text, RoomColors::ink());
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    setPalette(colors);
    applySelectionColors(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A message holds no tab characters: Tab moves on to the next control.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &MessageField::fit);
    fit();
}

int MessageField::fittedHeight() const
{
    // A plain text edit's document gives its height in lines, not pixels. Three lines at a spacing
    // of 18 with insets of 8 above and below ask for 3 * 18 + 16 = 70, then held to the look's
    // bounds; the minimum must not exceed the maximum.
    const int lines = std::max(m_look.minimumLines, int(document()->size().height()));
    const int content = lines * fontMetrics().lineSpacing() + m_look.inset.top() + m_look.inset.bottom();
    return std::clamp(content, m_look.minimumHeight, m_look.maximumHeight);
}

void MessageField::fit()
{
    setFixedHeight(fittedHeight());
}

void MessageField::keyPressEvent(QKeyEvent *event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The callback comes last in the test, so it runs only for Return without Shift. With none
    // set, or when it answers false, the key goes on to the editor.
    if (returnKey && !(event->modifiers() & Qt::ShiftModifier) && m_send && m_send()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MessageField::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (!document()->isEmpty())
        return;
    QPainter painter(viewport());
    QFont italic = font();
    italic.setItalic(true);
    painter.setFont(italic);
    painter.setPen(RoomColors::ink(0.4));
    const int top = m_look.placeholderTop;
    painter.drawText(QRectF(4, top, viewport()->width() - 4, viewport()->height() - top),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_look.placeholder);
}

} // namespace scrivet
