/*
 * Turns a piece or draft into plain ids, then deletes the files those ids name. readingsOf and
 * ownerOf copy the ids out of the model, so the deletions need no Draft or Project still alive.
 * Both deletions pass their removals to an Attempts of their own and return its list, in the order
 * the removals ran.
 */
#include "app/PieceSideFiles.h"

#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

namespace scrivet {

PieceSideFiles::PieceSideFiles(TranscriptStore transcripts, CritiqueResultStore critiques,
                               ImportedOriginalStore originals)
    : m_transcripts(std::move(transcripts))
    , m_critiques(std::move(critiques))
    , m_originals(std::move(originals))
{
}

namespace {

// Runs each removal; a failure is logged and collected, the rest still run.
class Attempts {
public:
    // Catches FileError alone: any other exception leaves the calling deletion at once, and the
    // removals after it are not tried.
    template <typename Removal>
    void operator()(const Removal &removal)
    {
        try {
            removal();
        } catch (const FileError &error) {
            qWarning("%s", qUtf8Printable(QStringLiteral("[SideFiles] ") + error.description()));
            failures.append(error);
        }
    }

    QList<FileError> failures;
};

} // namespace

QList<QUuid> PieceSideFiles::readingsOf(const Draft &draft)
{
    QList<QUuid> ids;
    for (const CritiqueResult *reading : draft.critiques())
        ids.append(reading->id());
    return ids;
}

PieceSideFiles::Owner PieceSideFiles::ownerOf(const Project &project)
{
    Owner owner{project.id(), {}};
    for (const Draft *draft : project.drafts())
        owner.readingIDs.append(readingsOf(*draft));
    return owner;
}

QList<FileError> PieceSideFiles::deleteReadings(const QList<QUuid> &readingIDs) const
{
    Attempts attempt;
    for (const QUuid &reading : readingIDs)
        attempt([&] { m_critiques.remove(reading); });
    return attempt.failures;
}

QList<FileError> PieceSideFiles::deleteFor(const Owner &owner) const
{
    Attempts attempt;
    // An owner with two readings makes four removals (transcript, two records, originals), so at
    // most four failures come back.
    attempt([&] { m_transcripts.remove(owner.projectID); });
    for (const QUuid &reading : owner.readingIDs)
        attempt([&] { m_critiques.remove(reading); });
    attempt([&] { m_originals.remove(owner.projectID); });
    return attempt.failures;
}

} // namespace scrivet
