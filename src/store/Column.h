#pragma once

#include "core/ReferenceDate.h"
#include "core/Uuid.h"
#include "store/Statement.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <optional>

namespace scrivet::store {

enum class SqlType { text, integer, real, blob };

// How one C++ field type is kept in a column: its SQL type, how a value is
// bound and read, its QVariant form for in-memory filtering, and its SQL
// literal for a schema default. Dates are REAL seconds since 2001-01-01 UTC,
// UUIDs upper-case canonical text, booleans 0 or 1.
template <typename V>
struct Column;

template <>
struct Column<QString> {
    static constexpr SqlType type = SqlType::text;
    static void bind(Statement &s, int i, const QString &v) { s.bindText(i, v); }
    static QString read(const Statement &s, int c) { return s.text(c); }
    static QVariant variant(const QString &v) { return v; }
    static QString literal(const QString &v) { return u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\''; }
};

template <>
struct Column<qint64> {
    static constexpr SqlType type = SqlType::integer;
    static void bind(Statement &s, int i, qint64 v) { s.bindInt64(i, v); }
    static qint64 read(const Statement &s, int c) { return s.int64(c); }
    static QVariant variant(qint64 v) { return QVariant::fromValue(v); }
    static QString literal(qint64 v) { return QString::number(v); }
};

template <>
struct Column<bool> {
    static constexpr SqlType type = SqlType::integer;
    static void bind(Statement &s, int i, bool v) { s.bindInt64(i, v ? 1 : 0); }
    static bool read(const Statement &s, int c) { return s.int64(c) != 0; }
    static QVariant variant(bool v) { return v; }
    static QString literal(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
};

template <>
struct Column<double> {
    static constexpr SqlType type = SqlType::real;
    static void bind(Statement &s, int i, double v) { s.bindDouble(i, v); }
    static double read(const Statement &s, int c) { return s.real(c); }
    static QVariant variant(double v) { return v; }
    static QString literal(double v) { return QString::number(v, 'g', 17); }
};

template <>
struct Column<QDateTime> {
    static constexpr SqlType type = SqlType::real;
    static void bind(Statement &s, int i, const QDateTime &v)
    {
        if (v.isValid())
            s.bindDouble(i, ReferenceDate::secondsSinceEpoch(v));
        else
            s.bindNull(i);
    }
    static QDateTime read(const Statement &s, int c) { return ReferenceDate::fromSecondsSinceEpoch(s.real(c)); }
    static QVariant variant(const QDateTime &v) { return v.isValid() ? QVariant(v) : QVariant(); }
    static QString literal(const QDateTime &v) { return QString::number(ReferenceDate::secondsSinceEpoch(v), 'g', 17); }
};

template <>
struct Column<QUuid> {
    static constexpr SqlType type = SqlType::text;
    static void bind(Statement &s, int i, const QUuid &v) { s.bindText(i, uuidText(v)); }
    static QUuid read(const Statement &s, int c) { return uuidFromText(s.text(c)).value_or(QUuid()); }
    static QVariant variant(const QUuid &v) { return v; }
    static QString literal(const QUuid &v) { return u'\'' + uuidText(v) + u'\''; }
};

template <>
struct Column<QByteArray> {
    static constexpr SqlType type = SqlType::blob;
    static void bind(Statement &s, int i, const QByteArray &v) { s.bindBlob(i, v); }
    static QByteArray read(const Statement &s, int c) { return s.blob(c); }
    static QVariant variant(const QByteArray &v) { return v; }
    static QString literal(const QByteArray &v)
    {
        return QStringLiteral("X'") + QString::fromLatin1(v.toHex()) + u'\'';
    }
};

// Optional values are nullable columns: absent is NULL.
template <typename V>
struct Column<std::optional<V>> {
    static constexpr SqlType type = Column<V>::type;
    static void bind(Statement &s, int i, const std::optional<V> &v)
    {
        if (v)
            Column<V>::bind(s, i, *v);
        else
            s.bindNull(i);
    }
    static std::optional<V> read(const Statement &s, int c) { return Column<V>::read(s, c); }
    static QVariant variant(const std::optional<V> &v) { return v ? Column<V>::variant(*v) : QVariant(); }
    static QString literal(const std::optional<V> &v) { return v ? Column<V>::literal(*v) : QStringLiteral("NULL"); }
};

template <typename V>
inline constexpr bool isOptionalColumn = false;
template <typename V>
inline constexpr bool isOptionalColumn<std::optional<V>> = true;

// A value given as a QVariant in the form a column of that type stores:
// QString for text (UUIDs as their text), qint64 for integers (booleans as 0
// or 1), double for reals (dates as seconds since 2001), QByteArray for blobs.
// An invalid or null value stays invalid.
QVariant storedForm(SqlType type, const QVariant &value);
void bindStoredForm(Statement &statement, int index, SqlType type, const QVariant &value);
// Orders two stored forms of one type; an absent value sorts first.
int compareStoredForms(SqlType type, const QVariant &a, const QVariant &b);

} // namespace scrivet::store
