#pragma once

#include <QWidget>
#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace scrivet {

class DeskLink;
class EmptyDeskModel;

// The new-draft desk: "A room for writing." and three ways to start a piece:
// a line describing it, a form chip, or a Word file. The Word link is shown
// only when the window is given the Word import to start.
class EmptyDeskView final : public QWidget {
    Q_OBJECT

public:
    // `openWordFile` starts the Word import over the desk; none hides the link.
    EmptyDeskView(EmptyDeskModel &model, std::function<void(QWidget *)> openWordFile, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    // The Voice Lab's next-step card, when the desk shows one.
    QWidget *voiceLabCard() const { return m_voiceLabCard; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // The field takes the keyboard whenever the desk appears.
    void showEvent(QShowEvent *event) override;
    // Leaving the desk leaves the keyboard with the window, not with the
    // next control in the tab order (a rail destination).
    void hideEvent(QHideEvent *event) override;

private:
    void showVoiceLabCard();

    EmptyDeskModel &m_model;
    QLineEdit *m_field;
    DeskLink *m_wordLink;
    QVBoxLayout *m_cardSlot;
    QWidget *m_voiceLabCard = nullptr;
};

} // namespace scrivet
