#pragma once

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
// The same, with the text already trimmed and cut to what the store keeps
// (WorkspaceVoice::normalizedSampleText), so that adding it costs the main
// thread little whatever the file's size.
QFuture<VoiceSampleFileText> readVoiceSampleForStore(const QString &path);

// The file panel's filter: the importer's extensions.
QStringList voiceSampleNameFilters();

} // namespace scrivet
