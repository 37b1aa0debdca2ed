/*
 * Derives the front-matter text and a title from an assembled document, falling back when the
 * preferred source is blank.
 */
#include "word/reader/ImportedDocument.h"

#include "core/Text.h"

namespace scrivet {

std::optional<QString> ImportedDocument::frontMatterText() const
{
    QStringList kept;
    for (const QString &paragraph : frontMatter) {
        const QString trimmed = text::trimmed(paragraph);
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join(QStringLiteral("\n\n"));
}

QString ImportedDocument::suggestedTitle(const QString &sourceFileName) const
{
    const auto first = std::find_if(summary.headings.begin(), summary.headings.end(),
                                    [](const ImportSummary::Heading &heading) { return heading.level == 1; });
    // Only the first level-1 heading is tried; if it is blank, later ones are not considered.
    if (first != summary.headings.end()) {
        const QString title = text::trimmed(first->text);
        if (!title.isEmpty())
            return title;
    }
    const qsizetype dot = sourceFileName.lastIndexOf(u'.');
    // Only the last extension goes: "a.b.docx" gives "a.b", while ".docx" gives an empty stem and
    // so "Untitled".
    const QString stem = dot > 0 ? sourceFileName.left(dot) : (dot == 0 ? QString() : sourceFileName);
    if (!stem.isEmpty())
        return stem;
    return QStringLiteral("Untitled");
}

} // namespace scrivet
