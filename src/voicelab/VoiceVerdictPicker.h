#pragma once

#include "voice/engine/PortraitBuilder.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace scrivet {

// The verdict of a gap as three segments, Work, Try and Leave: the writer's
// own choice filled, the suggestion in force italic on grey. Pressing a
// segment calls `choose` with that verdict, or with nothing when it is the
// suggested one. It shows the new state when handed the rebuilt gap.
class VoiceVerdictPicker final : public QWidget {
    Q_OBJECT

public:
    using Choose = std::function<void(std::optional<VoiceVerdict>)>;

    VoiceVerdictPicker(const PortraitBuilder::Gap &gap, Choose choose, QWidget *parent = nullptr);

    void setGap(const PortraitBuilder::Gap &gap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PortraitBuilder::Gap m_gap;
};

} // namespace scrivet
