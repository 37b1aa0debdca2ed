/*
 * Shows a read-only text in a QTextEdit that sizes itself to its content instead of scrolling.
 * setMessage feeds the document, the size methods measure it, and resizeEvent fixes the height to
 * the wrapped text. m_shown holds the text last set; the ideal width and the measuring copy are
 * caches over it, which an append keeps where it can and a replacement drops. The context menu
 * reads the selection when it is built and hands that passage to the pin callback.
 */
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
    setFocusPolicy(m_look.selectable ? Qt::ClickFocus : Qt::NoFocus);
    applySelectionColors(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMessage(text);
}

void PinnableText::setMessage(const QString &text)
{
    // An empty text given at construction also ends here, because m_shown starts empty; the look
    // is then applied with the first real text.
    if (m_shown == text)
        return;
    // Going from "Hel" to "Hello" inserts just "lo", while a shorter or different text falls
    // through to a full replacement. Every string starts with the empty one, so the first text is
    // kept out of this branch: it needs applyLook for its line spacing and default font.
    if (!m_shown.isEmpty() && text.size() > m_shown.size() && text.startsWith(m_shown)) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        // The format is given explicitly so that new text does not take over a highlight that
        // reaches the end of the old text.
        end.insertText(text.mid(m_shown.size()), lookFormat());
        m_shown = text;
        // More text does not make the widest line narrower, so with a maximum of 720 a width of
        // 730 stays usable, while 500 has to be measured again.
        if (m_idealWidth && *m_idealWidth < m_look.maximumWidth)
            m_idealWidth.reset();
        updateGeometry();
        return;
    }
    m_shown = text;
    m_idealWidth.reset();
    // Replacing the text drops its character formats. Forgetting the mark as well lets highlight()
    // paint the same range again instead of returning early.
    m_highlight = {};
    // The copy is brought up to date by length alone, so after a replacement it could pass for
    // current while holding the old text.
    m_measure = {};
    setPlainText(text);
    applyLook();
}

QTextCharFormat PinnableText::lookFormat() const
{
    QTextCharFormat format;
    format.setFont(m_look.font);
    format.setForeground(m_look.color);
    return format;
}

void PinnableText::applyLook()
{
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(lookFormat());
    QTextBlockFormat block;
    block.setLineHeight(m_look.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(block);
    document()->setDefaultFont(m_look.font);
    updateGeometry();
}

void PinnableText::highlight(qsizetype start, qsizetype length, const QColor &color)
{
    const Highlight wanted{start, std::max<qsizetype>(length, 0), color};
    if (wanted == m_highlight)
        return;
    QTextCursor cursor(document());
    // Merging a format cannot remove a property, so the old mark is painted over with a
    // transparent background before the new one is laid.
    if (m_highlight.length > 0) {
        cursor.setPosition(int(m_highlight.start));
        cursor.setPosition(int(m_highlight.start + m_highlight.length), QTextCursor::KeepAnchor);
        QTextCharFormat clear;
        clear.setBackground(Qt::transparent);
        cursor.mergeCharFormat(clear);
    }
    m_highlight = wanted;
    if (length <= 0)
        return;
    cursor.setPosition(int(start));
    cursor.setPosition(int(start + length), QTextCursor::KeepAnchor);
    QTextCharFormat marked;
    marked.setBackground(color);
    cursor.mergeCharFormat(marked);
}

int PinnableText::textHeight(int width) const
{
    if (document()->textWidth() == width)
        return int(std::ceil(document()->size().height()));
    // Measuring on a clone leaves the shown document's layout alone. The clone is rebuilt when
    // another width is asked for or setMessage has dropped it.
    if (!m_measure.document || m_measure.width != width) {
        m_measure.document.reset(document()->clone());
        m_measure.document->setTextWidth(width);
        m_measure.width = width;
        m_measure.measuredLength = m_shown.size();
    } else if (m_measure.measuredLength < m_shown.size()) {
        // The copy catches up with appended text: if it holds 120 characters of 150, the last 30
        // are inserted.
        QTextCursor end(m_measure.document.get());
        end.movePosition(QTextCursor::End);
        end.insertText(m_shown.mid(m_measure.measuredLength), lookFormat());
        m_measure.measuredLength = m_shown.size();
    }
    return int(std::ceil(m_measure.document->size().height()));
}

int PinnableText::heightForWidth(int width) const
{
    if (m_shown.isEmpty())
        return QTextEdit::sizeHint().height();
    return textHeight(std::min(width, m_look.maximumWidth));
}

QSize PinnableText::sizeHint() const
{
    if (m_shown.isEmpty())
        return QTextEdit::sizeHint();
    if (!m_idealWidth) {
        std::unique_ptr<QTextDocument> measure(document()->clone());
        // A text width of -1 turns wrapping off, so the ideal width is that of the longest line;
        // 310.2 is kept as 313.
        measure->setTextWidth(-1);
        m_idealWidth = int(std::ceil(measure->idealWidth())) + 2;
    }
    const int width = std::min(*m_idealWidth, m_look.maximumWidth);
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
    // Fixing the height brings another resize event, which finds the height already right and
    // stops there.
    if (height() != wanted)
        setFixedHeight(wanted), updateGeometry();
}

QString PinnableText::pinnablePassage() const
{
    // Qt separates paragraphs in selected text with U+2029, which would not read as a line break
    // in a plain string.
    return textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n').trimmed();
}

QMenu *PinnableText::makeContextMenu(const QPoint &position)
{
    QMenu *menu = createStandardContextMenu(position);
    const QString passage = pinnablePassage();
    if (m_look.selectable && m_pin && !passage.isEmpty()) {
        // With no standard entries this is null, and inserting before null appends.
        QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().constFirst();
        auto *pin = new QAction(QStringLiteral("Pin to working notes"), menu);
        pin->setObjectName(QStringLiteral("pinToWorkingNotes"));
        // The passage is captured as it was when the menu was built. The callback is tested again
        // because it can be replaced while the menu is open.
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
    // popup() returns while the menu is still open, so the menu deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace scrivet
