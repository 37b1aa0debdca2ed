#pragma once

#include "voicelab/VoiceSittingWritingStep.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAbstractButton;
class QVBoxLayout;

namespace scrivet {

class VoiceLabText;
class VoiceSittingSentenceDots;
class VoiceSittingSmallPageModel;
class WorkspaceStore;

// Rules across the full width every `spacing` points down, none at the top
// edge; no fill. Hidden from assistive technology.
class VoiceSittingRuledLines final : public QWidget {
    Q_OBJECT

public:
    explicit VoiceSittingRuledLines(double spacing, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_spacing;
};

// The small page: a prompt, a page on ruled paper with its sentence dots,
// the ceiling note and the keep and pass actions; the margin shows the
// reading of the kept page.
class VoiceSittingSmallPageStep final : public VoiceSittingWritingStep {
    Q_OBJECT

public:
    VoiceSittingSmallPageStep(WorkspaceStore &workspace, std::function<void()> onDone, QWidget *parent = nullptr);
    ~VoiceSittingSmallPageStep() override;

    VoiceSittingSmallPageModel &model() const { return *m_model; }

private:
    void refresh();
    void refreshMargin();

    std::unique_ptr<VoiceSittingSmallPageModel> m_model;
    VoiceLabText *m_prompt = nullptr;
    VoiceSittingSentenceDots *m_dots = nullptr;
    VoiceLabText *m_ceiling = nullptr;
};

} // namespace scrivet
