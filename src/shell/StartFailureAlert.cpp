#include "shell/StartFailureAlert.h"

#include "design/ScrivetStyle.h"

#include <QGuiApplication>
#include <QScreen>

namespace scrivet {

std::unique_ptr<AlertSheet> startFailureAlert(const QString &sentence)
{
    ScrivetStyle::install();
    auto alert = std::make_unique<AlertSheet>(QStringLiteral("Scrivet can't start"), sentence, nullptr);
    alert->setObjectName(QStringLiteral("startFailure"));
    alert->addButton(QStringLiteral("Quit"), AlertSheet::Role::defaultAction)->setObjectName(QStringLiteral("quit"));
    alert->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        alert->move(screen->availableGeometry().center() - alert->rect().center());
    return alert;
}

} // namespace scrivet
