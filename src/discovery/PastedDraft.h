#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// Finding the writer's pasted draft among their interview answers, for the
// hand-off card's "Bring my draft" offer. Counts are in characters (grapheme
// clusters).
namespace scrivet::PastedDraft {

// The text without a short lead-in line ("Here's what I have:") when one
// ending in a colon stands before more text; otherwise the text unchanged.
QString stripLeadInLine(const QString &text);
// The newest writer answer that reads as a pasted draft (more than 59 words,
// or more than 5 lines and more than 29 words), trimmed and without its
// lead-in line; nothing when none does. `writerTexts` are oldest first.
std::optional<QString> latestPastedDraft(const QStringList &writerTexts);
// The draft's first non-empty line, cut to 47 characters and "…" when it is
// longer than 48.
QString pastedDraftLabel(const QString &draft);

} // namespace scrivet::PastedDraft
