/*
 * Counts the writer's returns and sessions, and answers whether a cue about to play should be
 * quiet. The counters are read from the preferences once at construction and written back together
 * after each change, while the set of fired cues stays in memory and empties with each session. A
 * caller asks isQuiet before markFired, since marking can change the answer.
 */
#include "shell/core/RailCeremonyController.h"

namespace scrivet {

namespace {

std::optional<QDateTime> storedDate(const Preferences &defaults, const QString &key)
{
    // A value of another type counts as no date, even text that could be converted.
    const QVariant value = defaults.value(key);
    if (value.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    const QDateTime date = value.toDateTime();
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace

RailCeremonyController::RailCeremonyController(Preferences &defaults, const QDateTime &now, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_sessionStartedAt(now)
    , m_cmd1UsesEver(defaults.integerValue(cmd1UsesKey, 0))
    , m_featherReturnsEver(defaults.integerValue(featherReturnsKey, 0))
    , m_lastReturnAt(storedDate(defaults, lastReturnKey))
    , m_sessionCount(defaults.integerValue(sessionCountKey, 0))
{
}

void RailCeremonyController::beginSession(const QDateTime &now)
{
    m_sessionStartedAt = now;
    m_firedThisSession.clear();
    ++m_sessionCount;
    persist();
    emit changed();
}

void RailCeremonyController::recordCmd1Use(const QDateTime &now)
{
    recordReturn(m_cmd1UsesEver, now);
}

void RailCeremonyController::recordFeatherReturn(const QDateTime &now)
{
    recordReturn(m_featherReturnsEver, now);
}

void RailCeremonyController::recordReturn(qint64 &counter, const QDateTime &now)
{
    ++counter;
    m_lastReturnAt = now;
    persist();
    emit changed();
}

bool RailCeremonyController::isQuiet(CueKind cue, const QDateTime &now) const
{
    switch (cue) {
    case CueKind::returnInkSettle: return false;
    case CueKind::voiceLabPopulation: return m_firedThisSession.contains(CueKind::voiceLabPopulation);
    case CueKind::exitInkBloom: break;
    }
    const bool fired = m_firedThisSession.contains(CueKind::exitInkBloom);
    // The long absence is tested first, so it outranks the counts: with five Ctrl+1 uses and a
    // last return 31 days ago, the bloom is full until marked fired. Exactly 30 days is not yet
    // long.
    if (m_lastReturnAt && m_lastReturnAt->msecsTo(now) > longAbsenceSeconds * 1000)
        return fired;
    if (m_cmd1UsesEver > 1)
        return true;
    return m_featherReturnsEver >= 3 || fired;
}

void RailCeremonyController::markFired(CueKind cue)
{
    // A cue already marked changes nothing, so nothing is emitted.
    if (m_firedThisSession.contains(cue))
        return;
    m_firedThisSession.insert(cue);
    emit changed();
}

void RailCeremonyController::persist()
{
    m_defaults.setValue(cmd1UsesKey, m_cmd1UsesEver);
    m_defaults.setValue(featherReturnsKey, m_featherReturnsEver);
    m_defaults.setValue(sessionCountKey, m_sessionCount);
    if (m_lastReturnAt)
        m_defaults.setValue(lastReturnKey, *m_lastReturnAt);
    else
        m_defaults.remove(lastReturnKey);
}

} // namespace scrivet
