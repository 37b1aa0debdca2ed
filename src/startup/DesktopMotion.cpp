#include "startup/DesktopMotion.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace scrivet::DesktopMotion {

bool asksForLessMotion()
{
    const QString kdeGlobals = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                   .filePath(QStringLiteral("kdeglobals"));
    if (const auto kde = fromKdeGlobals(kdeGlobals))
        return *kde;
    // A portal that hangs costs the start no more than this.
    return fromPortal(300).value_or(false);
}

std::optional<bool> fromKdeGlobals(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant factor = settings.value(QStringLiteral("KDE/AnimationDurationFactor"));
    bool ok = false;
    const double value = factor.toString().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value <= 0;
}

std::optional<bool> fromPortal(int timeoutMs)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked only of a portal already running: a call to one the bus would
    // have to start first could hold the start-up for the whole wait.
    const QString portal = QStringLiteral("org.freedesktop.portal.Desktop");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portal))
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portal, QStringLiteral("/org/freedesktop/portal/desktop"),
                                       QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // The portal wraps the value in one or two variants.
    QVariant value = reply.arguments().constFirst();
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    if (value.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return !value.toBool();
}

} // namespace scrivet::DesktopMotion
