/*
 * Finds a short quote for a project by trying five sources in a fixed order and taking the first
 * that yields text. Each source sorts its records, then takes one candidate or joins the pieces,
 * and returns nothing when the result is blank so that the next source gets its turn. Draft,
 * paragraph and scaffold text goes through the excerpt step, which cleans it and cuts it short;
 * Discovery and note text is only trimmed, so it keeps its full length.
 */
#include "design/core/FragmentQuote.h"

#include "core/DraftEscapes.h"
#include "core/Text.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QHash>
#include <QRegularExpression>

namespace scrivet {

namespace {

// Counted in graphemes, and applied only when the text has no sentence end; a first sentence is
// returned whole, however long it is.
constexpr qsizetype excerptLimit = 140;

// The first sentence of a long draft is found in its opening, so only an
// opening this long is cleaned first; the whole body is cleaned only when no
// sentence ends in it.
constexpr qsizetype openingLength = 4096;

// Placeholders become a space rather than nothing, so the words on either side stay apart. White
// space is collapsed after the other removals because they can leave gaps: "a {{x}} b" first
// becomes "a", three spaces, "b", and only then "a b".
QString cleanedText(QStringView body)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{[^}]*\\}\\}"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);

    QString cleaned = body.toString();
    cleaned.replace(placeholder, QStringLiteral(" "));
    // Escaped markup characters are the writer's own; the others go.
    cleaned = draftEscapes::unescaped(cleaned, u"#*_>`");
    cleaned.replace(space, QStringLiteral(" "));
    return text::trimmed(cleaned);
}

// The body's opening, ending before any "{{" that is not closed inside it, so
// it cleans exactly as the same stretch of the whole body does.
QStringView opening(const QString &body)
{
    QStringView window = QStringView(body).first(std::min(body.size(), openingLength));
    const qsizetype lastClose = window.lastIndexOf(u"}}");
    // Any "{{" after the last "}}" is still open at the window's end. In "a {{b}} c {{d" the last
    // "}}" is at 5, the search starts at 7 and the cut falls at 10.
    const qsizetype open = window.indexOf(u"{{", lastClose < 0 ? 0 : lastClose + 2);
    return open < 0 ? window : window.first(open);
}

// Cuts just after the first end mark, so "Go! Now." gives "Go!". No mark means no sentence, which
// lets the excerpt fall back to the whole body or to the length limit.
std::optional<QString> firstSentence(const QString &cleaned)
{
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?]"),
                                                QRegularExpression::UseUnicodePropertiesOption);
    const qsizetype stop = cleaned.indexOf(sentenceEnd);
    if (stop < 0)
        return std::nullopt;
    const QString sentence = text::trimmed(QStringView(cleaned).first(stop + 1));
    if (sentence.isEmpty())
        return std::nullopt;
    return sentence;
}

// Takes the list by value, so the caller's own list keeps its order. Records that compare equal
// stay in the order the project gave them, which keeps the choice steady when two share a creation
// time.
template <typename T, typename Before>
QList<T *> stableSorted(QList<T *> records, Before before)
{
    std::stable_sort(records.begin(), records.end(), before);
    return records;
}

std::optional<FragmentQuote> fromDiscovery(const Project &project)
{
    const auto harvests = stableSorted(project.discoveryHarvests(),
                                       [](const auto *a, const auto *b) { return a->createdAt() > b->createdAt(); });
    if (harvests.isEmpty())
        return std::nullopt;
    const std::optional<DiscoveryHarvest> harvest = harvests.first()->harvest();
    if (!harvest)
        return std::nullopt;
    const std::optional<SurpriseThread> thread = harvest->topSurpriseThread();
    if (!thread)
        return std::nullopt;
    const QString text = text::trimmed(thread->element);
    if (text.isEmpty())
        return std::nullopt;
    return FragmentQuote{text, QStringLiteral("from Discovery")};
}

std::optional<FragmentQuote> fromPinnedNote(const Project &project)
{
    QList<WorkingNote *> pinned;
    for (WorkingNote *note : project.workingNotes()) {
        if (note->pinned())
            pinned.append(note);
    }
    // Ascending here, unlike the harvests and drafts, so that the first entry is the earliest
    // pinned note.
    pinned = stableSorted(pinned, [](const auto *a, const auto *b) { return a->createdAt() < b->createdAt(); });
    if (pinned.isEmpty())
        return std::nullopt;
    const QString text = text::trimmed(pinned.first()->text());
    if (text.isEmpty())
        return std::nullopt;
    return FragmentQuote{text, QStringLiteral("Pinned note")};
}

std::optional<FragmentQuote> fromDraft(const Project &project)
{
    const auto drafts = stableSorted(project.liveDrafts(),
                                     [](const auto *a, const auto *b) { return a->createdAt() > b->createdAt(); });
    if (drafts.isEmpty())
        return std::nullopt;
    const std::optional<QString> text = FragmentQuote::excerpt(drafts.first()->body());
    if (!text)
        return std::nullopt;
    return FragmentQuote{*text, QStringLiteral("Draft ") + QString::number(drafts.first()->version())};
}

// A piece written in Composition before it has a version: its paragraphs,
// prompt by prompt in the piece's order.
std::optional<FragmentQuote> fromParagraphs(const Project &project)
{
    QHash<QUuid, qsizetype> promptOrder;
    const QList<Prompt *> prompts = project.orderedPrompts();
    for (qsizetype i = 0; i < prompts.size(); ++i)
        promptOrder.insert(prompts.at(i)->id(), i);
    // The sort key: first the prompt's place, then the paragraph's own order within it. Paragraphs
    // without a prompt get -1 and lead; those whose prompt is not in the ordered list get the
    // list's size and come last, which is 3 after prompts 0, 1 and 2.
    const auto place = [&](const Paragraph *paragraph) {
        const std::optional<QUuid> prompt = paragraph->promptID();
        return std::pair(prompt ? promptOrder.value(*prompt, prompts.size()) : -1, paragraph->orderIndex());
    };
    const auto paragraphs =
        stableSorted(project.paragraphs(), [&](const auto *a, const auto *b) { return place(a) < place(b); });
    QStringList contents;
    for (const Paragraph *paragraph : paragraphs)
        contents.append(paragraph->content());
    // The blank line between paragraphs only keeps their words apart; the cleaning collapses it to
    // one space.
    const std::optional<QString> text = FragmentQuote::excerpt(contents.join(QStringLiteral("\n\n")));
    if (!text)
        return std::nullopt;
    return FragmentQuote{*text, QStringLiteral("Composition")};
}

// A piece built in Assembly before it has a draft: the writer's words in its
// scaffold, in order, the mentor's directives left out.
std::optional<FragmentQuote> fromScaffold(const Project &project)
{
    const auto blocks = stableSorted(project.assemblyBlocks(),
                                     [](const auto *a, const auto *b) { return a->orderIndex() < b->orderIndex(); });
    QStringList words;
    for (const AssemblyBlock *block : blocks) {
        if (block->kind() != AssemblyBlockKind::prompt)
            words.append(block->content());
    }
    const std::optional<QString> text = FragmentQuote::excerpt(words.join(QStringLiteral("\n\n")));
    if (!text)
        return std::nullopt;
    return FragmentQuote{*text, QStringLiteral("Scaffold")};
}

} // namespace

std::optional<FragmentQuote> FragmentQuote::forProject(const Project &project)
{
    if (auto quote = fromDiscovery(project))
        return quote;
    if (auto quote = fromPinnedNote(project))
        return quote;
    if (auto quote = fromDraft(project))
        return quote;
    if (auto quote = fromParagraphs(project))
        return quote;
    return fromScaffold(project);
}

std::optional<QString> FragmentQuote::excerpt(const QString &body)
{
    if (body.size() > openingLength) {
        if (auto sentence = firstSentence(cleanedText(opening(body))))
            return sentence;
    }
    const QString cleaned = cleanedText(body);
    if (cleaned.isEmpty())
        return std::nullopt;
    if (auto sentence = firstSentence(cleaned))
        return sentence;
    if (text::graphemeCount(cleaned) <= excerptLimit)
        return cleaned;
    // Cutting by graphemes keeps a letter together with its combining marks. The cut then moves
    // back to the last space so that no word is split, unless the prefix is one unbroken word,
    // which is kept whole. The ellipsis comes on top of the limit, so the result can reach 141
    // graphemes.
    QString prefix = text::graphemePrefix(cleaned, excerptLimit);
    const qsizetype lastSpace = prefix.lastIndexOf(QLatin1Char(' '));
    if (lastSpace >= 0)
        prefix.truncate(lastSpace);
    return prefix + QStringLiteral("\u2026");
}

} // namespace scrivet
