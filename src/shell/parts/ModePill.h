#pragma once

#include "workspace/MentorPresenceMode.h"

#include <QWidget>

namespace scrivet {

// A small capsule naming the mentor's presence mode with its coloured dot,
// for the rooms' headers.
class ModePill final : public QWidget {
    Q_OBJECT

public:
    explicit ModePill(MentorPresenceMode mode, QWidget *parent = nullptr);

    void setMode(MentorPresenceMode mode);
    MentorPresenceMode mode() const { return m_mode; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MentorPresenceMode m_mode;
};

} // namespace scrivet
