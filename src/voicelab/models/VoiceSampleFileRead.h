#pragma once

#include "voice/engine/VoiceDetectors.h"
#include "voice/engine/WritingSampleImporter.h"

#include <QFuture>
#include <QString>
#include <variant>

namespace scrivet {

// A sample file's text, or why it could not be read.
using VoiceSampleFileText = std::variant<QString, WritingSampleImporter::ImportError>;

// Reads a writing-sample file on the thread pool, so a 10 MB file never
// stalls the window; the result is taken on the caller's thread with
// QFuture::then(context, …). Never fails: a read error is the result.
QFuture<VoiceSampleFileText> readVoiceSampleFile(const QString &path);
// A sample's text trimmed and cut to what the store keeps
// (WorkspaceVoice::normalizedSampleText), with what the detectors find in it
// (WorkspaceVoice::sampleMeasurements).
struct VoiceSampleStoreText {
    QString text;
    VoiceDetectors::Measurements measurements;
};
using VoiceSampleStoreRead = std::variant<VoiceSampleStoreText, WritingSampleImporter::ImportError>;

// The same read, cut and measured on the thread pool too, so that adding the
// sample costs the main thread little whatever the file's size.
QFuture<VoiceSampleStoreRead> readVoiceSampleForStore(const QString &path);

// The file panel's filter: the importer's extensions.
QStringList voiceSampleNameFilters();

} // namespace scrivet
