/*
 * Writes one log line for each paragraph event, at info level for normal steps and critical for
 * refused commits and collapsed duplicates. The functions only read their arguments and return
 * nothing, so they don't affect the draft. Where paragraph lists are logged, the preference
 * decides whether fingerprints join the counts; it is looked up anew on each call, so a change
 * takes effect at the next event.
 */
#include "composition/core/ParagraphDiagnostics.h"

#include "composition/text/ParagraphText.h"
#include "core/Logging.h"
#include "core/Preferences.h"

namespace scrivet::ParagraphDiagnostics {

namespace {

// Null preferences count as off, as does a preference that was never set.
bool fingerprintsOn(const Preferences *preferences)
{
    return preferences && preferences->boolValue(QString::fromLatin1(preferenceKey), false);
}

} // namespace

void commitBufferEntry(const Preferences *preferences, const QStringList &chunks, const QStringList &existing)
{
    // Leaves before any string is built or fingerprint computed when the log takes no info lines.
    if (!lcParagraphDiag().isInfoEnabled())
        return;
    const bool on = fingerprintsOn(preferences);
    const QString counts = QStringLiteral("commitBufferEntry chunks=%1 existing=%2")
                               .arg(QString::number(chunks.size()), QString::number(existing.size()));
    if (on) {
        // Without noquote(), the debug stream would put the string in quotes and escape its
        // special characters.
        qCInfo(lcParagraphDiag).noquote() << counts +
                QStringLiteral(" chunkFP=%1 existingFP=%2")
                    .arg(text::textFingerprints(chunks), text::textFingerprints(existing));
    } else {
        qCInfo(lcParagraphDiag).noquote() << counts;
    }
}

void commitRefusedStaleOwner()
{
    qCCritical(lcParagraphDiag).noquote()
        << QStringLiteral("commitRefusedStaleOwner \u2014 buffer belongs to a piece or prompt that is no longer open; "
                          "not saved");
}

void reviewApplyComposed(const Preferences *preferences, const QStringList &original, const QStringList &final,
                         qint64 applied, qint64 rejected, qint64 skippedStale)
{
    // A dash stands in when fingerprints are off, so the line has the same fields either way. Only
    // the final list is fingerprinted; the original gives its count alone.
    const QString fingerprints = fingerprintsOn(preferences) ? text::textFingerprints(final) : QStringLiteral("-");
    qCInfo(lcParagraphDiag).noquote()
        << QStringLiteral("reviewApplyComposed original=%1 final=%2 applied=%3 rejected=%4 skippedStale=%5 finalFP=%6")
               .arg(QString::number(original.size()), QString::number(final.size()), QString::number(applied),
                    QString::number(rejected), QString::number(skippedStale), fingerprints);
}

void loadFromProject(const Preferences *preferences, qint64 paragraphs, const QStringList &texts)
{
    const QString fingerprints = fingerprintsOn(preferences) ? text::textFingerprints(texts) : QStringLiteral("-");
    qCInfo(lcParagraphDiag).noquote()
        << QStringLiteral("loadFromProject paragraphs=%1 fp=%2").arg(QString::number(paragraphs), fingerprints);
}

void collapsedDuplicates(const QString &projectTitle, qint64 removed, qint64 remaining)
{
    // All values go into one arg() call, which replaces the markers in a single pass. With chained
    // calls, a title containing "%2" would be taken for a marker and receive a count.
    qCCritical(lcParagraphDiag).noquote()
        << QStringLiteral("collapsedDuplicates project=%1 removed=%2 remaining=%3")
               .arg(projectTitle, QString::number(removed), QString::number(remaining));
}

void commitBufferExit(bool refused, qint64 final, qint64 reused, qint64 fresh, qint64 deleted)
{
    // Formatted only for a log that takes it: a commit comes every quarter
    // second while the writer types.
    if (refused ? !lcParagraphDiag().isCriticalEnabled() : !lcParagraphDiag().isInfoEnabled())
        return;
    // The refusal appears in the line as circuitBroken, for both levels.
    const QString line = QStringLiteral("commitBufferExit final=%1 reused=%2 fresh=%3 deleted=%4 circuitBroken=%5")
                             .arg(QString::number(final), QString::number(reused), QString::number(fresh),
                                  QString::number(deleted), refused ? QStringLiteral("true") : QStringLiteral("false"));
    if (refused)
        qCCritical(lcParagraphDiag).noquote() << line;
    else
        qCInfo(lcParagraphDiag).noquote() << line;
}

} // namespace scrivet::ParagraphDiagnostics
