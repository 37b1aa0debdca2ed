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

PieceSideFiles::Owner PieceSideFiles::ownerOf(const Project &project)
{
    Owner owner{project.id(), {}};
    for (const Draft *draft : project.drafts()) {
        for (const CritiqueResult *reading : draft->critiques())
            owner.readingIDs.append(reading->id());
    }
    return owner;
}

QList<FileError> PieceSideFiles::deleteFor(const Owner &owner) const
{
    QList<FileError> failures;
    const auto attempt = [&](const auto &removal) {
        try {
            removal();
        } catch (const FileError &error) {
            qWarning("%s", qUtf8Printable(QStringLiteral("[SideFiles] ") + error.description()));
            failures.append(error);
        }
    };
    attempt([&] { m_transcripts.remove(owner.projectID); });
    for (const QUuid &reading : owner.readingIDs)
        attempt([&] { m_critiques.remove(reading); });
    attempt([&] { m_originals.remove(owner.projectID); });
    return failures;
}

} // namespace scrivet
