#pragma once

#include "model/voice/VoiceDecisions.h"

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

class WorkspaceStore;

// The admired passages: the passage and author being typed, the stored
// passages in the order they were added, and a removal awaiting
// confirmation. Main thread only.
class VoiceLabAdmireModel final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype minimumWords = 20;

    explicit VoiceLabAdmireModel(WorkspaceStore &workspace, QObject *parent = nullptr);

    std::vector<VoiceDecisions::AdmiredPassage> passages() const;

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const QString &author() const { return m_author; }
    void setAuthor(const QString &author);
    // Twenty words or more, as the voice detectors count them.
    bool canAdd() const;
    // Hands the passage and author to the workspace and empties both.
    void add();

    const std::optional<VoiceDecisions::AdmiredPassage> &pendingRemoval() const { return m_pendingRemoval; }
    void requestRemoval(const VoiceDecisions::AdmiredPassage &passage);
    void confirmRemoval();
    void cancelRemoval();

    // The author, or "Unattributed".
    static QString authorLabel(const VoiceDecisions::AdmiredPassage &passage);
    static QString removeAccessibleName(const VoiceDecisions::AdmiredPassage &passage);

signals:
    void passagesChanged();
    void changed();

private:
    WorkspaceStore &m_workspace;
    QString m_text;
    QString m_author;
    std::optional<VoiceDecisions::AdmiredPassage> m_pendingRemoval;
};

} // namespace scrivet
