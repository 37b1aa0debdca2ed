#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QVBoxLayout;

namespace scrivet {

class AssemblyViewModel;

// The Assembly room's side conversation: the prompt's turns (the discovery
// interview and the questions about the scaffold), a line while the mentor
// replies, the last error, and the input. Return sends when a message can
// go; Shift+Return always breaks the line. Keeps no state of its own.
class AssemblyChatPane final : public QWidget {
    Q_OBJECT

public:
    explicit AssemblyChatPane(AssemblyViewModel &viewModel, QWidget *parent = nullptr);

    QPlainTextEdit *input() const { return m_input; }
    QAbstractButton *sendButton() const { return m_send; }
    QScrollArea *turnList() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildTurns();
    void refreshState();

    AssemblyViewModel &m_viewModel;
    QScrollArea *m_scroll;
    QVBoxLayout *m_turns;
    QWidget *m_empty;
    QWidget *m_replying;
    QLabel *m_error;
    QPlainTextEdit *m_input;
    QAbstractButton *m_send;
    qsizetype m_turnCount = 0;
};

} // namespace scrivet
