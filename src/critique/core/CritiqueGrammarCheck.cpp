/*
 * Reads and changes the grammar choice held on the open piece, and compares it with the choice the
 * newest reading was made with. A change first records the old choice against that reading, then
 * sets, saves and announces the new one. The piece and its reading are fetched through m_sources
 * on each call, so nothing here goes stale when another piece is shown.
 */
#include "critique/core/CritiqueGrammarCheck.h"

#include "critique/engine/CritiqueReadingSummary.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Project.h"

namespace scrivet {

CritiqueGrammarCheck::CritiqueGrammarCheck(Sources sources, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

bool CritiqueGrammarCheck::includeMechanics() const
{
    Project *project = m_sources.piece();
    return project && project->critiqueIncludesMechanics();
}

void CritiqueGrammarCheck::setIncludeMechanics(bool value)
{
    Project *project = m_sources.piece();
    if (!project || project->critiqueIncludesMechanics() == value)
        return;
    // Recorded before the set below overwrites the old value, which could not be recovered
    // afterwards.
    recordAtReading(project->critiqueIncludesMechanics());
    project->critiqueIncludesMechanics.set(value);
    m_sources.save();
    emit changed();
}

MechanicsNoteState CritiqueGrammarCheck::noteState() const
{
    const bool next = includeMechanics();
    const std::optional<bool> last = latestReadingIncluded();
    if (!last || *last == next || m_sources.reading())
        return MechanicsNoteState::none;
    return next ? MechanicsNoteState::onForNextReading : MechanicsNoteState::offForNextReading;
}

void CritiqueGrammarCheck::setAtReading(const std::optional<AtReading> &value)
{
    if (m_atReading == value)
        return;
    m_atReading = value;
    emit changed();
}

void CritiqueGrammarCheck::recordAtReading(bool previous)
{
    if (m_sources.reading())
        return;
    CritiqueResult *latest = m_sources.latestReading();
    if (!latest)
        return;
    // The first record for a reading wins: switching on, off and on again must not replace the
    // choice it was made with.
    if (m_atReading && m_atReading->readingID == latest->id())
        return;
    setAtReading(AtReading{latest->id(), previous});
}

std::optional<bool> CritiqueGrammarCheck::latestReadingIncluded() const
{
    CritiqueResult *latest = m_sources.latestReading();
    if (!latest)
        return std::nullopt;
    // What the reading itself tells comes first; the remembered value answers only when it tells
    // nothing and the ids match.
    if (const std::optional<bool> ran = ranGrammarCheck(*latest))
        return ran;
    if (m_atReading && m_atReading->readingID == latest->id())
        return m_atReading->value;
    return std::nullopt;
}

} // namespace scrivet
