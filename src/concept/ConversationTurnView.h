#pragma once

#include "concept/PinnableText.h"

#include <QWidget>
#include <functional>

namespace scrivet {

class Clock;
class InterviewTurn;

// One stored turn of the interview: the writer's bubble, the mentor's
// message, or nothing for a blank mentor turn. The bubble's age is worded
// against `clock` and kept current. Pinning a passage hands it to `pin`.
class ConversationTurnView final : public QWidget {
    Q_OBJECT

public:
    ConversationTurnView(const InterviewTurn &turn, const Clock &clock, std::function<void(const QString &)> pin,
                         QWidget *parent = nullptr);

    // The message's text; null for a blank mentor turn and for a long
    // message, shown in a long text laid out where it is seen.
    PinnableText *text() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *messageText(const QString &text, const PinnableText::Look &look,
                         const std::function<void(const QString &)> &pin, QWidget *parent);

    QString m_turnID;
    qint64 m_orderIndex = 0;
    bool m_blank = false;
    PinnableText *m_text = nullptr;
};

} // namespace scrivet
