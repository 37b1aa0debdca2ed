#include "app/PieceSideFiles.h"

#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <memory>

namespace scrivet {

PieceSideFiles::PieceSideFiles(TranscriptStore transcripts, CritiqueResultStore critiques,
                               ImportedOriginalStore originals)
    : m_transcripts(std::move(transcripts))
    , m_critiques(std::move(critiques))
    , m_originals(std::move(originals))
{
}

void PieceSideFiles::deleteFor(store::Context &context, const Project &project) const
{
    const QUuid projectID = project.id();
    QList<QUuid> readingIDs;
    for (const Draft *draft : project.drafts()) {
        for (const CritiqueResult *reading : draft->critiques())
            readingIDs.append(reading->id());
    }

    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        &context, &store::Context::didSave, &context,
        [files = *this, &context, projectID, readingIDs, connection](const store::ChangeSet &) {
            // After a successful save the file holds exactly what is in memory.
            if (context.object<Project>(projectID))
                return;
            const auto attempt = [](const auto &removal) {
                try {
                    removal();
                } catch (const FileError &error) {
                    qWarning("%s", qUtf8Printable(QStringLiteral("[SideFiles] ") + error.description()));
                }
            };
            attempt([&] { files.m_transcripts.remove(projectID); });
            for (const QUuid &reading : readingIDs)
                attempt([&] { files.m_critiques.remove(reading); });
            attempt([&] { files.m_originals.remove(projectID); });
            QObject::disconnect(*connection);
        });
}

} // namespace scrivet
