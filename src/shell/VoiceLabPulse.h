#pragma once

#include <QWidget>

class QVariantAnimation;

namespace scrivet {

// The breathing slate dot that invites the writer to set up the Voice Lab:
// a halo and a core that swell and fade together, forever, while shown;
// still (halo 0.1, core 0.75) under reduce motion.
class VoiceLabPulse final : public QWidget {
    Q_OBJECT

public:
    explicit VoiceLabPulse(QWidget *parent = nullptr);

    bool isBreathing() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // How many looks one breath in or out passes through.
    static constexpr int breathSteps = 16;

    int m_step = 0;
    QVariantAnimation *m_breath;
};

} // namespace scrivet
