#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace scrivet {

class WorkspaceStore;

// The correction sheet without widgets: which reading of an axis is wrong.
// Each sheet starts afresh; it changes the evidence only through the store
// and closes through `onDone`. Main thread only.
class VoiceLabCorrectionModel final : public QObject {
    Q_OBJECT

public:
    VoiceLabCorrectionModel(WorkspaceStore &workspace, VoiceAxis axis, std::optional<Mode> mode,
                            std::function<void()> onBringPages, std::function<void()> onDone,
                            QObject *parent = nullptr);

    // The gist of the sitting's pair on the axis; empty without one.
    static QString claim(VoiceAxis axis);
    static QString unplaceableNote();

    VoiceAxis axis() const { return m_axis; }
    std::optional<Mode> mode() const { return m_mode; }
    bool composing() const { return m_composing; }
    const QString &sentence() const { return m_sentence; }
    bool unplaceable() const { return m_unplaceable; }

    // "I admire it, but I wouldn't write it" needs a write mark to move the
    // reach to; without one it would close having done nothing.
    bool canAdmire() const;
    // "Not heard yet" while it cannot be chosen; empty otherwise.
    QString admireHelp() const;
    // Spaces and tabs alone do not make a sentence.
    bool canUseSentence() const;
    QString composingBody() const;

    void bringPages();
    bool admire();
    void compose();
    void back();
    void setSentence(const QString &sentence);
    // True when the store placed it (and the sheet is done).
    bool useSentence();
    void cancel();

signals:
    void changed();

private:
    WorkspaceStore &m_workspace;
    VoiceAxis m_axis;
    std::optional<Mode> m_mode;
    std::function<void()> m_onBringPages;
    std::function<void()> m_onDone;
    bool m_composing = false;
    QString m_sentence;
    bool m_unplaceable = false;
};

} // namespace scrivet
