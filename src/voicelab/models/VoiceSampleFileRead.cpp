#include "voicelab/models/VoiceSampleFileRead.h"

#include "workspace/WorkspaceVoice.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

namespace {

VoiceSampleFileText read(const QString &path, bool cut)
{
    try {
        QString text = WritingSampleImporter::importFile(path);
        return cut ? WorkspaceVoice::normalizedSampleText(text) : text;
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
    return QtConcurrent::run([path] { return read(path, false); });
}

QFuture<VoiceSampleFileText> readVoiceSampleForStore(const QString &path)
{
    return QtConcurrent::run([path] { return read(path, true); });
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
