#pragma once

#include "model/voice/VoiceDecisions.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QTextEdit;
class QVBoxLayout;

namespace scrivet {

class VoiceLabMirrorModel;
class VoiceLabText;
class WorkspaceStore;

// The mirror of a read draft: the sentence the writer chose in the sitting
// beside the one the draft wrote, and the writer's answer. A confirmed
// finding offers the answers; a disconfirmed one only explains that the
// hunch was dropped. The finding on view never changes; only the answer
// area below the divider does.
class VoiceLabMirrorView final : public QWidget {
    Q_OBJECT

public:
    VoiceLabMirrorView(WorkspaceStore &workspace, VoiceDecisions::MirrorFinding finding,
                       std::function<void()> onPortrait, std::function<void()> onBringPages, QWidget *parent = nullptr);
    ~VoiceLabMirrorView() override;

    VoiceLabMirrorModel &model() const { return *m_model; }

private:
    void buildConfirmed(QVBoxLayout *main);
    void buildDisconfirmed(QVBoxLayout *main);
    void buildMargin(QVBoxLayout *margin);
    void refresh();

    std::unique_ptr<VoiceLabMirrorModel> m_model;
    QAbstractButton *m_othersLink = nullptr;
    QWidget *m_othersList = nullptr;
    QWidget *m_choiceArea = nullptr;
    QAbstractButton *m_notMeCard = nullptr;
    QWidget *m_answers = nullptr;
    QWidget *m_neither = nullptr;
    QTextEdit *m_sentenceField = nullptr;
    QWidget *m_unplaceable = nullptr;
    QAbstractButton *m_place = nullptr;
    QVBoxLayout *m_mainLayout = nullptr;
    QWidget *m_reply = nullptr;
};

} // namespace scrivet
