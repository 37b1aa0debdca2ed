/*
 * Gives a test one open store with one piece in it and adds records on demand. The constructor
 * opens the store and inserts the piece; add, draft and reading then insert through the same
 * context, which the fixture owns. Times are minutes within one fixed hour, so a test can insert
 * records in one order and date them in another.
 */
#pragma once

// A real store in a temporary folder and small builders for the records of
// one piece, with the time of each record set by hand.

#include "app/ScrivetStore.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace scrivet::test {

class PieceFixture {
public:
    PieceFixture()
    {
        auto result = ScrivetStore::open(storeFile(), m_dir.filePath(QStringLiteral("backups")),
                                         FileManager(m_dir.path()), m_clock);
        if (auto *opened = std::get_if<std::unique_ptr<store::Context>>(&result))
            m_context = std::move(*opened);
        project = m_context->insert(std::make_unique<Project>(QStringLiteral("Piece"), QString(), std::nullopt,
                                                              std::nullopt, Phase::composition, m_clock));
    }

    bool isOpen() const { return m_context != nullptr; }
    store::Context &context() { return *m_context; }
    QString folder() const { return m_dir.path(); }
    QString storeFile() const { return m_dir.filePath(QStringLiteral("store/scrivet.store")); }

    // The minute must lie in 0 to 59: at(5) is 09:05 UTC, while at(60) would hold an invalid time.
    static QDateTime at(int minute) { return QDateTime(QDate(2026, 3, 4), QTime(9, minute), QTimeZone::utc()); }

    // A record of the piece made by `make` with the clock at `minute`.
    template <typename T, typename Make>
    T *add(int minute, Make make)
    {
        // Set before make runs, because make stamps the record from this clock. The time may go
        // back from one call to the next.
        m_clock.set(at(minute));
        T *record = m_context->insert(make(m_clock));
        record->project.set(project);
        return record;
    }

    Draft *draft(int minute, bool trashed = false)
    {
        auto *d = add<Draft>(minute, [](const Clock &clock) {
            return std::make_unique<Draft>(DraftKind::fullDraft, QStringLiteral("Body"), 1, clock);
        });
        if (trashed)
            d->deletedAt.set(at(59));
        return d;
    }

    CritiqueResult *reading(Draft *draft)
    {
        // Dated at(0) whatever the clock says, and tied to the piece through its draft alone.
        auto *r = m_context->insert(
            std::make_unique<CritiqueResult>(QUuid::createUuid(), CritiqueResult::Reading{}, at(0), QString()));
        r->draft.set(draft);
        return r;
    }

    // Not yet in the store: the caller inserts the finding and links it to a reading or a piece.
    static std::unique_ptr<CritiqueFinding> finding(qint64 number, int minute)
    {
        CritiqueFinding::Observation observation;
        observation.number = number;
        return std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, at(minute));
    }

    Project *project = nullptr;

private:
    QTemporaryDir m_dir;
    ManualClock m_clock{at(0)};
    // Declared last so that it is destroyed first, while the clock and the folder still exist.
    std::unique_ptr<store::Context> m_context;
};

} // namespace scrivet::test
