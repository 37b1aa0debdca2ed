#pragma once

#include "design/PaintedButton.h"

#include <QPlainTextEdit>
#include <QWidget>

namespace scrivet {

class CompositionViewModel;
class ConversationComposerField;
class ConversationComposerSendButton;

// Where the writer writes to the mentor, at the foot of the discussion tab:
// the message field (bound to the view model's pending message) and under it
// the key hint and the round send button. Return sends when the message can
// be sent, Shift+Return breaks the line, and nothing is sent while an input
// method is composing. The field is disabled while a reply streams.
class ConversationComposer final : public QWidget {
    Q_OBJECT

public:
    explicit ConversationComposer(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    ConversationComposerField *messageField() const { return m_field; }
    ConversationComposerSendButton *sendButton() const { return m_send; }
    // Puts the caret in the message field.
    void focusMessageField();
    // Hands the message to the view model; whether it was taken.
    bool send();

private:
    void refresh();

    CompositionViewModel &m_viewModel;
    ConversationComposerField *m_field;
    ConversationComposerSendButton *m_send;
    bool m_refocusAfterReply = false;
};

// The message field: plain text in a thin rounded frame with the margin
// showing through, between 52 and 120 tall by its content, with the
// placeholder while the message is empty. Object name
// "conversationMessageField".
class ConversationComposerField final : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ConversationComposerField(CompositionViewModel &viewModel, QWidget *parent = nullptr);

    // Asked at Return when the message can be sent.
    void setSend(std::function<bool()> send) { m_send = std::move(send); }
    bool isComposing() const { return m_composing; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int minimumFieldHeight = 52;
    static constexpr int maximumFieldHeight = 120;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void fit();

    CompositionViewModel &m_viewModel;
    std::function<bool()> m_send;
    bool m_composing = false;
};

// The round send button: an arrow in a thin ring, full strength only while
// the message can be sent. Object name "conversationSendButton".
class ConversationComposerSendButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit ConversationComposerSendButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {26, 26}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
