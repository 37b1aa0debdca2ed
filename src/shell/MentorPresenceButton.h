#pragma once

#include "workspace/MentorPresenceMode.h"

#include <QAbstractButton>

class QVariantAnimation;

namespace scrivet {

// The rail's foot: the mentor's monogram "S" on an accent disc, with a dot in
// the colour of the presence mode (listening, thinking, quiet) at its lower
// right. Pressing it opens the mentor status card.
class MentorPresenceButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MentorPresenceButton(QWidget *parent = nullptr);

    void setMode(MentorPresenceMode mode);
    MentorPresenceMode mode() const { return m_mode; }

    QSize sizeHint() const override { return {34, 34}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MentorPresenceMode m_mode = MentorPresenceMode::quiet;
    QColor m_dot;
    QVariantAnimation *m_dotAnimation;
};

} // namespace scrivet
