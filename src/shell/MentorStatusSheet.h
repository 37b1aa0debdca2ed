#pragma once

#include "workspace/MentorStatusDigest.h"

#include <QWidget>

namespace scrivet {

// The mentor status card: the presence mode and room, the durable facts the
// mentor holds for the active piece (four at most, then "+ N more"), its
// focus and the last thing it said; or "Nothing carried yet — this is a
// fresh room." when it carries nothing. 264 pt wide, on the card colour.
class MentorStatusSheet final : public QWidget {
    Q_OBJECT

public:
    explicit MentorStatusSheet(QWidget *parent = nullptr);

    void setDigest(const MentorStatusDigest &digest);
    const MentorStatusDigest &digest() const { return m_digest; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    MentorStatusDigest m_digest;
    bool m_built = false;
};

} // namespace scrivet
