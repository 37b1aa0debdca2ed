/*
 * Builds a portrait in three stages, sorting, folding and placing gaps, and repeats the first two
 * only when their inputs call for it.
 */
#include "voice/engine/IncrementalPortrait.h"

namespace scrivet {

PortraitBuilder::Portrait IncrementalPortrait::build(const Evidence &evidence, const VoiceDecisions &decisions,
                                                     const QDateTime &now)
{
    if (evidence != m_evidence) {
        m_evidence = evidence;
        m_sorted = m_evidence ? PortraitBuilder::sortEvidence(*m_evidence) : PortraitBuilder::SortedEvidence();
        // Marks kept from other evidence are stale at any moment, so this forces the fold below.
        m_foldedAt.reset();
    }
    if (!m_foldedAt || !PortraitBuilder::sameMarksAt(m_sorted, *m_foldedAt, now)) {
        m_portrait = PortraitBuilder::marks(m_sorted, now);
        m_foldedAt = now;
    }
    PortraitBuilder::placeGaps(m_portrait, decisions);
    return m_portrait;
}

} // namespace scrivet
