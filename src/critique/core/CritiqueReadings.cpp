/*
 * Works out which critique reading of a piece is on show and whether it is read-only, afresh on
 * each call from the piece its sources give. The only choice remembered is a selected id. Without
 * one, or when it matches no reading, the newest live draft's latest whole-paper reading shows,
 * then its latest section reading. The viewing and read-only checks start from that same answer.
 */
#include "critique/core/CritiqueReadings.h"

#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

namespace scrivet {

CritiqueReadings::CritiqueReadings(Sources sources, QObject *parent) : QObject(parent), m_sources(std::move(sources))
{
}

bool CritiqueReadings::isWholePaper(const CritiqueResult &reading)
{
    return !reading.sectionScopeJSON();
}

Draft *CritiqueReadings::newestLiveDraft() const
{
    const Project *project = m_sources.piece();
    return project ? project->newestLiveDraft() : nullptr;
}

CritiqueResult *CritiqueReadings::latest() const
{
    Draft *draft = newestLiveDraft();
    return draft ? draft->latestWholePaperCritique() : nullptr;
}

CritiqueResult *CritiqueReadings::latestSection() const
{
    if (latest())
        return nullptr;
    Draft *draft = newestLiveDraft();
    if (!draft)
        return nullptr;
    CritiqueResult *latest = nullptr;
    for (CritiqueResult *reading : draft->critiques()) {
        if (isWholePaper(*reading))
            continue;
        // The strict comparison keeps the first of two readings created at the same moment.
        if (!latest || reading->createdAt() > latest->createdAt())
            latest = reading;
    }
    return latest;
}

QList<CritiqueResult *> CritiqueReadings::all() const
{
    Project *project = m_sources.piece();
    return project ? critiqueReadings(*project) : QList<CritiqueResult *>();
}

QList<CritiqueReadingSummary> CritiqueReadings::summaries() const
{
    const QHash<QString, QString> names = m_sources.criterionNames();
    CritiqueResult *newest = latest();
    QList<CritiqueReadingSummary> summaries;
    for (CritiqueResult *reading : all())
        summaries.append(CritiqueReadingSummary::of(*reading, names, reading == newest));
    return summaries;
}

CritiqueResult *CritiqueReadings::displayed() const
{
    CritiqueResult *newest = latest();
    if (m_selectedID && (!newest || newest->id() != *m_selectedID)) {
        for (CritiqueResult *reading : all()) {
            if (reading->id() == *m_selectedID)
                return reading;
        }
    }
    if (newest)
        return newest;
    return latestSection();
}

bool CritiqueReadings::isViewingEarlier() const
{
    CritiqueResult *shown = displayed();
    if (!shown)
        return false;
    CritiqueResult *newest = latest();
    // With no whole-paper reading, whatever shows counts as earlier, even the latest section
    // reading; isReadOnly() therefore also looks at the draft.
    return !newest || newest->id() != shown->id();
}

bool CritiqueReadings::isReadOnly() const
{
    CritiqueResult *shown = displayed();
    if (!shown || !isViewingEarlier())
        return false;
    if (isWholePaper(*shown))
        return true;
    // A section reading stays open to changes while its draft is the newest live one. Ids are held
    // as optionals so that a missing draft compares without being dereferenced.
    Draft *own = shown->draft();
    Draft *newest = newestLiveDraft();
    const std::optional<QUuid> ownID = own ? std::optional<QUuid>(own->id()) : std::nullopt;
    const std::optional<QUuid> newestID = newest ? std::optional<QUuid>(newest->id()) : std::nullopt;
    return ownID != newestID;
}

void CritiqueReadings::setSelectedID(const std::optional<QUuid> &id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit selectionChanged();
}

void CritiqueReadings::select(const QUuid &id)
{
    CritiqueResult *newest = latest();
    // Picking the newest clears the selection instead of pinning it: with B newest, select(B)
    // stores nothing, so a later whole-paper reading C shows once it is latest, while select(A)
    // stays on A.
    setSelectedID(newest && newest->id() == id ? std::nullopt : std::optional<QUuid>(id));
}

} // namespace scrivet
