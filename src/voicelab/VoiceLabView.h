#pragma once

#include "shell/core/ScreenContext.h"
#include "shell/parts/ScreenWidget.h"

#include <QPointer>
#include <memory>

namespace scrivet {

class VoiceLabRouterModel;

// The Voice Lab's one way in: shows the screen the router model chooses and
// wires each screen's callbacks back to it. A new screen replaces the old one
// at once; the old one is deleted later, so a screen may navigate from inside
// its own click handler.
class VoiceLabView final : public ScreenWidget {
    Q_OBJECT

public:
    VoiceLabView(const ScreenContext &context, bool isOnboarding, QWidget *parent = nullptr);
    ~VoiceLabView() override;

    VoiceLabRouterModel &model() const { return *m_model; }
    // The screen on view.
    QWidget *screenWidget() const { return m_screen; }

    void appeared() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QWidget *makeScreen();
    QWidget *placeholder(const QString &eyebrow, const QString &heading, const QString &body);

    ScreenContext m_context;
    std::unique_ptr<VoiceLabRouterModel> m_model;
    QPointer<QWidget> m_screen;
};

} // namespace scrivet
