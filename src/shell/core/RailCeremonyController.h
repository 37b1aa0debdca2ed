#pragma once

#include "core/Preferences.h"
#include "core/RawEnum.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <optional>

namespace scrivet {

// Decides whether each of the rail's three ink cues plays at full length or
// quietly, from a few counters kept in the per-user preferences: the bloom on
// leaving the draft plays full until the writer has learned the way back
// (Ctrl+1 twice, or the feather three times), and again once per session
// after thirty days away; the Voice Lab settle plays full once per session;
// the return settle always plays full. One instance for the application.
// Main thread only.
class RailCeremonyController final : public QObject {
    Q_OBJECT

public:
    enum class CueKind {
        exitInkBloom,
        voiceLabPopulation,
        returnInkSettle,
    };

    static inline const QString cmd1UsesKey = QStringLiteral("rail.ceremony.cmd1UsesEver");
    static inline const QString featherReturnsKey = QStringLiteral("rail.ceremony.featherReturnsEver");
    static inline const QString lastReturnKey = QStringLiteral("rail.ceremony.lastReturnAt");
    static inline const QString sessionCountKey = QStringLiteral("rail.ceremony.sessionCount");
    // Longer than this since the last return counts as a long absence.
    static constexpr qint64 longAbsenceSeconds = 2'592'000;

    // Reads the counters; counts no session. `now` starts the first session.
    RailCeremonyController(Preferences &defaults, const QDateTime &now, QObject *parent = nullptr);

    QDateTime sessionStartedAt() const { return m_sessionStartedAt; }
    const QSet<CueKind> &pedagogicalFiredThisSession() const { return m_firedThisSession; }
    qint64 cmd1UsesEver() const { return m_cmd1UsesEver; }
    qint64 featherReturnsEver() const { return m_featherReturnsEver; }
    std::optional<QDateTime> lastReturnAt() const { return m_lastReturnAt; }
    qint64 sessionCount() const { return m_sessionCount; }

    // The rail came on screen: nothing fired yet, one more session.
    void beginSession(const QDateTime &now);
    void recordCmd1Use(const QDateTime &now);
    void recordFeatherReturn(const QDateTime &now);
    bool isQuiet(CueKind cue, const QDateTime &now) const;
    void markFired(CueKind cue);

signals:
    void changed();

private:
    void recordReturn(qint64 &counter, const QDateTime &now);
    void persist();

    Preferences &m_defaults;
    QDateTime m_sessionStartedAt;
    QSet<CueKind> m_firedThisSession;
    qint64 m_cmd1UsesEver = 0;
    qint64 m_featherReturnsEver = 0;
    std::optional<QDateTime> m_lastReturnAt;
    qint64 m_sessionCount = 0;
};

inline size_t qHash(RailCeremonyController::CueKind cue, size_t seed = 0)
{
    return ::qHash(static_cast<int>(cue), seed);
}

template <>
struct RawEnum<RailCeremonyController::CueKind> {
    static constexpr RawCase<RailCeremonyController::CueKind> cases[] = {
        {RailCeremonyController::CueKind::exitInkBloom, "exitInkBloom"},
        {RailCeremonyController::CueKind::voiceLabPopulation, "voiceLabPopulation"},
        {RailCeremonyController::CueKind::returnInkSettle, "returnInkSettle"},
    };
};

} // namespace scrivet
