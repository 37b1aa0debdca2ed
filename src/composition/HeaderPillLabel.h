#pragma once

#include "composition/core/HeaderPillText.h"

#include <QAbstractButton>
#include <optional>

namespace scrivet {

// The face of the header's pills: segments joined by " · " (warnings in
// brown while closed), a chevron, on a capsule that turns green while the
// pill's popover shows. A plain button: the pill that owns it acts on clicks.
class HeaderPillLabel final : public QAbstractButton {
    Q_OBJECT

public:
    explicit HeaderPillLabel(QWidget *parent = nullptr);

    void setSegments(const QList<HeaderPillSegment> &segments);
    const QList<HeaderPillSegment> &segments() const { return m_segments; }
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    void setOpenTitle(const std::optional<QString> &title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    // The runs of text drawn, with their colours (invalid: the foreground).
    QList<std::pair<QString, QColor>> runs() const;

    QList<HeaderPillSegment> m_segments;
    bool m_open = false;
    std::optional<QString> m_openTitle;
};

} // namespace scrivet
