#pragma once

#include <QHash>
#include <QUuid>
#include <QWidget>

class QLabel;

namespace scrivet {

class CompositionTurn;
class PlainTextBlock;

// One turn of the margin's conversation: who spoke, the passage the writer
// quoted, what was said and, when the turn holds a proposed revision, the
// revision with Apply and Discard (or "Applied to the draft"). It reads the
// stored turn and writes nothing; its two buttons only ask. refresh() shows
// the turn's current fields (the discussion tab calls it when the turn's
// record changed). Object name "compositionTurnView", with the turn's id as
// the property `turnID`.
class CompositionTurnView final : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QUuid turnID READ turnID CONSTANT)

public:
    explicit CompositionTurnView(CompositionTurn &turn, QWidget *parent = nullptr);

    CompositionTurn &turn() const { return m_turn; }
    QUuid turnID() const { return m_turnID; }
    void refresh();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;

signals:
    void applyRevisionRequested();
    void discardRevisionRequested();

private:
    CompositionTurn &m_turn;
    QUuid m_turnID;
    QLabel *m_speaker;
    QWidget *m_quote;
    PlainTextBlock *m_quoteText;
    PlainTextBlock *m_text;
    QWidget *m_revision;
    PlainTextBlock *m_revisionText;
    QWidget *m_applied;
    QWidget *m_buttons;
    // Heights by width, until the turn or its layout changes.
    mutable QHash<int, int> m_heights;
};

} // namespace scrivet
