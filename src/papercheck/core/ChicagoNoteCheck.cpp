/*
 * Reads the notes of a paper outline and reports where their form departs from Chicago style,
 * judged by text patterns alone. flags() orders the notes by first mention, runs four independent
 * checks over that one list and sorts the findings back into note order. Three of the checks first
 * cut a note into citations with splitCitations(), while the title check works on the whole note
 * and also reads the body for italic titles. The order of the notes matters, since “Ibid.” and
 * repeats are judged against earlier notes.
 */
#include "papercheck/core/ChicagoNoteCheck.h"

#include "papercheck/core/PaperCheckPattern.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace scrivet::ChicagoNoteCheck {

namespace {

using PaperCheck::NoteFlag;

bool matches(const PaperCheckPattern &pattern, const QString &text)
{
    return pattern.regex.match(text).hasMatch();
}

// Builds the message as “Note ”, the label and the continuation, so a continuation has to bring
// its own leading space.
NoteFlag flag(NoteFlag::Kind kind, const Note &note, const QString &continuation)
{
    return {kind, note.label, QStringLiteral("Note ") + note.label + continuation, note.paragraph};
}

// One sign of a source is enough: a year in parentheses, a link, an italic title or an “Ibid.”.
// Pieces with none of these, such as a plain remark after a semicolon, do not add to the count in
// ibidFlags.
bool countsAsSource(const QString &citation)
{
    return matches(PaperCheckPattern::parentheticalYear(), citation) || matches(PaperCheckPattern::url(), citation) ||
        matches(PaperCheckPattern::italic(), citation) || matches(PaperCheckPattern::ibid(), citation);
}

std::vector<NoteFlag> ibidFlags(const std::vector<Note> &notes)
{
    std::vector<NoteFlag> flags;
    for (size_t i = 0; i < notes.size(); ++i) {
        if (!matches(PaperCheckPattern::ibid(), notes[i].text))
            continue;
        // The first note is settled here, because the lookup of the previous note below needs i to
        // be at least 1.
        if (i == 0) {
            flags.push_back(flag(NoteFlag::Kind::ibidFirst, notes[i],
                                 QStringLiteral(" opens with “Ibid.” but is the first note, so there is no source "
                                                "for it to repeat.")));
            continue;
        }
        const QStringList previous = splitCitations(notes[i - 1].text);
        const auto sources = std::count_if(previous.begin(), previous.end(), countsAsSource);
        if (sources >= 2) {
            // The two-argument form of arg() fills both places in one pass, so a label that itself
            // contains a percent sign and a digit is not substituted again.
            flags.push_back(flag(NoteFlag::Kind::ibidAfterMultipleSources, notes[i],
                                 QStringLiteral(" says “Ibid.” after note %1, which cites %2 sources. Chicago uses a "
                                                "short-form citation here.")
                                     .arg(notes[i - 1].label, QString::number(sources))));
        }
    }
    return flags;
}

// Tells whether a citation gives a page or needs none. The text right after the last year in
// parentheses is tried first, then the locator pattern anywhere in the citation.
bool hasLocator(const QString &citation)
{
    qsizetype lastEnd = -1;
    auto years = PaperCheckPattern::parentheticalYear().regex.globalMatch(citation);
    while (years.hasNext())
        lastEnd = years.next().capturedEnd(0);
    if (lastEnd < 0)
        return true; // not a full citation: no locator needed
    if (PaperCheckPattern::locatorAfterParenthesis().regex.match(citation.sliced(lastEnd)).hasMatch())
        return true;
    return matches(PaperCheckPattern::locator(), citation);
}

std::vector<NoteFlag> locatorFlags(const std::vector<Note> &notes)
{
    std::vector<NoteFlag> flags;
    for (const Note &note : notes) {
        for (const QString &citation : splitCitations(note.text)) {
            // Citations with a link or an “Ibid.” are not asked for a page number.
            if (matches(PaperCheckPattern::url(), citation) || matches(PaperCheckPattern::ibid(), citation))
                continue;
            if (hasLocator(citation))
                continue;
            flags.push_back(
                flag(NoteFlag::Kind::missingLocator, note,
                     QStringLiteral(" cites ") + citationLabel(citation) + QStringLiteral(" with no page number.")));
            // One missing page is reported per note, for the first citation that lacks it.
            break;
        }
    }
    return flags;
}

// Reduces the text before the year to lower-case words with single spaces, so that differences in
// punctuation, italics or case do not hide a repeat. “A. Author, *Old Roads* ” becomes “a author
// old roads”.
QString citationHead(const QString &citation, qsizetype yearStart)
{
    static const QRegularExpression nonWord(QStringLiteral("[^\\p{L}\\p{N}]+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString head = citation.first(yearStart).toLower();
    head.replace(nonWord, QStringLiteral(" "));
    return head.trimmed();
}

std::vector<NoteFlag> repeatedCitationFlags(const std::vector<Note> &notes)
{
    std::vector<NoteFlag> flags;
    // Holds the first note for each head and is not overwritten later. If notes 1, 4 and 9 share a
    // head, the flags on 4 and 9 both point to note 1.
    QHash<QString, QString> firstNoteOfHead;
    for (const Note &note : notes) {
        bool flagged = false;
        for (const QString &citation : splitCitations(note.text)) {
            if (matches(PaperCheckPattern::ibid(), citation))
                continue;
            const auto year = PaperCheckPattern::parentheticalYear().regex.match(citation);
            if (!year.hasMatch())
                continue;
            const QString head = citationHead(citation, year.capturedStart(0));
            // Short heads are too likely to match by chance. “a author roads” has 14 characters
            // and is skipped, while “a author old roads” has 18 and is compared.
            if (head.size() < 15)
                continue;
            const auto first = firstNoteOfHead.constFind(head);
            if (first == firstNoteOfHead.cend()) {
                firstNoteOfHead.insert(head, note.label);
                continue;
            }
            // A repeat within the same note is no fault, and a note is flagged once. This test
            // comes after the insertion above, so new citations in an already flagged note are
            // still remembered for later notes.
            if (*first == note.label || flagged)
                continue;
            flags.push_back(flag(NoteFlag::Kind::repeatedFullCitation, note,
                                 QStringLiteral(" repeats the full citation of %1 from note %2. Chicago uses the "
                                                "short form after the first citation.")
                                     .arg(citationLabel(citation), *first)));
            flagged = true;
        }
    }
    return flags;
}

// Decides whether italic text is likely a title and not mere emphasis: at least ten characters,
// two words and a capital at the start. The length limit must not fall below
// TitleFinder::keyLength, which takes that many characters from each title unchecked.
bool isTitle(const QString &candidate)
{
    if (candidate.size() < 10)
        return false;
    const QChar first = candidate.front();
    if (!first.isLetter() || !first.isUpper() || first.isDigit())
        return false;
    if (candidate.split(u' ', Qt::SkipEmptyParts).size() < 2)
        return false;
    return !matches(PaperCheckPattern::ibid(), candidate);
}

void collectTitles(const QString &text, QStringList &titles, QSet<QString> &seen)
{
    if (!text.contains(u'*'))
        return;
    auto it = PaperCheckPattern::italic().regex.globalMatch(text);
    while (it.hasNext()) {
        // The first capture is compared and stored, while titleFlags uses the span of the whole
        // match.
        const QString candidate = it.next().captured(1).trimmed();
        if (isTitle(candidate) && !seen.contains(candidate)) {
            seen.insert(candidate);
            titles.append(candidate);
        }
    }
}

// Combining marks count as part of a word, so an accent stored as a separate character does not
// look like a word's end.
bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// Tells whether an occurrence should not be reported: it lies wholly inside an italic span,
// follows an opening or straight quotation mark, or is part of a longer word. “Old Roads North”
// found in “Old Roads Northern” is passed over because a letter follows it.
bool isPassedOver(const QString &text, qsizetype start, qsizetype end,
                  const std::vector<std::pair<qsizetype, qsizetype>> &italics)
{
    for (const auto &[from, to] : italics) {
        if (start >= from && end <= to)
            return true;
    }
    if (start > 0) {
        const QChar before = text[start - 1];
        if (before == u'“' || before == u'"' || before == u'‘' || isWordCharacter(before))
            return true;
    }
    return end < text.size() && isWordCharacter(text[end]);
}

// Where each title occurs in a text, in order of the titles and then of the
// places: every title is at least ten characters long, so the titles are
// found by their first ten, each place of the text looked up once, and a
// text costs its own length rather than its length times the titles.
class TitleFinder {
public:
    // Keeps a reference to the list, which must outlive the finder and stay unchanged, since the
    // index stores positions in it. Titles with the same first ten characters, such as “Old Roads
    // North” and “Old Roads South”, share one entry.
    explicit TitleFinder(const QStringList &titles) : m_titles(titles)
    {
        for (qsizetype i = 0; i < titles.size(); ++i)
            m_byStart[titles.at(i).first(keyLength)].append(i);
    }

    std::vector<std::vector<qsizetype>> occurrences(const QString &text) const
    {
        std::vector<std::vector<qsizetype>> found(size_t(m_titles.size()));
        // A text of 12 characters is tried at 0, 1 and 2; one shorter than ten is not searched at
        // all.
        for (qsizetype at = 0; at + keyLength <= text.size(); ++at) {
            const auto candidates = m_byStart.constFind(QStringView(text).sliced(at, keyLength).toString());
            if (candidates == m_byStart.cend())
                continue;
            for (const qsizetype title : *candidates) {
                // The key proves only the first ten characters, so the whole title is compared
                // before the place counts.
                if (QStringView(text).sliced(at).startsWith(m_titles.at(title)))
                    found[size_t(title)].push_back(at);
            }
        }
        return found;
    }

private:
    static constexpr qsizetype keyLength = 10;
    const QStringList &m_titles;
    QHash<QString, QList<qsizetype>> m_byStart;
};

std::vector<NoteFlag> titleFlags(const std::vector<Note> &notes, const PaperOutline &outline)
{
    QStringList titles;
    QSet<QString> seen;
    for (const PaperOutline::Block &block : outline.blocks) {
        // Definitions are left out here because their texts come from the notes below, with the
        // definition prefix already removed.
        if (!block.is(PaperOutline::Block::Kind::noteDefinition))
            collectTitles(block.text, titles, seen);
    }
    for (const Note &note : notes)
        collectTitles(note.text, titles, seen);

    std::vector<NoteFlag> flags;
    if (titles.isEmpty())
        return flags;
    const TitleFinder finder(titles);
    for (const Note &note : notes) {
        std::vector<std::pair<qsizetype, qsizetype>> italics;
        auto it = PaperCheckPattern::italic().regex.globalMatch(note.text);
        while (it.hasNext()) {
            const auto match = it.next();
            italics.emplace_back(match.capturedStart(0), match.capturedEnd(0));
        }
        const std::vector<std::vector<qsizetype>> occurrences = finder.occurrences(note.text);
        for (qsizetype t = 0; t < titles.size(); ++t) {
            const QString &title = titles.at(t);
            // Occurrences are taken one after another, each search going on
            // from the end of the one before.
            qsizetype from = 0;
            for (const qsizetype at : occurrences[size_t(t)]) {
                // Skips places that overlap the previous one. For a title of 10 characters found
                // at 5 and 12, passing over the first moves `from` to 15, so 12 is ignored.
                if (at < from)
                    continue;
                const qsizetype end = at + title.size();
                if (!isPassedOver(note.text, at, end, italics)) {
                    flags.push_back(flag(NoteFlag::Kind::unitalicizedTitle, note,
                                         QStringLiteral(" gives “") + title +
                                             QStringLiteral("” in plain type; the paper italicizes it elsewhere.")));
                    // One plain occurrence is enough: each title is reported at most once per
                    // note.
                    break;
                }
                from = end;
            }
        }
    }
    return flags;
}

} // namespace

// Returns each defined note once, ordered by its first marker in the outline, with unmentioned
// notes at the end in order of definition. Definitions a, b, c with markers c, a, c give c, a, b.
// If a label is defined twice, the first definition counts, and a marker without a definition is
// ignored.
std::vector<Note> notes(const PaperOutline &outline)
{
    QHash<QString, Note> defined;
    std::vector<QString> definitionOrder;
    for (const PaperOutline::Block &block : outline.blocks) {
        if (!block.is(PaperOutline::Block::Kind::noteDefinition) || defined.contains(block.kind.label))
            continue;
        QString text = block.text;
        text.remove(PaperCheckPattern::noteDefinitionPrefix().regex);
        defined.insert(block.kind.label, {block.kind.label, text, block.index});
        definitionOrder.push_back(block.kind.label);
    }
    std::vector<Note> ordered;
    QSet<QString> taken;
    for (const PaperOutline::Block &block : outline.blocks) {
        for (const QString &marker : block.markers) {
            const auto note = defined.constFind(marker);
            if (note != defined.cend() && !taken.contains(marker)) {
                taken.insert(marker);
                ordered.push_back(*note);
            }
        }
    }
    for (const QString &label : definitionOrder) {
        if (!taken.contains(label))
            ordered.push_back(defined.value(label));
    }
    return ordered;
}

// Cuts a note at semicolons outside round and square brackets, trims the pieces and drops empty
// ones. “A (x; y); B” gives “A (x; y)” and “B”, because the first semicolon is met at depth 1.
QStringList splitCitations(const QString &text)
{
    QStringList citations;
    QString current;
    int depth = 0;
    const auto finish = [&] {
        const QString trimmed = current.trimmed();
        if (!trimmed.isEmpty())
            citations.append(trimmed);
        current.clear();
    };
    for (const QChar c : text) {
        if (c == u'(' || c == u'[') {
            ++depth;
        } else if (c == u')' || c == u']') {
            // Stopping at 0 keeps a stray closing bracket from driving the depth negative, which
            // would prevent later semicolons from splitting.
            depth = std::max(depth - 1, 0);
        } else if (c == u';' && depth == 0) {
            finish();
            continue;
        }
        current.append(c);
    }
    finish();
    return citations;
}

// Names a citation in a message by its first italic title if it has one, and otherwise by its
// opening words, six at most, without asterisks.
QString citationLabel(const QString &citation)
{
    const auto italic = PaperCheckPattern::italic().regex.match(citation);
    if (italic.hasMatch())
        return QStringLiteral("*") + italic.captured(1) + QStringLiteral("*");
    QString plain = citation;
    plain.remove(u'*');
    const QStringList words = plain.split(u' ', Qt::SkipEmptyParts);
    return QStringLiteral("“") + words.first(std::min<qsizetype>(words.size(), 6)).join(u' ') +
        (words.size() >= 6 ? QStringLiteral("…") : QString()) + QStringLiteral("”");
}

std::vector<PaperCheck::NoteFlag> flags(const PaperOutline &outline)
{
    const std::vector<Note> ordered = notes(outline);
    if (ordered.empty())
        return {};
    std::vector<NoteFlag> all = ibidFlags(ordered);
    for (auto &&part : {locatorFlags(ordered), repeatedCitationFlags(ordered), titleFlags(ordered, outline)})
        all.insert(all.end(), part.begin(), part.end());
    // Labels are unique in the ordered list, so each maps to one position.
    QHash<QString, qsizetype> position;
    for (size_t i = 0; i < ordered.size(); ++i)
        position.insert(ordered[i].label, static_cast<qsizetype>(i));
    // The sort must be stable: flags on the same note then keep the order of the checks, with
    // Ibid. first, then locators, repeats and titles.
    std::stable_sort(all.begin(), all.end(), [&](const NoteFlag &a, const NoteFlag &b) {
        return position.value(a.note) < position.value(b.note);
    });
    return all;
}

} // namespace scrivet::ChicagoNoteCheck
