#pragma once

#include "workspace/VoiceBlindRound.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace scrivet {

class WorkspaceStore;

// The blind test over the workspace's round in progress: starting rounds,
// the pick, and the giveaway form. The giveaway is told to the record of the
// round on view, never to whichever round was recorded last. Main thread only.
class VoiceLabBlindTestModel final : public QObject {
    Q_OBJECT

public:
    enum class State { none, waiting, failed, ready, picked };

    VoiceLabBlindTestModel(WorkspaceStore &workspace, std::function<void()> onBack, QObject *parent = nullptr);

    static QString notedAside();

    const std::optional<VoiceBlindRound> &round() const;
    State state() const;
    // A round can start: the store's own conditions and a written portrait,
    // without which the store starts nothing.
    bool canPlayBlindRound() const;
    QString heading() const;
    // The instruction before the pick; empty otherwise.
    QString prompt() const;

    // Starts a round when none is in progress and one can be played.
    void appeared();
    // Clears the form and starts a round with a fair coin for the sides.
    QFuture<void> startRound();
    QFuture<void> startRound(bool writersOnLeft);

    // Whether the card shown first (A) or second (B) is the writer's.
    bool isWritersCard(int card) const;
    // False when the round is not waiting for a pick.
    bool pick(int card);
    // The card the writer picked, once picked.
    std::optional<int> pickedCard() const;
    // The rewrite on the card shown first (0) or second (1); empty while
    // Scrivet's is still being written.
    QString cardText(int card) const;
    // The card's letter before the pick; "Yours" or "Scrivet, from your
    // brief" after it.
    QString cardLabel(int card) const;
    // The text under the divider once picked, and the note's placeholder.
    QString revealBody() const;
    QString notePlaceholder() const;

    bool showSource() const { return m_showSource; }
    void setShowSource(bool shown);
    const QSet<QString> &tells() const { return m_tells; }
    void toggleTell(const QString &option);
    const QString &note() const { return m_note; }
    void setNote(const QString &note);
    bool noted() const { return m_noted; }
    QString tellsText() const;
    bool canTellBrief() const;
    // Stores the giveaway on the record of the round on view; "Noted." shows
    // only when it was stored.
    bool tellBrief();

    // Scrivet passed, rounds recorded.
    std::pair<qint64, qint64> tally() const;
    QString tallyLine() const;
    // The last five giveaways, oldest first.
    QStringList lastGiveaways() const;

    void back();

signals:
    void changed();

private:
    // The record of the round on view: its paragraph and pick date.
    struct Record {
        quint64 generation = 0;
        QString sourceID;
        QDateTime date;
    };
    std::optional<Record> recordOnView() const;
    void clearForm();

    WorkspaceStore &m_workspace;
    std::function<void()> m_onBack;
    bool m_showSource = false;
    QSet<QString> m_tells;
    QString m_note;
    bool m_noted = false;
    std::optional<Record> m_picked;
};

} // namespace scrivet
