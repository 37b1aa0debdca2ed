#pragma once

#include <QObject>
#include <QString>
#include <chrono>

namespace scrivet {

class ContinuousClock;

namespace store {
class Context;
}

// Follows every save of the workspace's context, its own or another
// screen's: tells whether the last one failed with its changes still
// pending, tries a failed save again by itself after a growing wait (as a
// lock another program holds ends), and raises the quit warning once. The
// workspace's own (WorkspaceStore::saveFailing, takeQuitWarning). Main
// thread only.
class WorkspaceSaveFailures final : public QObject {
    Q_OBJECT

public:
    // A failed save is tried again after this wait, doubled after each
    // failure up to the last.
    static constexpr std::chrono::milliseconds firstRetryDelay{2000};
    static constexpr std::chrono::milliseconds lastRetryDelay{60000};

    WorkspaceSaveFailures(store::Context &context, ContinuousClock &continuousClock);

    // Whether the last save failed and its changes are still pending
    // (failingChanged() tells of each change), and the one sentence a screen
    // shows for it: empty while saves succeed.
    bool failing() const { return m_failing; }
    QString failureText() const;
    // True once when the last save failed and its changes are still unsaved.
    bool takeQuitWarning();

signals:
    void failingChanged();

private:
    void followSave();
    void retryLater();

    store::Context &m_context;
    ContinuousClock &m_continuousClock;
    bool m_failing = false;
    bool m_quitWarningGiven = false;
    bool m_retryScheduled = false;
    std::chrono::milliseconds m_retryDelay = firstRetryDelay;
};

} // namespace scrivet
