#pragma once

#include <QAbstractButton>
#include <functional>

namespace scrivet {

// A small switch labelled "Scaffolding", for the room headers. It draws
// `isOn` and, when clicked, runs its owner's action; it never flips itself.
// The owner words the tool tip, since each room's action differs.
class ScaffoldingToggle final : public QAbstractButton {
    Q_OBJECT

public:
    ScaffoldingToggle(bool isOn, std::function<void()> onToggle, const QString &toolTip, QWidget *parent = nullptr);

    bool isOn() const { return m_isOn; }
    void setOn(bool on);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isOn;
    std::function<void()> m_onToggle;
};

} // namespace scrivet
