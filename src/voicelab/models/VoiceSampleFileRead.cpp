#include "voicelab/models/VoiceSampleFileRead.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

QFuture<VoiceSampleFileText> readVoiceSampleFile(const QString &path)
{
    return QtConcurrent::run([path]() -> VoiceSampleFileText {
        try {
            return WritingSampleImporter::importFile(path);
        } catch (const WritingSampleImporter::ImportError &error) {
            return error;
        } catch (...) {
            return WritingSampleImporter::ImportError{WritingSampleImporter::ImportError::Kind::unreadable,
                                                      QFileInfo(path).fileName()};
        }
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
