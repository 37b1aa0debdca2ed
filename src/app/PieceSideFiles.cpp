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

QList<FileError> PieceSideFiles::deleteFor(const Project &project) const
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
    attempt([&] { m_transcripts.remove(project.id()); });
    for (const Draft *draft : project.drafts()) {
        for (const CritiqueResult *reading : draft->critiques())
            attempt([&] { m_critiques.remove(reading->id()); });
    }
    attempt([&] { m_originals.remove(project.id()); });
    return failures;
}

} // namespace scrivet
