#pragma once

#include "voicelab/models/VoiceLabScreen.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QVBoxLayout;

namespace scrivet {

class VoiceSittingModel;
class VoiceSittingStepButton;
class WorkspaceStore;

// The sitting's shell: the progress row across the top (the four listed
// steps, the portrait link and the way out) and the current step below it.
// A step that ends replaces itself from inside its own click; the old step
// is deleted later.
class VoiceSittingView final : public QWidget {
    Q_OBJECT

public:
    VoiceSittingView(WorkspaceStore &workspace, VoiceSittingStep step, std::function<void()> onFinished,
                     std::function<void()> onLeave, QWidget *parent = nullptr);
    ~VoiceSittingView() override;

    VoiceSittingModel &model() const { return *m_model; }
    // The step's view on screen.
    QWidget *stepWidget() const { return m_step; }

private:
    void showStep();
    QWidget *makeStep();
    void focusStep();

    WorkspaceStore &m_workspace;
    std::unique_ptr<VoiceSittingModel> m_model;
    std::vector<std::pair<VoiceSittingStep, VoiceSittingStepButton *>> m_stepButtons;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_step;
};

} // namespace scrivet
