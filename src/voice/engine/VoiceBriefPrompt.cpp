/*
 * Turns a voice brief into prompt text by collecting lines in a fixed order, from the labelled
 * fields through mode notes and advice to sample sentences, and joining them with line breaks.
 * Parts with nothing to say add no line, so no label or heading stands alone.
 */
#include "voice/engine/VoiceBriefPrompt.h"

#include "core/Text.h"

namespace scrivet {

namespace {

void addField(QStringList &lines, const QString &label, const QString &value)
{
    const QString trimmed = text::trimmed(value);
    if (!trimmed.isEmpty())
        lines.append(label + QStringLiteral(": ") + trimmed);
}

void addList(QStringList &lines, const QString &heading, const QStringList &items)
{
    if (items.isEmpty())
        return;
    lines.append(heading);
    for (const QString &item : items)
        lines.append(QStringLiteral("- ") + item);
}

} // namespace

QString promptText(const VoicePortraitReading::Brief &brief, std::optional<Mode> mode,
                   const std::optional<QString> &exclude)
{
    QStringList lines;
    addField(lines, QStringLiteral("Summary"), brief.summary);
    addField(lines, QStringLiteral("Diction"), brief.diction);
    addField(lines, QStringLiteral("Rhythm"), brief.rhythm);
    addField(lines, QStringLiteral("Figures"), brief.figurative);
    addField(lines, QStringLiteral("Stance"), brief.stance);
    addField(lines, QStringLiteral("Address"), brief.address);

    for (const VoicePortraitReading::ModeNotes &note : brief.byMode) {
        const QString noteMode = note.mode.toLower();
        // This is a substring test, so a note whose mode text names several modes is kept for each
        // of them. Only the note's side is lower-cased here.
        if (mode && !noteMode.contains(rawValue(*mode)))
            continue;
        const QString notes = text::trimmed(note.notes);
        if (!notes.isEmpty())
            lines.append(QStringLiteral("In ") + noteMode + QStringLiteral(" writing: ") + notes);
    }

    addList(lines, QStringLiteral("Do:"), brief.dos);
    addList(lines, QStringLiteral("Don't:"), brief.donts);

    // The exemplars are filtered before addList sees them, so the heading disappears too when none
    // is left. The match is exact and case-sensitive, and is made before the quotation marks are
    // added.
    QStringList exemplars;
    for (const QString &exemplar : brief.exemplars) {
        if (!(exclude && exclude->contains(exemplar)))
            exemplars.append(u'"' + exemplar + u'"');
    }
    addList(lines,
            QStringLiteral("Sentences of theirs that sound most like them \u2014 for sound only; never reuse their "
                           "words or content:"),
            exemplars);
    return lines.join(u'\n');
}

} // namespace scrivet
