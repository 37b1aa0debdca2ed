#pragma once

#include "voicelab/VoiceSittingWritingStep.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QVBoxLayout;

namespace scrivet {

class VoiceLabText;
class VoiceSittingParagraphsModel;
class WorkspaceStore;

// The paragraphs step: the seven plain paragraphs as chips, the one chosen
// as written beside the writer's version, the keep and move-on actions, and
// a margin with what the reading of a kept version said.
class VoiceSittingParagraphsStep final : public VoiceSittingWritingStep {
    Q_OBJECT

public:
    VoiceSittingParagraphsStep(WorkspaceStore &workspace, std::function<void()> onDone, QWidget *parent = nullptr);
    ~VoiceSittingParagraphsStep() override;

    VoiceSittingParagraphsModel &model() const { return *m_model; }

private:
    void refresh();
    void refreshMargin();

    std::unique_ptr<VoiceSittingParagraphsModel> m_model;
    QWidget *m_chips = nullptr;
    VoiceLabText *m_asWritten = nullptr;
    QAbstractButton *m_pass = nullptr;
    QAbstractButton *m_try = nullptr;
};

} // namespace scrivet
