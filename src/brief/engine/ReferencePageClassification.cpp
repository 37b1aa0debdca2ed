// Classifying the pages of a reference document from their text.

#include "brief/engine/PDFReferenceImporter.h"

namespace scrivet {

namespace {

// Keys must be written as headingLetters builds them: capitals only, no spaces or punctuation, at
// most 24 letters. "Table of Contents" is therefore found as TABLEOFCONTENTS.
const QHash<QString, ReferencePageKind> &headingKinds()
{
    using K = ReferencePageKind;
    static const QHash<QString, ReferencePageKind> table{
        {QStringLiteral("CONTENTS"), K::contents},
        {QStringLiteral("TABLEOFCONTENTS"), K::contents},
        {QStringLiteral("ACKNOWLEDGMENTS"), K::acknowledgments},
        {QStringLiteral("ACKNOWLEDGEMENTS"), K::acknowledgments},
        {QStringLiteral("ACKNOWLEDGMENT"), K::acknowledgments},
        {QStringLiteral("PREFACE"), K::preface},
        {QStringLiteral("FOREWORD"), K::foreword},
        {QStringLiteral("FOREWARD"), K::foreword},
        {QStringLiteral("NOTES"), K::notes},
        {QStringLiteral("ENDNOTES"), K::notes},
        {QStringLiteral("BIBLIOGRAPHY"), K::bibliography},
        {QStringLiteral("SELECTEDBIBLIOGRAPHY"), K::bibliography},
        {QStringLiteral("REFERENCES"), K::bibliography},
        {QStringLiteral("WORKSCITED"), K::bibliography},
        {QStringLiteral("INDEX"), K::index},
        {QStringLiteral("GLOSSARY"), K::glossary},
        {QStringLiteral("GLOSSARYOFTERMS"), K::glossary},
        {QStringLiteral("KEYTERMS"), K::glossary},
        {QStringLiteral("DEFINITIONS"), K::glossary},
    };
    return table;
}

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start).toString();
}

// Whether a line is a numbered heading: a chapter or section number
// ("1", "2.", "3.1") and a few words, as a typeset manual opens its chapters.
bool isNumberedHeading(QStringView line)
{
    qsizetype i = 0;
    bool digits = false;
    // A dot is accepted only after a digit, so "3.1 Verbs" passes and ".5 Verbs" fails. The number
    // must be followed by a space and a title, which rules out a bare page number.
    while (i < line.size() && (line.at(i).isDigit() || (digits && line.at(i) == u'.'))) {
        digits = digits || line.at(i).isDigit();
        ++i;
    }
    if (!digits || i == line.size() || !line.at(i).isSpace())
        return false;
    const QStringView title = line.sliced(i).trimmed();
    const qsizetype words = title.split(u' ', Qt::SkipEmptyParts).size();
    return !title.isEmpty() && title.front().isLetter() && words <= 10;
}

// Whether a line is running prose: a paragraph of at least twelve words with
// a sentence in it, as no contents or index entry is.
bool isRunningText(QStringView line)
{
    // The word count comes first, so a heading or short entry fails whatever its punctuation.
    if (line.split(u' ', Qt::SkipEmptyParts).size() < 12)
        return false;
    const QStringView trimmed = line.trimmed();
    const QChar last = trimmed.back();
    return last == u'.' || last == u'?' || last == u'!' || trimmed.contains(QStringLiteral(". "));
}

// Letters of a heading line, uppercased; absent past 24 letters.
std::optional<QString> headingLetters(const QString &line)
{
    QString letters;
    for (QChar c : line.toUpper()) {
        if (c.isLetter())
            letters += c;
        // Stops reading as soon as a line is too long for a heading, which spares most of a long
        // paragraph.
        if (letters.size() > 24)
            return std::nullopt;
    }
    return letters;
}

} // namespace

// Compares letters only, so "Notes 214" still gives notes. The exact table comes before the looser
// "INDEX" ending, and a line of more than 24 letters has no kind whatever it ends in.
std::optional<ReferencePageKind> PDFReferenceImporter::headingKind(const QString &line)
{
    const std::optional<QString> letters = headingLetters(line);
    if (!letters)
        return std::nullopt;
    const auto found = headingKinds().constFind(*letters);
    if (found != headingKinds().cend())
        return *found;
    // "Concept Index", "Function and Data Index".
    if (letters->endsWith(QLatin1StringView("INDEX")))
        return ReferencePageKind::index;
    return std::nullopt;
}

// Ignores case and needs only the beginning of the line, so "Chapter 4: Verbs" counts. pageLead
// asks this only when no heading kind was found.
bool PDFReferenceImporter::startsBodyMatter(const QString &line)
{
    const QString upper = trimmedSpacesAndTabs(line.toUpper());
    for (const char *opener : {"CHAPTER", "APPENDIX", "PART", "SECTION", "INTRODUCTION", "CONCLUSION"}) {
        if (upper.startsWith(QLatin1StringView(opener)))
            return true;
    }
    return false;
}

ReferencePageLead PDFReferenceImporter::pageLead(QStringView page)
{
    QStringList lines;
    // Reads no further than the second non-blank line. `start` may equal the page size, after a
    // final line break or on an empty page, and then gives one empty slice; the next step goes
    // past the end and stops the loop.
    for (qsizetype start = 0; lines.size() < 2 && start <= page.size();) {
        qsizetype end = page.indexOf(u'\n', start);
        if (end < 0)
            end = page.size();
        const QString trimmed = trimmedSpacesAndTabs(page.sliced(start, end - start));
        if (!trimmed.isEmpty())
            lines.append(trimmed);
        start = end + 1;
    }
    if (lines.isEmpty())
        return {true, std::nullopt};
    const bool runningText = lines.size() > 1 && isRunningText(lines.at(1));
    // The first line decides; the second is tried only when the first has no kind, as when another
    // line stands above the heading. "Index" itself is in the table and stays an index even over
    // prose.
    std::optional<ReferencePageKind> kind = headingKind(lines.at(0));
    // A heading that only ends in "Index" ("Consumer Price Index") opens
    // body text when prose follows it.
    if (kind == ReferencePageKind::index && runningText &&
        !headingKinds().contains(headingLetters(lines.at(0)).value_or(QString())))
        kind = std::nullopt;
    else if (!kind && lines.size() > 1)
        kind = headingKind(lines.at(1));
    // A numbered heading over running text opens a chapter, even among the
    // first pages, where a contents page could run on.
    if (!kind && (startsBodyMatter(lines.at(0)) || (isNumberedHeading(lines.at(0)) && runningText)))
        kind = ReferencePageKind::body;
    // A page may leave here without a kind; pageKinds then settles it from the pages before it.
    return {false, kind};
}

std::vector<ReferencePageKind> PDFReferenceImporter::pageKinds(const QStringList &pages)
{
    std::vector<ReferencePageLead> leads;
    leads.reserve(size_t(pages.size()));
    for (const QString &page : pages)
        leads.push_back(pageLead(page));
    return pageKinds(leads);
}

// Goes through the pages in order, letting a page without its own kind continue the section before
// it, then goes back over the opening pages. The result has one kind per lead, in the same order.
std::vector<ReferencePageKind> PDFReferenceImporter::pageKinds(const std::vector<ReferencePageLead> &leads)
{
    const qsizetype count = qsizetype(leads.size());
    // Front matter can run on only within the first third: 10 of 30 pages. Under three pages the
    // limit is 1, even for an empty document, hence the std::min in the later loop.
    const qsizetype frontLimit = count < 3 ? 1 : count / 3;
    std::vector<ReferencePageKind> kinds;
    kinds.reserve(size_t(count));
    ReferencePageKind previous = ReferencePageKind::body;
    for (qsizetype i = 0; i < count; ++i) {
        const ReferencePageLead &lead = leads[size_t(i)];
        // A blank page leaves `previous` alone, so a bibliography continues after it.
        if (lead.blank) {
            kinds.push_back(ReferencePageKind::blank);
            continue;
        }
        std::optional<ReferencePageKind> kind = lead.kind;
        if (!kind) {
            // Back matter runs on until a page has its own kind, while front matter stops at the
            // limit. Of 12 pages the limit is 4: after a front heading on page 3, an unmarked page
            // 4 continues it and an unmarked page 5 is body.
            if (isBackKind(previous))
                kind = previous;
            else if (isFrontKind(previous))
                kind = i < frontLimit ? previous : ReferencePageKind::body;
            else
                kind = ReferencePageKind::body;
        }
        kinds.push_back(*kind);
        previous = *kind;
    }
    // Body pages before the last front page in the opening third become front matter, such as an
    // unmarked title page before the contents. Without this step pageSuggestion would select them.
    // Blank pages and those with another kind keep it.
    std::optional<qsizetype> lastFront;
    for (qsizetype i = 0; i < std::min(frontLimit, count); ++i) {
        if (isFrontKind(kinds[size_t(i)]))
            lastFront = i;
    }
    if (lastFront) {
        for (qsizetype i = 0; i < *lastFront; ++i) {
            if (kinds[size_t(i)] == ReferencePageKind::body)
                kinds[size_t(i)] = ReferencePageKind::frontMatter;
        }
    }
    return kinds;
}

} // namespace scrivet
