/*
 * Typed reads built on the virtual value(), so every store shares one set of fallback rules, plus
 * the QSettings-backed store that passes each call on.
 */
#include "core/Preferences.h"

namespace scrivet {

QString Preferences::stringValue(const QString &key, const QString &fallback) const
{
    const QVariant v = value(key);
    return v.isValid() ? v.toString() : fallback;
}

bool Preferences::boolValue(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    // An absent key is the sole road to the fallback here: stored text such as "yes" or "TRUE"
    // reads false, whatever the fallback.
    if (!v.isValid())
        return fallback;
    // QSettings hands back "true"/"false" text from its INI files.
    if (v.typeId() == QMetaType::QString)
        return v.toString() == u"true" || v.toString() == u"1";
    return v.toBool();
}

qint64 Preferences::integerValue(const QString &key, qint64 fallback) const
{
    const QVariant v = value(key);
    bool ok = false;
    // Fails for an absent key and for text that is no number, so "12" gives 12 while "12a" gives
    // the fallback.
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : fallback;
}

SettingsPreferences::SettingsPreferences() : m_settings(std::make_unique<QSettings>())
{
}

SettingsPreferences::SettingsPreferences(const QString &fileName)
    : m_settings(std::make_unique<QSettings>(fileName, QSettings::IniFormat))
{
}

QVariant SettingsPreferences::value(const QString &key) const
{
    return m_settings->value(key);
}

void SettingsPreferences::setValue(const QString &key, const QVariant &value)
{
    m_settings->setValue(key, value);
}

void SettingsPreferences::remove(const QString &key)
{
    m_settings->remove(key);
}

} // namespace scrivet
