#pragma once

#include <QObject>
#include <QSet>
#include <QUuid>
#include <functional>

class QTimer;

namespace scrivet {

class Clock;
class CritiqueConfirmation;
class CritiqueFinding;
class Project;
namespace store {
class Context;
}

// What the writer does to a reading's findings and confirmations: queue one
// for discussion in Composition, pin it, dismiss it, or write a note on it.
// Holds which records sit in the piece's discussion queue and the note's
// debounced save. Main thread only.
class CritiqueRecordActions final : public QObject {
    Q_OBJECT

public:
    // `project` names the piece the records belong to (or none); `saveContext`
    // saves the context and tells the writer when it cannot.
    CritiqueRecordActions(store::Context &context, const Clock &clock, std::function<Project *()> project,
                          std::function<bool()> saveContext, QObject *parent = nullptr);

    const QSet<QUuid> &queuedFindingIDs() const { return m_queuedFindingIDs; }
    const QSet<QUuid> &queuedConfirmationIDs() const { return m_queuedConfirmationIDs; }

    void toggleDiscussion(CritiqueFinding &finding);
    void toggleDiscussion(CritiqueConfirmation &confirmation);
    void togglePin(CritiqueFinding &finding);
    void togglePin(CritiqueConfirmation &confirmation);
    void dismiss(CritiqueFinding &finding);
    void dismiss(CritiqueConfirmation &confirmation);
    // Keeps the trimmed note in the record at once; the store is saved on a
    // short debounce, or at once with flushNotes().
    void setNote(const QString &note, CritiqueFinding &finding);
    void setNote(const QString &note, CritiqueConfirmation &confirmation);
    void flushNotes();
    bool hasPendingNoteSave() const;
    // Forgets the pending note save; the caller is saving anyway.
    void cancelPendingNoteSave();
    void refreshQueuedIDs();

signals:
    // A record changed (pin, dismissal).
    void recordsChanged();
    void queuedIDsChanged();

private:
    void scheduleNoteSave();
    void save();

    store::Context &m_context;
    const Clock &m_clock;
    std::function<Project *()> m_project;
    std::function<bool()> m_save;
    QSet<QUuid> m_queuedFindingIDs;
    QSet<QUuid> m_queuedConfirmationIDs;
    QTimer *m_noteSaveTimer = nullptr;
};

} // namespace scrivet
