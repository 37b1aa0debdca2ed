#pragma once

#include "voice/engine/PortraitBuilder.h"
#include "voicelab/core/NextStep.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace scrivet {

// One axis of the entry's portrait preview: a dashed line with the write
// dot and the reach ring where they are known. The line stops `overhang`
// short of each side of the widget, so a mark at either end shows whole
// rather than cut in half by the widget's edge.
class VoiceAxisPreviewLine final : public QWidget {
    Q_OBJECT

public:
    static constexpr int overhang = 5;

    VoiceAxisPreviewLine(std::optional<double> write, std::optional<double> reach, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<double> m_write;
    std::optional<double> m_reach;
};

// The Voice Lab's front page: what it is for, the three doors (the sitting,
// pages already written, admired passages), and in the margin the next step
// and a preview of the portrait on five axes. In onboarding it adds the two
// ways out, kept in view under the main column. It decides nothing: every
// press is a callback.
class VoiceLabEntryView final : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        PortraitBuilder::Portrait portrait;
        bool sittingStarted = false;
        std::optional<VoiceLabPresentation::NextStep> nextStep;
        std::vector<VoiceAxis> previewAxes;
    };
    struct Callbacks {
        std::function<void()> onSit;
        std::function<void()> onBringPages;
        std::function<void()> onAdmire;
        std::function<void()> onOpenPortrait;
        // Onboarding only.
        std::function<void()> onSkip;
        std::function<void()> onDismiss;
        std::function<void(VoiceLabPresentation::NextStep::Action)> onNextStep;
    };

    VoiceLabEntryView(const Inputs &inputs, Callbacks callbacks, QWidget *parent = nullptr);
};

} // namespace scrivet
