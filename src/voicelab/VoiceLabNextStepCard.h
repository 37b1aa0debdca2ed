#pragma once

#include "voicelab/core/NextStep.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// The Voice Lab's proposed next step: an eyebrow (with a spinner while the
// portrait is read), the headline, the detail and one button per action; the
// first as an arrow button, the others as links. Pressing one calls
// `perform` with its action. Compact for narrow places.
class VoiceLabNextStepCard final : public QWidget {
    Q_OBJECT

public:
    using Perform = std::function<void(VoiceLabPresentation::NextStep::Action)>;

    VoiceLabNextStepCard(const VoiceLabPresentation::NextStep &step, bool compact, bool showsEyebrow, Perform perform,
                         QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
