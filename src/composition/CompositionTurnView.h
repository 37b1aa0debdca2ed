#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;

namespace scrivet {

class CompositionTurn;
class LongText;

// One turn of the margin's conversation: who spoke, the passage the writer
// quoted, what was said and, when the turn holds a proposed revision, the
// revision with Apply and Discard (or "Applied to the draft"). It reads the
// stored turn and writes nothing; its buttons only ask. refresh() shows the
// turn's current fields (the discussion tab calls it when the turn's record
// changed). Under a writer's turn whose reply failed, the tab may set the
// failure's sentence with "Try again". Object name "compositionTurnView",
// with the turn's id as the property `turnID`.
class CompositionTurnView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QUuid turnID READ turnID CONSTANT)

public:
    explicit CompositionTurnView(CompositionTurn &turn, QWidget *parent = nullptr);

    CompositionTurn &turn() const { return m_turn; }
    QUuid turnID() const { return m_turnID; }
    void refresh();
    // The sentence of this turn's failed reply, none to hide it; "Try again"
    // shows with it while `canRetry`.
    void setReplyFailure(const std::optional<QString> &sentence, bool canRetry);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

signals:
    void applyRevisionRequested();
    void discardRevisionRequested();
    void retryReplyRequested();

private:
    CompositionTurn &m_turn;
    QUuid m_turnID;
    QLabel *m_speaker;
    QWidget *m_quote;
    LongText *m_quoteText;
    LongText *m_text;
    QWidget *m_revision;
    LongText *m_revisionText;
    QWidget *m_applied;
    QWidget *m_buttons;
    QWidget *m_failureBox;
    LongText *m_failure;
    QAbstractButton *m_retry;
    // Heights by width, until the turn or its layout changes.
    mutable QHash<int, int> m_heights;
};

} // namespace scrivet
