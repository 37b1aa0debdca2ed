/*
 * Runs the writing-sample importer on the shared work pool and hands back either text or an error
 * as a plain value. Both readers go through the same blocking helper; the one for the store then
 * trims and measures the text within the same task, so a caller receives a finished pair.
 */
#include "voicelab/models/VoiceSampleFileRead.h"

#include "core/WorkPool.h"
#include "workspace/WorkspaceVoice.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

namespace {

VoiceSampleFileText read(const QString &path)
{
    // An exception left to escape would be stored in the QFuture and thrown again where the result
    // is taken, so both handlers turn it into an ImportError value.
    try {
        return WritingSampleImporter::importFile(path);
    } catch (const WritingSampleImporter::ImportError &error) {
        return error;
    } catch (...) {
        return WritingSampleImporter::ImportError{WritingSampleImporter::ImportError::Kind::unreadable,
                                                  QFileInfo(path).fileName()};
    }
}

} // namespace

QFuture<VoiceSampleFileText> readVoiceSampleFile(const QString &path)
{
    return QtConcurrent::run(workPool(), [path] { return read(path); });
}

QFuture<VoiceSampleStoreRead> readVoiceSampleForStore(const QString &path)
{
    return QtConcurrent::run(workPool(), [path]() -> VoiceSampleStoreRead {
        const VoiceSampleFileText file = read(path);
        if (const auto *error = std::get_if<WritingSampleImporter::ImportError>(&file))
            return *error;
        QString text = WorkspaceVoice::normalizedSampleText(std::get<QString>(file));
        // Measured from the normalized text, so the figures describe what is kept, not the raw
        // file. The move into the result has to come after this.
        VoiceDetectors::Measurements measurements = WorkspaceVoice::sampleMeasurements(text);
        return VoiceSampleStoreText{std::move(text), std::move(measurements)};
    });
}

QStringList voiceSampleNameFilters()
{
    QStringList patterns;
    for (const QString &extension :
         WritingSampleImporter::plainTextExtensions() + WritingSampleImporter::richTextExtensions())
        patterns << QStringLiteral("*.") + extension;
    return {QStringLiteral("Writing samples (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")")};
}

} // namespace scrivet
