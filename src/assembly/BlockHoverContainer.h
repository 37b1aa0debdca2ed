#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace scrivet {

// Wraps one block of the scaffold: while the pointer is over it, a small
// round delete button shows at its top-right corner, overhanging the edge by
// 6 points; a click runs `onDelete` at once, with no confirmation. The
// button fades in and out over 0.12 seconds. It is the pointer's alone: the
// keyboard never lands on it.
class BlockHoverContainer final : public QWidget {
    Q_OBJECT

public:
    BlockHoverContainer(QWidget *content, std::function<void()> onDelete, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    QAbstractButton *deleteButton() const { return m_delete; }
    bool isHovering() const { return m_hovering; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setHovering(bool hovering);

    QWidget *m_content;
    QAbstractButton *m_delete;
    QGraphicsOpacityEffect *m_fade;
    QVariantAnimation *m_animation;
    bool m_hovering = false;
};

} // namespace scrivet
