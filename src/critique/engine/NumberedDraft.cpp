/*
 * Rewrites a draft as numbered blocks with its footnotes placed beside their citations.
 * `numberedDraft` goes over the paragraphs twice: first to collect the note definitions, then to
 * write the body, since a citation usually stands before its definition. Notes that the second
 * pass never met are added at the end.
 */
#include "critique/engine/NumberedDraft.h"

#include "core/Text.h"

#include <algorithm>

namespace scrivet {

namespace {

struct NoteDefinition {
    QString label;
    QString text;
};

bool isLabel(QStringView label)
{
    return !label.isEmpty() &&
        std::none_of(label.begin(), label.end(), [](QChar c) { return c.isSpace() || c == u']'; });
}

std::optional<NoteDefinition> noteDefinition(const QString &paragraph)
{
    if (!paragraph.startsWith(u"[^"))
        return std::nullopt;
    // The first "]:" may lie far from the opening, so the label check has to follow. "[^a] says
    // [this]: x" yields the label "a] says [this", which is rejected, and the paragraph stays body
    // text.
    const qsizetype close = paragraph.indexOf(u"]:", 2);
    if (close < 0)
        return std::nullopt;
    const QStringView label = QStringView(paragraph).mid(2, close - 2);
    if (!isLabel(label))
        return std::nullopt;
    return NoteDefinition{label.toString(), text::trimmed(QStringView(paragraph).sliced(close + 2))};
}

} // namespace

QStringList citedNoteLabels(const QString &paragraph)
{
    QStringList labels;
    qsizetype at = 0;
    while ((at = paragraph.indexOf(u"[^", at)) >= 0) {
        qsizetype end = at + 2;
        while (end < paragraph.size() && paragraph.at(end) != u']' && !paragraph.at(end).isSpace())
            ++end;
        // Requires a non-empty label that ends at a bracket and has no colon after it: "[^a]"
        // counts, "[^]", "[^a b]" and "[^a]:" do not.
        if (end > at + 2 && end < paragraph.size() && paragraph.at(end) == u']' &&
            !(end + 1 < paragraph.size() && paragraph.at(end + 1) == u':')) {
            const QString label = paragraph.mid(at + 2, end - at - 2);
            if (!labels.contains(label))
                labels.append(label);
        }
        // Steps past the opening only, so a broken marker cannot hide a good one: "[^x [^a]" still
        // yields "a".
        at += 2;
    }
    return labels;
}

// The hash has no fixed order, so neither has this list; `numberedDraft` sorts it.
QStringList uncitedNoteLabels(const QHash<QString, int> &index, const QSet<QString> &cited)
{
    QStringList labels;
    for (auto it = index.begin(); it != index.end(); ++it) {
        if (!cited.contains(it.key()))
            labels.append(it.key());
    }
    return labels;
}

NumberedDraft numberedDraft(const QString &body)
{
    const QStringList paragraphs = text::splitIntoParagraphs(body);
    NumberedDraft draft;
    draft.paragraphCount = int(paragraphs.size());
    QHash<QString, QString> noteTexts;
    QList<bool> isDefinition;
    for (int i = 0; i < paragraphs.size(); ++i) {
        const std::optional<NoteDefinition> definition = noteDefinition(paragraphs.at(i));
        isDefinition.append(definition.has_value());
        if (definition) {
            // When a label is defined twice, the later text and position replace the earlier ones.
            noteTexts.insert(definition->label, definition->text);
            draft.noteParagraphIndex.insert(definition->label, i);
        }
    }
    QStringList blocks;
    QSet<QString> cited;
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (isDefinition.at(i))
            continue;
        // Definitions take up a number without being shown: with a definition at position 1 of
        // three paragraphs, the blocks read 0 and 2, `paragraphCount` is 3 and
        // `bodyParagraphCount` 2.
        QString block = QStringLiteral("[\u00b6") + QString::number(i) + QStringLiteral("] ") + paragraphs.at(i);
        ++draft.bodyParagraphCount;
        // A note cited in several paragraphs is repeated under each. Definitions are skipped
        // above, so a note cited only inside another note ends up among the uncited.
        for (const QString &label : citedNoteLabels(paragraphs.at(i))) {
            cited.insert(label);
            const auto note = noteTexts.constFind(label);
            block += QStringLiteral("\n[Note ") + label + QStringLiteral(", cited here: ") +
                (note != noteTexts.constEnd() ? *note : QStringLiteral("(no note text found for this marker)")) + u']';
        }
        blocks.append(block);
    }
    // Sorted by the position of the definition, which no two labels share, so the same draft gives
    // the same text each time.
    QStringList uncited = uncitedNoteLabels(draft.noteParagraphIndex, cited);
    std::stable_sort(uncited.begin(), uncited.end(), [&draft](const QString &a, const QString &b) {
        return draft.noteParagraphIndex.value(a) < draft.noteParagraphIndex.value(b);
    });
    for (const QString &label : std::as_const(uncited))
        blocks.append(QStringLiteral("[Note ") + label + QStringLiteral(", not cited in the body: ") +
                      noteTexts.value(label) + u']');
    draft.text = blocks.join(QStringLiteral("\n\n"));
    return draft;
}

} // namespace scrivet
