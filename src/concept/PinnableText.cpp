#include "concept/PinnableText.h"

#include "design/SelectionColors.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

namespace scrivet {

PinnableText::PinnableText(const QString &text, Look look, QWidget *parent) : QTextEdit(parent), m_look(std::move(look))
{
    setReadOnly(true);
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    document()->setDocumentMargin(0);
    setTextInteractionFlags(m_look.selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                              : Qt::NoTextInteraction);
    if (!m_look.selectable)
        setFocusPolicy(Qt::NoFocus);
    applySelectionColors(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMessage(text);
}

void PinnableText::setMessage(const QString &text)
{
    if (toPlainText() == text)
        return;
    setPlainText(text);
    applyLook();
}

void PinnableText::applyLook()
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFont(m_look.font);
    format.setForeground(m_look.color);
    cursor.mergeCharFormat(format);
    QTextBlockFormat block;
    block.setLineHeight(m_look.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    document()->setDefaultFont(m_look.font);
    updateGeometry();
}

void PinnableText::highlight(qsizetype start, qsizetype length, const QColor &color)
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat clear;
    clear.setBackground(Qt::transparent);
    cursor.mergeCharFormat(clear);
    if (length <= 0)
        return;
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    QTextCharFormat marked;
    marked.setBackground(color);
    cursor.mergeCharFormat(marked);
}

int PinnableText::heightForWidth(int width) const
{
    if (toPlainText().isEmpty())
        return QTextEdit::sizeHint().height();
    std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setTextWidth(std::min(width, m_look.maximumWidth));
    return int(std::ceil(measure->size().height()));
}

QSize PinnableText::sizeHint() const
{
    if (toPlainText().isEmpty())
        return QTextEdit::sizeHint();
    std::unique_ptr<QTextDocument> measure(document()->clone());
    measure->setTextWidth(-1);
    const int ideal = int(std::ceil(measure->idealWidth())) + 2;
    const int width = std::min(ideal, m_look.maximumWidth);
    return {width, heightForWidth(width)};
}

QSize PinnableText::minimumSizeHint() const
{
    return {40, fontMetrics().height()};
}

void PinnableText::resizeEvent(QResizeEvent *event)
{
    QTextEdit::resizeEvent(event);
    const int wanted = heightForWidth(width());
    if (height() != wanted)
        setFixedHeight(wanted), updateGeometry();
}

QString PinnableText::pinnablePassage() const
{
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n').trimmed();
}

QMenu *PinnableText::makeContextMenu(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    const QString passage = pinnablePassage();
    if (m_look.selectable && m_pin && !passage.isEmpty()) {
        QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        auto *pin = new QAction(QStringLiteral("Pin to working notes"), menu);
        pin->setObjectName(QStringLiteral("pinToWorkingNotes"));
        connect(pin, &QAction::triggered, this, [this, passage] {
            if (m_pin)
                m_pin(passage);
        });
        menu->insertAction(first, pin);
        menu->insertSeparator(first);
    }
    return menu;
}

void PinnableText::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = makeContextMenu(event->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace scrivet
