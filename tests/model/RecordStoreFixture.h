#pragma once

// A real store file in a temporary folder for the record tests, reopened at
// will so values are read back from disk rather than from memory.

#include "PlainSql.h"
#include "core/Clock.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>

namespace scrivet::test {

class RecordStore {
public:
    RecordStore() { reopen(); }

    store::Context &context() { return *m_context; }
    ManualClock &clock() { return m_clock; }
    QString path() const { return m_dir.filePath(QStringLiteral("records.store")); }

    // Saves and opens the file again with a fresh context.
    void reopen()
    {
        if (m_context)
            QVERIFY(m_context->save());
        m_context.reset();
        store::StoreError error;
        m_context = store::Context::open(path(), &error);
        if (!m_context)
            qWarning() << error.detail();
        QVERIFY(m_context);
    }

    Project *newProject(const QString &title = QStringLiteral("Piece"))
    {
        return m_context->insert(
            std::make_unique<Project>(title, QString(), std::nullopt, std::nullopt, Phase::composition, m_clock));
    }

    template <typename T>
    T *reload(QUuid id) // by value: the old context and its records go first
    {
        reopen();
        return m_context->object<T>(id);
    }

    // Counts rows straight from the file.
    qint64 rows(const QString &table) const { return PlainSql(path()).rows(table); }

    // Runs SQL on a plain connection, as an older build of the program would.
    bool exec(const QString &sql) const { return PlainSql(path()).exec(sql); }

private:
    QTemporaryDir m_dir;
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    std::unique_ptr<store::Context> m_context;
};

} // namespace scrivet::test
