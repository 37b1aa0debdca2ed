#pragma once

#include "word/reader/ImportSummary.h"
#include "word/reader/ImportedBlock.h"
#include "word/reader/ImportedNote.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

// A Word document as a draft: its front matter as plain lines, its body as
// blocks in the draft dialect, its referenced notes, and the summary of
// what the import did.
struct ImportedDocument {
    QStringList frontMatter;
    QList<ImportedBlock> blocks;
    QList<ImportedNote> notes;
    ImportSummary summary;
    // Every block's text, then one definition per note, a blank line
    // between them.
    QString bodyMarkdown;
    // Paragraphs outside tables, and tables, of the document part.
    int sourceElementCount = 0;

    // The non-empty front-matter paragraphs, trimmed, a blank line between
    // them; nothing when none remain.
    std::optional<QString> frontMatterText() const;
    // The first level-1 heading when it has text, else the file name without
    // its extension, else "Untitled".
    QString suggestedTitle(const QString &sourceFileName) const;

    bool operator==(const ImportedDocument &) const = default;
};

} // namespace scrivet
