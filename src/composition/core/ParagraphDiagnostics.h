#pragma once

#include <QStringList>

namespace scrivet {

class Preferences;

// The paragraph events of the diagnostics log (category "paragraph-diag"):
// the moments a draft's paragraphs can be lost, doubled or overwritten. Lines
// carry counts; with the preference "diagnostics.composition" on, the events
// about paragraph lists carry fingerprints too (never the words). The
// preference is read at each event. Main thread.
namespace ParagraphDiagnostics {

inline constexpr const char *preferenceKey = "diagnostics.composition";

void commitBufferEntry(const Preferences *preferences, const QStringList &chunks, const QStringList &existing);
void commitRefusedStaleOwner();
void reviewApplyComposed(const Preferences *preferences, const QStringList &original, const QStringList &final,
                         qint64 applied, qint64 rejected, qint64 skippedStale);
void loadFromProject(const Preferences *preferences, qint64 paragraphs, const QStringList &texts);
void collapsedDuplicates(const QString &projectTitle, qint64 removed, qint64 remaining);
// The commit's last line: an error when it was refused, else info.
void commitBufferExit(bool refused, qint64 final, qint64 reused, qint64 fresh, qint64 deleted);

} // namespace ParagraphDiagnostics
} // namespace scrivet
