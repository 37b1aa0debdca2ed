#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace scrivet {

// The breathing slate dot that invites the writer to set up the Voice Lab:
// a halo and a core that swell and fade together, forever, while shown;
// still (halo 0.1, core 0.75) under reduce motion.
//
// The dot is opaque: it paints a picture of what lies beneath it (its
// parent and the siblings under it, taken again after one of them repaints
// there) and itself over it, so a new look repaints the dot alone.
class VoiceLabPulse final : public QWidget {
    Q_OBJECT

public:
    // One breath in and out, eased in and out each way.
    static constexpr int breathMs = 2800;
    // How many looks one breath in or out passes through.
    static constexpr int breathSteps = 16;

    explicit VoiceLabPulse(QWidget *parent = nullptr);

    bool isBreathing() const;

    // The look, 0 to breathSteps, at a moment of the breath.
    static int lookAt(int msIntoBreath);
    // How long the look at that moment lasts from it.
    static int msUntilNextLook(int msIntoBreath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void breathe();
    void watchBeneath();
    void takeBeneath();
    void takeBeneathSoon();

    int m_step = 0;
    // The dot wakes only when its look moves on, not at every frame: an app
    // left open with the dot on screen stays nearly idle.
    QTimer m_nextLook;
    QElapsedTimer m_sinceStart;
    // What lies beneath the dot, as the widgets there last painted it.
    QPixmap m_beneath;
    bool m_takingBeneath = false;
    bool m_takeBeneathQueued = false;
    QList<QPointer<QWidget>> m_watched;
};

} // namespace scrivet
