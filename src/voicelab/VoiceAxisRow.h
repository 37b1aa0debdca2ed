#pragma once

#include "model/project/Mode.h"
#include "voice/engine/PortraitBuilder.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace scrivet {

// One axis of the portrait: the two pole words and the track between them
// with the write mark (or one dot per kind of writing), the reach ring, the
// spreads and the connector the gap's verdict styles. It shows only what it
// is given; hovering a mark shows its help, and the row reads itself aloud
// as one sentence.
class VoiceAxisRow final : public QWidget {
    Q_OBJECT

public:
    struct Inputs {
        VoiceAxis axis = VoiceAxis::plainOrnate;
        std::optional<PortraitBuilder::Mark> write;
        std::optional<PortraitBuilder::Mark> reach;
        std::optional<VoiceVerdict> verdict;
        std::vector<std::pair<Mode, PortraitBuilder::Mark>> kinds;
        std::function<std::optional<QString>(std::optional<Mode>)> writeHelp;
        std::optional<QString> reachHelp;
        // Where the line and the marks are centred, from the track's top.
        double y = 12;
    };

    explicit VoiceAxisRow(Inputs inputs, QWidget *parent = nullptr);

    // The track's width, for tests.
    double trackWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF trackRect() const;
    std::optional<QString> helpAt(const QPointF &point) const;

    Inputs m_inputs;
};

} // namespace scrivet
