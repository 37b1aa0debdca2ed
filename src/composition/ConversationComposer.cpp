/*
 * Keeps one message in step between the field and the view model, and sends it. Typing goes from
 * the field to the pending message, and a change to the pending message comes back to the field;
 * comparing the two texts stops the round trip. Return and the button both end in send(), which
 * asks again whether the message can go. While a reply streams, refresh() disables the field and
 * remembers whether the caret was there, so that it can be given back afterwards.
 */
#include "composition/ConversationComposer.h"

#include "composition/CompositionLook_p.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/DiscussionTabText.h"
#include "design/FocusRing.h"
#include "design/SelectionColors.h"
#include "design/ShowRestoredText.h"
#include "design/SymbolPainter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

namespace scrivet {

using namespace detail;
using Field = CompositionViewModel::Field;

namespace {

// These become viewport margins, which lie outside the document, so sizeHint() has to add the
// vertical one twice.
constexpr int fieldInsetX = 9;
constexpr int fieldInsetY = 7;

// The message field inside its frame: a 0.5-point line in ink at 15 % on
// corners of radius 4, drawn by the composer around the field.
class FieldFrame final : public QWidget {
public:
    explicit FieldFrame(ConversationComposerField *field) : m_field(field)
    {
        // One pixel is left free around the field, or it would cover the line drawn here.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(field);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The line doubles in strength while the field has the keyboard, so the frame needs a
        // repaint when that changes.
        painter.setPen(QPen(roomLook::ink(m_field->hasFocus() ? 0.3 : 0.15), 0.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box, 4, 4);
    }

private:
    ConversationComposerField *m_field;
};

QFont fieldFont()
{
    return roomLook::pontano(13, QFont::Normal, FontDesign::serif);
}

} // namespace

// ---- The field ------------------------------------------------------------

ConversationComposerField::ConversationComposerField(CompositionViewModel &viewModel, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("conversationMessageField"));
    setAccessibleName(QStringLiteral("Message to Scrivet"));
    setFrameShape(QFrame::NoFrame);
    setFont(fieldFont());
    setViewportMargins(fieldInsetX, fieldInsetY, fieldInsetX, fieldInsetY);
    // Without its own margin the document's height is lines alone, which the sum in sizeHint()
    // counts on.
    document()->setDocumentMargin(0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QPalette colors = palette();
    // Set for all three groups, or a ground would appear behind the text when the window goes
    // inactive or the field is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Base, Qt::transparent);
        colors.setColor(group, QPalette::Window, Qt::transparent);
        colors.setColor(group, QPalette::Text, group == QPalette::Disabled ? roomLook::ink(0.45) : roomLook::ink());
    }
    setPalette(colors);
    applySelectionColors(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab moves on to the next control instead of putting a tab character in the message.
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &ConversationComposerField::fit);
    fit();
}

QSize ConversationComposerField::sizeHint() const
{
    // A plain text edit's document gives its height in lines, not pixels. With a line spacing of
    // 18, three lines make 3 * 18 + 14 = 68. One line makes 32 and is raised to 52; seven make 140
    // and are cut to 120, from where the field scrolls.
    const int lines = std::max(1, int(document()->size().height()));
    const int content = lines * fontMetrics().lineSpacing() + 2 * fieldInsetY;
    return {240, std::clamp(content, minimumFieldHeight, maximumFieldHeight)};
}

QSize ConversationComposerField::minimumSizeHint() const
{
    return {80, minimumFieldHeight};
}

void ConversationComposerField::fit()
{
    const int height = sizeHint().height();
    // The minimum is compared too, because a height that happens to match may not have been fixed
    // yet.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void ConversationComposerField::keyPressEvent(QKeyEvent *event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (returnKey) {
        const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
        // The composing state is passed along because a Return may be there to accept the input
        // method's text, not to send.
        switch (DiscussionTabText::returnKey(m_viewModel, shift, m_composing)) {
        case DiscussionTabText::ReturnKey::send:
            // With no callback set, or when it refuses the message, the key goes on to the plain
            // edit like any other.
            if (m_send && m_send()) {
                event->accept();
                return;
            }
            break;
        case DiscussionTabText::ReturnKey::lineBreak: {
            // Shift+Return and a Return that cannot send both break the line
            // (the plain edit would otherwise take Shift+Return for a soft one).
            insertPlainText(QStringLiteral("\n"));
            event->accept();
            return;
        }
        case DiscussionTabText::ReturnKey::ignore: break;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ConversationComposerField::inputMethodEvent(QInputMethodEvent *event)
{
    // Noted before the base class handles the event, since that may change the text and run
    // handlers that should find the new state. The event that commits the text has an empty
    // preedit string and so ends the composing.
    m_composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
}

void ConversationComposerField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // The parent is the frame, whose line depends on this field's focus.
    if (parentWidget())
        parentWidget()->update();
}

void ConversationComposerField::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    // Text being composed is not in the document yet, so an empty document alone does not mean an
    // empty line.
    if (!DiscussionTabText::showsPlaceholder(m_viewModel) || !toPlainText().isEmpty() || m_composing)
        return;
    QPainter painter(viewport());
    painter.setFont(roomLook::italic(fieldFont()));
    painter.setPen(roomLook::ink(0.4));
    // The first block's place in the viewport, so the placeholder begins where typed text would
    // and moves with the content.
    const QRectF firstLine = blockBoundingGeometry(document()->firstBlock()).translated(contentOffset());
    painter.drawText(QRectF(firstLine.left(), firstLine.top(), viewport()->width(), viewport()->height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, DiscussionTabText::placeholder);
}

// ---- The send button ---------------------------------------------------------

ConversationComposerSendButton::ConversationComposerSendButton(QWidget *parent)
    : PaintedButton(QString(), QMarginsF(), parent)
{
    setObjectName(QStringLiteral("conversationSendButton"));
    setAccessibleName(QStringLiteral("Send"));
    setToolTip(DiscussionTabText::sendToolTip);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(26, 26);
}

void ConversationComposerSendButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool ready = isEnabled();
    // Drawn in by half the line's width, which keeps the whole ring inside the 26 by 26 button.
    const QRectF ring = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(roomLook::ink(ready ? (isHovering() ? 0.5 : 0.3) : 0.15), 0.5));
    painter.setBrush(ready && isDown() ? roomLook::ink(0.08) : QColor(Qt::transparent));
    painter.drawEllipse(ring);
    const double arrow = 11;
    paintSymbol(painter, Symbol::arrowRight, QRectF((width() - arrow) / 2, (height() - arrow) / 2, arrow, arrow),
                roomLook::ink(ready ? 0.7 : 0.3));
    if (hasFocus())
        paintFocusRing(painter, *this, ring, ring.height() / 2);
}

// ---- The composer --------------------------------------------------------------

ConversationComposer::ConversationComposer(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("conversationComposer"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_field = new ConversationComposerField(viewModel);
    // Shown before textChanged is connected below, so restoring the message does not write it back
    // to the view model.
    showRestoredText(*m_field, viewModel.pendingConversationMessage());
    // The field knows nothing of the composer; the result tells it whether Return has been used
    // up.
    m_field->setSend([this] { return send(); });
    column->addWidget(new FieldFrame(m_field));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *hint = roomLook::label(DiscussionTabText::keyHint,
                                 roomLook::pontano(9, QFont::DemiBold, FontDesign::standard, 0.5), roomLook::ink(0.35));
    hint->setObjectName(QStringLiteral("conversationKeyHint"));
    row->addWidget(hint, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_send = new ConversationComposerSendButton;
    row->addWidget(m_send, 0, Qt::AlignVCenter);
    column->addLayout(row);

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_field->toPlainText();
        // Text that came from the view model is equal here and goes no further.
        if (text != m_viewModel.pendingConversationMessage())
            m_viewModel.setPendingConversationMessage(text);
    });
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(); });
    connect(&viewModel, &CompositionViewModel::changed, this, [this](Field field) {
        switch (field) {
        case Field::pendingConversationMessage:
            // Also reached when the message is cleared elsewhere, such as after it was sent, which
            // empties the field.
            showRestoredText(*m_field, m_viewModel.pendingConversationMessage());
            refresh();
            break;
        case Field::conversationStreaming: refresh(); break;
        default: break;
        }
    });
    refresh();
}

void ConversationComposer::refresh()
{
    const bool enabled = DiscussionTabText::fieldEnabled(m_viewModel);
    // Acts only when the state turns. Another refresh during the same reply would otherwise find
    // the disabled field without focus and forget that the caret had been there.
    if (m_field->isEnabled() != enabled) {
        // Disabling takes the caret away; it comes back with the reply unless
        // the writer went to type somewhere else meanwhile.
        if (!enabled)
            m_refocusAfterReply = m_field->hasFocus();
        m_field->setEnabled(enabled);
        QWidget *focus = QApplication::focusWidget();
        // Widgets that take typing have the input method attribute set. If the focus is on one of
        // those it stays there; if it is on a button, or nowhere, the caret comes back.
        if (enabled && m_refocusAfterReply && (!focus || !focus->testAttribute(Qt::WA_InputMethodEnabled)))
            m_field->setFocus(Qt::OtherFocusReason);
        if (enabled)
            m_refocusAfterReply = false;
    }
    m_send->setEnabled(CompositionMargin::canSendConversationMessage(m_viewModel));
    // Whether the placeholder shows depends on the view model as well as the text, so the field
    // may need painting even when its text is the same.
    m_field->viewport()->update();
}

// Returns false without touching the message when it cannot be sent, which lets the field handle
// Return itself.
bool ConversationComposer::send()
{
    if (!CompositionMargin::canSendConversationMessage(m_viewModel))
        return false;
    return CompositionMargin::sendPendingMessage(m_viewModel);
}

void ConversationComposer::focusMessageField()
{
    m_field->setFocus(Qt::OtherFocusReason);
    // Writing goes on after what is already in the field.
    m_field->moveCursor(QTextCursor::End);
}

} // namespace scrivet
