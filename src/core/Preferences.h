/*
 * Key-value preferences behind an abstract interface, with one persistent store and one in memory.
 * The stores supply raw reads, writes and removals, and the base class builds the presence test
 * and typed reads on value() alone. The two therefore answer alike as long as both report a
 * missing key as an invalid QVariant.
 */
#pragma once

#include <QHash>
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

namespace scrivet {

// Per-user preferences under the key strings the application has always used.
class Preferences {
public:
    virtual ~Preferences() = default;
    // Must return an invalid QVariant for a missing key; contains() and the fallbacks depend on
    // it.
    virtual QVariant value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QVariant &value) = 0;
    virtual void remove(const QString &key) = 0;

    bool contains(const QString &key) const { return value(key).isValid(); }
    QString stringValue(const QString &key, const QString &fallback = {}) const;
    bool boolValue(const QString &key, bool fallback) const;
    qint64 integerValue(const QString &key, qint64 fallback) const;
};

// Backed by QSettings (the user's configuration folder).
class SettingsPreferences final : public Preferences {
public:
    SettingsPreferences();
    explicit SettingsPreferences(const QString &fileName);
    QVariant value(const QString &key) const override;
    void setValue(const QString &key, const QVariant &value) override;
    void remove(const QString &key) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

// Held in memory, for tests.
class MemoryPreferences final : public Preferences {
public:
    QVariant value(const QString &key) const override { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) override { m_values.insert(key, value); }
    // Drops this exact key, whereas QSettings also removes the keys nested below it.
    void remove(const QString &key) override { m_values.remove(key); }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace scrivet
