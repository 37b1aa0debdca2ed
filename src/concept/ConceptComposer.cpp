#include "concept/ConceptComposer.h"

#include "design/SelectionColors.h"
#include "design/core/TextStyles.h"
#include "shell/parts/RoomColors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>

namespace scrivet {

using namespace detail;

ConceptComposer::ConceptComposer(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("conceptComposer"));
    setAccessibleName(QStringLiteral("Your answer"));
    setFrameShape(QFrame::NoFrame);
    setFont(TextStyles::sans(15, QFont::Normal, FontDesign::serif).font());
    setViewportMargins(16, 14, 16, 14);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    colors.setColor(QPalette::Text, RoomColors::ink());
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    setPalette(colors);
    applySelectionColors(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(this, &QPlainTextEdit::textChanged, this, &ConceptComposer::fit);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fit();
}

QSize ConceptComposer::sizeHint() const
{
    const int lines = std::max(1, int(document()->size().height()));
    const int content = lines * fontMetrics().lineSpacing() + 28;
    return {400, std::clamp(content, 72, 200)};
}

void ConceptComposer::fit()
{
    setFixedHeight(sizeHint().height());
}

void ConceptComposer::keyPressEvent(QKeyEvent *event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey && !(event->modifiers() & Qt::ShiftModifier) && m_send && m_send()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ConceptComposer::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    if (toPlainText().isEmpty()) {
        QPainter painter(viewport());
        QFont italic = font();
        italic.setItalic(true);
        painter.setFont(italic);
        painter.setPen(RoomColors::ink(0.4));
        painter.drawText(QRectF(4, 2, viewport()->width(), fontMetrics().height() + 4), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("Continue the conversation\u2026"));
    }
}

} // namespace scrivet
