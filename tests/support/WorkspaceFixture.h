#pragma once

// A workspace over a real store file in a temporary folder, with a manual
// clock for dates and a manual clock for waits, reopened at will so values
// are read back from disk.

#include "app/PieceSideFiles.h"
#include "app/ScrivetStore.h"
#include "core/Preferences.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"
#include "voice/engine/VoiceCeiling.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <memory>
#include <sqlite3.h>

namespace scrivet::test {

// A plain SQLite connection to the store file, as an older build of the
// program or another process would have.
class PlainConnection {
public:
    explicit PlainConnection(const QString &path) { sqlite3_open(path.toUtf8().constData(), &m_db); }
    ~PlainConnection() { sqlite3_close(m_db); }
    PlainConnection(const PlainConnection &) = delete;
    PlainConnection &operator=(const PlainConnection &) = delete;

    bool exec(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3 *m_db = nullptr;
};

// Runs the events posted so far, and those they post in turn.
inline void drainEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

class WorkspaceFixture {
public:
    WorkspaceFixture()
    {
        // Made once through the start-up path, so the file has the real schema.
        auto result =
            ScrivetStore::open(path(), m_dir.filePath(QStringLiteral("backups")), FileManager(m_dir.path()), m_clock);
        QVERIFY(std::holds_alternative<std::unique_ptr<store::Context>>(result));
        std::get<std::unique_ptr<store::Context>>(result).reset();
        open();
        // The program reads the word list in the background once its window
        // is first painted, well before the writer's first measurement; tests
        // measure at once, so they wait for it here.
        VoiceCeiling::sharedScorerRead().waitForFinished();
    }

    ~WorkspaceFixture()
    {
        m_context->save();
        close();
    }

    QString path() const { return m_dir.filePath(QStringLiteral("store/scrivet.store")); }
    store::Context &context() { return *m_context; }
    WorkspaceStore &workspace() { return *m_workspace; }
    MentorContextStore &mentor() { return *m_mentor; }
    PhaseCoordinator &coordinator() { return *m_coordinator; }
    ManualClock &clock() { return m_clock; }
    ManualContinuousClock &waits() { return m_waits; }
    MemoryPreferences &preferences() { return m_preferences; }
    const TranscriptStore &transcripts() const { return m_transcripts; }

    static QDateTime at(int day, int minute = 0)
    {
        return QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).addDays(day - 1).addSecs(minute * 60);
    }

    // Saves, then opens the file again with a new context and workspace. A
    // save that cannot succeed is not retried here.
    void reopen()
    {
        m_context->save();
        close();
        open();
    }

    // Reopens, and gives the record read again from the file.
    template <typename T>
    T *reopened(const T *record)
    {
        const QUuid id = record->id();
        reopen();
        return m_context->object<T>(id);
    }

    Project *project(const QString &title, int day = 1, Phase phase = Phase::discovery)
    {
        m_clock.set(at(day));
        return m_context->insert(
            std::make_unique<Project>(title, QString(), std::nullopt, std::nullopt, phase, m_clock));
    }

    Prompt *prompt(Project *project, const QString &text, qint64 orderIndex = 0, Phase phase = Phase::discovery)
    {
        return m_context->insert(std::make_unique<Prompt>(text, std::nullopt, orderIndex, phase, project, m_clock));
    }

    Draft *draft(Project *project, std::optional<QUuid> promptID, qint64 version, int minute,
                 std::optional<qint64> parentVersion = std::nullopt)
    {
        m_clock.set(at(1, minute));
        auto *d =
            m_context->insert(std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("Body"), version, m_clock));
        d->project.set(project);
        d->promptID.set(promptID);
        d->parentVersion.set(parentVersion);
        return d;
    }

    Paragraph *paragraph(Project *project, const QString &content = QStringLiteral("Words."))
    {
        auto *p = m_context->insert(std::make_unique<Paragraph>(content, 0, m_clock));
        p->project.set(project);
        return p;
    }

private:
    void open()
    {
        store::StoreError error;
        // No busy wait, so a lock held by another connection fails a save at once.
        m_context = store::Context::open(path(), &error, store::OpenOptions{0});
        QVERIFY2(m_context, qPrintable(error.detail()));
        m_coordinator = std::make_unique<PhaseCoordinator>();
        m_mentor = std::make_unique<MentorContextStore>(*m_context, MentorContextStore::defaultWindowSize, m_clock);
        m_workspace = std::make_unique<WorkspaceStore>(
            *m_context, *m_mentor, *m_coordinator, nullptr,
            WorkspaceStore::Environment{m_clock, m_waits, m_preferences, &m_sideFiles});
    }

    void close()
    {
        m_workspace.reset();
        m_mentor.reset();
        m_coordinator.reset();
        m_context.reset();
    }

    QTemporaryDir m_dir;
    ManualClock m_clock{at(1)};
    ManualContinuousClock m_waits;
    MemoryPreferences m_preferences;
    TranscriptStore m_transcripts{m_dir.filePath(QStringLiteral("transcripts"))};
    PieceSideFiles m_sideFiles{m_transcripts, CritiqueResultStore(m_dir.filePath(QStringLiteral("critiques"))),
                               ImportedOriginalStore(m_dir.filePath(QStringLiteral("imports")))};
    std::unique_ptr<store::Context> m_context;
    std::unique_ptr<PhaseCoordinator> m_coordinator;
    std::unique_ptr<MentorContextStore> m_mentor;
    std::unique_ptr<WorkspaceStore> m_workspace;
};

} // namespace scrivet::test
