#pragma once

#include <QWidget>

namespace scrivet {

class GenericFeedbackNudgeModel;

// The card the critique screen shows once after a generic reading: the
// mentor owns up to it and offers to set up the writer's voice. Either
// button answers it for good.
class GenericFeedbackNudge final : public QWidget {
    Q_OBJECT

public:
    explicit GenericFeedbackNudge(GenericFeedbackNudgeModel &model, QWidget *parent = nullptr);

signals:
    // Either button was pressed: the host takes the card away.
    void answered();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
