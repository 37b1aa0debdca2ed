#pragma once

#include "model/voice/VoiceDecisions.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// The mirror's answers to the finding on view. Every answer acts only while
// that finding is still the pending one: an answer to a finding already
// answered, replaced or cleared elsewhere changes nothing, returns false and
// goes back to the portrait. Main thread only.
class VoiceLabMirrorModel final : public QObject {
    Q_OBJECT

public:
    enum class Result { thread, left, admire, reach };

    VoiceLabMirrorModel(WorkspaceStore &workspace, VoiceDecisions::MirrorFinding finding,
                        std::function<void()> onPortrait, std::function<void()> onBringPages,
                        QObject *parent = nullptr);

    static QString unplaceableNote();
    static QString replyHeading(Result result);

    const VoiceDecisions::MirrorFinding &finding() const { return m_finding; }
    // The finding on view is still the one the store holds as pending.
    bool isPending() const;

    const std::optional<Result> &result() const { return m_result; }
    // The sentence placed as the reach, for `reach`.
    const QString &placedSentence() const { return m_placed; }
    bool isUnplaceable() const { return m_unplaceable; }
    // Spaces and tabs trimmed; a line break counts as text.
    static bool canPlace(const QString &sentence);

    bool followGap();
    bool leaveGap();
    bool notMe();
    bool rejectDraft();
    // Only with a write mark on the finding's axis (and register) to move the
    // reach to; without one the answer would do nothing.
    bool canAdmireNotWrite() const;
    static QString admireUnavailableHelp();
    bool admireNotWrite();
    bool placeSentence(const QString &sentence);
    // "Back to the portrait" of a disconfirmed finding.
    bool clearFinding();
    // "Back to the portrait" under a reply: no store call.
    void backToPortrait();

signals:
    void changed();

private:
    // False, and back to the portrait, when the finding is no longer pending.
    bool stillPending();
    void answered(Result result);

    WorkspaceStore &m_workspace;
    VoiceDecisions::MirrorFinding m_finding;
    std::function<void()> m_onPortrait;
    std::function<void()> m_onBringPages;
    std::optional<Result> m_result;
    QString m_placed;
    bool m_unplaceable = false;
};

} // namespace scrivet
