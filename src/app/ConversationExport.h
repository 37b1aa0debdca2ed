#pragma once

#include <QDateTime>
#include <QString>

namespace scrivet {

class Project;

// One piece's conversations, notes, scaffold, draft and latest critique as a
// single Markdown document. Reads the piece's records and changes nothing;
// main thread only, as the records are.
QString conversationExportMarkdown(const Project &project, const QDateTime &exportedAt);

// The name a save panel suggests for the export: the title with every "/"
// and ":" made "-", or "Scrivet-export", followed by ".md".
QString conversationExportFileName(const Project &project);

} // namespace scrivet
