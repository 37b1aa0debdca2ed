/*
 * Turns the parsed elements of a Word document into body text in the dialect, together with its
 * blocks, notes, front matter and a summary. The top-level paragraphs are first judged as possible
 * headings, those candidates help to find where the front matter ends, the remaining elements are
 * rendered in order, and the notes they refer to come last. List counters and note numbers live in
 * members and advance during rendering, so the order of the calls decides the numbers. The
 * elements are used up on the way, so one assembler serves one run. The import form decides
 * whether inline markers are escaped and whether line breaks can stay.
 */
#include "word/reader/DocumentAssembler.h"

#include "core/DraftEscapes.h"
#include "core/Text.h"
#include "word/markdown/DocxMarkdown.h"

#include <QRegularExpression>

namespace scrivet {

namespace {

// With Unicode properties on, \d and \s also match digits and spaces outside ASCII, in line with
// the QChar::isDigit test in numberedHeadingLevel.
QRegularExpression pattern(const char *source)
{
    return QRegularExpression(QString::fromLatin1(source), QRegularExpression::UseUnicodePropertiesOption);
}

// The match must begin at the first character, but text may follow it.
bool startsWith(const QRegularExpression &expression, const QString &text)
{
    return expression.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
        .hasMatch();
}

ImportedBlock::ListMarker::Format listFormat(const QString &name)
{
    using Format = ImportedBlock::ListMarker::Format;
    if (name == u"decimal" || name == u"decimalZero" || name == u"decimalEnclosedParen" ||
        name == u"decimalEnclosedFullstop")
        return Format::decimal;
    if (name == u"lowerLetter")
        return Format::lowerLetter;
    if (name == u"upperLetter")
        return Format::upperLetter;
    // Every name not listed above becomes a bullet, including the empty name listMarker passes
    // when it finds no definition.
    return Format::bullet;
}

// Emphasis markers written around text: bold "**", italic "*".
enum class Marker { bold, italic };

QStringView markerText(Marker marker)
{
    return marker == Marker::bold ? u"**" : u"*";
}

// Writes segments as the dialect's inline text: white space always sits
// outside the markers, and markers never span a note reference or a
// placeholder. Literal markers are escaped in the current form.
class InlineRenderer {
public:
    explicit InlineRenderer(ImportForm form) : m_form(form) { }

    // Splits a segment into leading space, core and trailing space, and writes only the core
    // inside markers. The trailing space waits in m_pending until the next switch: bold "foo "
    // followed by plain "bar" gives "**foo** bar".
    void text(const Segment &segment)
    {
        const QString escaped =
            m_form == ImportForm::current ? draftEscapes::escapingInlineMarkers(segment.value) : segment.value;
        const QStringView value = escaped;
        qsizetype start = 0;
        qsizetype end = value.size();
        while (start < end && value[start].isSpace())
            ++start;
        // A blank segment changes no markers, so bold "a", plain " " and bold "b" stay one run,
        // "**a b**".
        if (start == end) {
            m_pending.append(value);
            return;
        }
        while (end > start && value[end - 1].isSpace())
            --end;
        m_pending.append(value.first(start));
        QList<Marker> wanted;
        if (segment.bold)
            wanted.append(Marker::bold);
        if (segment.italic)
            wanted.append(Marker::italic);
        switchTo(wanted);
        m_output.append(value.sliced(start, end - start));
        // A copy is needed because `value` only views `escaped`, which ends with this call.
        m_pending = value.sliced(end).toString();
    }

    // Writes markup such as "[^1]" unescaped, after closing all open markers.
    void literal(const QString &text)
    {
        switchTo({});
        m_output.append(text);
    }

    // The paragraph's text. A line break stays when `keepLineBreaks` says
    // so and the form keeps breaks, and otherwise becomes a space; breaks
    // never leave a blank line, which would end the paragraph.
    QString finish(bool keepLineBreaks)
    {
        // Space still waiting here is trailing space, so it is dropped before the last markers are
        // closed.
        m_pending.clear();
        switchTo({});
        if (keepLineBreaks && m_form == ImportForm::current)
            dropBlankLines();
        else
            m_output.replace(u'\n', u' ');
        QString result = text::trimmed(m_output);
        result.squeeze();
        return result;
    }

private:
    void dropBlankLines()
    {
        if (!m_output.contains(u'\n'))
            return;
        QStringList kept;
        for (const QStringView line : QStringView(m_output).split(u'\n')) {
            if (!text::isBlank(line))
                kept.append(line.toString());
        }
        m_output = kept.join(u'\n');
    }

    // Keeps the outer markers that are still wanted, closes the rest from the inside out, writes
    // the waiting space and then opens what is missing. Going from bold and italic to italic alone
    // closes both, since bold is the outer one: "**a *b*** *c*".
    void switchTo(const QList<Marker> &wanted)
    {
        qsizetype kept = 0;
        while (kept < m_stack.size() && wanted.contains(m_stack[kept]))
            ++kept;
        while (m_stack.size() > kept)
            m_output.append(markerText(m_stack.takeLast()));
        m_output.append(m_pending);
        m_pending.clear();
        for (const Marker marker : {Marker::bold, Marker::italic}) {
            if (wanted.contains(marker) && !m_stack.contains(marker)) {
                m_output.append(markerText(marker));
                m_stack.append(marker);
            }
        }
    }

    ImportForm m_form;
    QString m_output;
    // White space held back until it is known which markers close before it and which open after
    // it.
    QString m_pending;
    // The open markers, outermost first.
    QList<Marker> m_stack;
};

// Visits a paragraph itself, or the paragraphs of a table row by row and cell by cell. An element
// that is not a paragraph is taken to be a table.
void forEachParagraph(const SourceElement &element, const std::function<void(const ParsedParagraph &)> &visit)
{
    if (const auto *paragraph = std::get_if<ParsedParagraph>(&element)) {
        visit(*paragraph);
        return;
    }
    for (const auto &row : std::get<ParsedTable>(element).rows) {
        for (const auto &cell : row) {
            for (const ParsedParagraph &paragraph : cell)
                visit(paragraph);
        }
    }
}

} // namespace

DocumentAssembler::DocumentAssembler(std::vector<SourceElement> elements, DocxStyleSheet styles,
                                     QHash<QString, QList<ParsedParagraph>> notes, Numbering numbering, ImportForm form)
    : m_elements(std::move(elements))
    , m_styles(std::move(styles))
    , m_notes(std::move(notes))
    , m_numbering(std::move(numbering))
    , m_form(form)
{
}

// Walks the style chain and takes the first name that gives a level, so a style that only builds
// on a heading style counts too. Level 1 is kept for the title: "heading 1" gives 2, "heading 4"
// gives 5, and 5 to 9 all give 6.
std::optional<int> DocumentAssembler::styleHeadingLevel(const DocxStyleSheet &styles,
                                                        const std::optional<QString> &styleID)
{
    for (const auto *style : styles.chain(styleID)) {
        if (!style->type.isEmpty() && style->type != u"paragraph")
            continue;
        const QString name = style->name.toLower();
        if (name == u"title")
            return 1;
        if (name.startsWith(u"heading ")) {
            const QStringView digits = QStringView(name).sliced(8);
            // The digits are checked first because toInt would also accept a sign or spaces. A
            // number too large for int clears `ok`, and the walk goes on to the next style.
            bool ok = !digits.isEmpty() &&
                std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
            const int n = ok ? digits.toInt(&ok) : 0;
            if (ok && n >= 1 && n <= 9)
                return n <= 4 ? n + 1 : 6;
        }
    }
    return std::nullopt;
}

// Reads a level from a typed number: "2a." and "2.1" give 3, "2. Methods" and "3 & 4." give 2, and
// a bare "2020" gives none.
std::optional<int> DocumentAssembler::numberedHeadingLevel(const QString &text)
{
    if (text.isEmpty() || !text.front().isDigit())
        return std::nullopt;
    static const QRegularExpression subsection = pattern("\\d+[a-z]\\.|\\d+\\.\\d+");
    static const QRegularExpression section = pattern("\\d+\\.(\\s|$)|\\d+ & \\d+\\.");
    if (startsWith(subsection, text))
        return 3;
    if (startsWith(section, text))
        return 2;
    return std::nullopt;
}

// A heading style decides at once, whatever the text looks like. Without one, the paragraph must
// look like a heading: at most 15 words, no placeholder and all visible text bold.
std::optional<DocumentAssembler::HeadingCandidate> DocumentAssembler::headingCandidate(const DocxStyleSheet &styles,
                                                                                       const ParsedParagraph &paragraph)
{
    const QString plain = paragraph.plainText();
    if (plain.isEmpty())
        return std::nullopt;
    const std::optional<int> numberedLevel = numberedHeadingLevel(plain);
    if (const auto level = styleHeadingLevel(styles, paragraph.styleID))
        return HeadingCandidate{*level, true, numberedLevel.has_value()};
    const qsizetype words = DocxMarkdown::plainWordCount(plain);
    if (words > 15 || paragraph.hasPlaceholder())
        return std::nullopt;
    bool anyText = false;
    for (const Segment &segment : paragraph.segments) {
        // Blank text and note references say nothing about boldness, so a plain space between bold
        // words does not rule a heading out.
        if (segment.kind != Segment::Kind::text || text::isBlank(segment.value))
            continue;
        if (!segment.bold)
            return std::nullopt;
        anyText = true;
    }
    if (!anyText)
        return std::nullopt;
    // A bold "Table 3" or "Fig. 2" labels a table or figure and does not open a section.
    static const QRegularExpression caption = pattern("(Table|Figure|Fig\\.|Exhibit|Chart|Map)\\s+\\d+");
    if (startsWith(caption, plain))
        return std::nullopt;
    // From nine words on, closing punctuation marks a bold sentence. Shorter text such as "What
    // changed?" can still be a heading.
    if (words >= 9 && (plain.endsWith(u'.') || plain.endsWith(u'?') || plain.endsWith(u'!')))
        return std::nullopt;
    return HeadingCandidate{numberedLevel.value_or(2), false, numberedLevel.has_value()};
}

// Returns the index of the first body element, or 0 when there is no front matter. Front matter
// must end at a page break and be small beside the text that follows.
int DocumentAssembler::frontMatterEnd(const std::vector<std::optional<HeadingCandidate>> &candidates) const
{
    const int count = int(m_elements.size());
    // An entry i means a page break just before element i. Breaks before the first element or
    // after the last divide nothing and are left out.
    QList<int> breaks;
    for (int i = 0; i < count; ++i) {
        const auto *paragraph = std::get_if<ParsedParagraph>(&m_elements[i]);
        if (!paragraph)
            continue;
        if (paragraph->pageBreakBefore && i > 0 && i < count)
            breaks.append(i);
        if (paragraph->pageBreakAfter && i + 1 > 0 && i + 1 < count)
            breaks.append(i + 1);
    }
    if (breaks.isEmpty())
        return 0;
    const int first = *std::min_element(breaks.begin(), breaks.end());

    // The body's start is sought from the surest sign to the weakest: a styled heading below title
    // level, then a bold heading with a typed number, then any candidate from the first break on.
    // The first two searches cover the whole document.
    std::optional<int> bodyStart;
    for (int i = 0; i < count && !bodyStart; ++i) {
        if (candidates[i] && candidates[i]->fromStyle && candidates[i]->level >= 2)
            bodyStart = i;
    }
    for (int i = 0; i < count && !bodyStart; ++i) {
        if (candidates[i] && !candidates[i]->fromStyle && candidates[i]->numbered)
            bodyStart = i;
    }
    for (int i = first; i < count && !bodyStart; ++i) {
        if (candidates[i])
            bodyStart = i;
    }
    // Without a sign of the body this is 0, and since every break is at 1 or later, no front
    // matter is found.
    const int start = bodyStart.value_or(0);

    // Takes the last break that is not past the body's start, so a cover page and a contents page
    // both count as front matter.
    int end = 0;
    for (const int b : breaks) {
        if (b <= start)
            end = std::max(end, b);
    }
    if (end == 0)
        return 0;
    qsizetype before = 0;
    qsizetype after = 0;
    for (int i = 0; i < count; ++i) {
        qsizetype &total = i < end ? before : after;
        forEachParagraph(m_elements[i],
                         [&](const ParsedParagraph &p) { total += DocxMarkdown::plainWordCount(p.plainText()); });
    }
    // The rest must have at least twice as many words: 300 words of front matter need 600 after
    // them, or everything is treated as body.
    return after >= 2 * before ? end : 0;
}

// Finds the paragraph's list and level and advances that list's counters. Because of this it must
// be called once for each list paragraph, in document order.
std::optional<ImportedBlock::ListMarker> DocumentAssembler::listMarker(const ParsedParagraph &paragraph)
{
    const QList<const DocxStyleSheet::Style *> chain = m_styles.chain(paragraph.styleID);
    const auto numberedStyle = std::find_if(
        chain.begin(), chain.end(), [](const DocxStyleSheet::Style *style) { return style->numID.has_value(); });
    QString id;
    int level = 0;
    // The paragraph's own list goes before the style's. If it names a list but no level, the level
    // still comes from the nearest style that has numbering.
    if (paragraph.numID) {
        id = *paragraph.numID;
        if (paragraph.numLevel)
            level = *paragraph.numLevel;
        else if (numberedStyle != chain.end())
            level = (*numberedStyle)->numLevel.value_or(0);
    } else {
        if (numberedStyle == chain.end())
            return std::nullopt;
        id = *(*numberedStyle)->numID;
        level = paragraph.numLevel.value_or((*numberedStyle)->numLevel.value_or(0));
    }
    // In Word's format the id 0 switches off numbering that a style would otherwise bring.
    if (id == u"0")
        return std::nullopt;
    // The counters have nine places, so the level must be 0 to 8 before it is used as an index.
    level = std::clamp(level, 0, 8);
    auto counters = m_listCounters.find(id);
    // Counters belong to the list id, so a list goes on counting after other text. An item
    // restarts the deeper levels: items at levels 0, 1, 1, 0, 1 get the numbers 1, 1, 2, 2, 1.
    if (counters == m_listCounters.end())
        counters = m_listCounters.insert(id, std::array<int, 9>{});
    (*counters)[level] += 1;
    for (int deeper = level + 1; deeper < 9; ++deeper)
        (*counters)[deeper] = 0;
    QString format;
    if (const auto abstract = m_numbering.instances.constFind(id); abstract != m_numbering.instances.cend()) {
        if (const auto levels = m_numbering.formats.constFind(*abstract); levels != m_numbering.formats.cend())
            format = levels->value(level);
    }
    return ImportedBlock::ListMarker{level, listFormat(format), (*counters)[level]};
}

// Numbers a note at its first reference and gives the same number to later ones. A key without a
// note gives nothing and uses up no number.
std::optional<QString> DocumentAssembler::noteMarker(const QString &key)
{
    if (!m_notes.contains(key))
        return std::nullopt;
    // 0 means not numbered yet. Numbers start at 1 and equal the key's position in m_noteSequence
    // plus one, which assemble relies on.
    int number = m_noteNumbers.value(key);
    if (number == 0) {
        m_noteSequence.append(key);
        number = int(m_noteSequence.size());
        m_noteNumbers.insert(key, number);
    }
    return QStringLiteral("[^%1]").arg(number);
}

// References inside a note are dropped, so rendering the notes never adds to m_noteSequence while
// assemble walks through it. Line breaks in a note become spaces.
QString DocumentAssembler::renderInline(const QList<Segment> &segments, bool inNote)
{
    InlineRenderer renderer(m_form);
    for (const Segment &segment : segments) {
        switch (segment.kind) {
        case Segment::Kind::text: renderer.text(segment); break;
        case Segment::Kind::noteReference:
            if (!inNote) {
                if (const auto marker = noteMarker(segment.value))
                    renderer.literal(*marker);
            }
            break;
        case Segment::Kind::placeholder: renderer.literal(segment.value); break;
        }
    }
    return renderer.finish(!inNote);
}

// Tells whether the first thing renderInline writes comes from a text segment. Blank text, unknown
// notes and empty placeholders are passed over because they put nothing visible in front.
bool DocumentAssembler::opensWithText(const QList<Segment> &segments) const
{
    for (const Segment &segment : segments) {
        switch (segment.kind) {
        case Segment::Kind::text:
            if (!text::trimmed(segment.value).isEmpty())
                return true;
            break;
        case Segment::Kind::noteReference:
            if (m_notes.contains(segment.value))
                return false;
            break;
        case Segment::Kind::placeholder:
            if (!segment.value.isEmpty())
                return false;
            break;
        }
    }
    return false;
}

// Writes no emphasis markers, and turns line breaks into spaces because a heading takes one line.
QString DocumentAssembler::headingText(const ParsedParagraph &paragraph)
{
    QString text;
    for (const Segment &segment : paragraph.segments) {
        if (segment.kind == Segment::Kind::text)
            text.append(m_form == ImportForm::current ? draftEscapes::escapingInlineMarkers(segment.value)
                                                      : segment.value);
        else if (segment.kind == Segment::Kind::placeholder)
            text.append(segment.value);
        else if (const auto marker = noteMarker(segment.value))
            text.append(*marker);
    }
    text.replace(u'\n', u' ');
    return text::trimmed(text);
}

// Renders a table as pipe rows with the first row as its head, or gives nothing when no cell has
// text. References in cells are numbered like those in paragraphs, so tables must be rendered in
// their turn.
std::optional<ImportedBlock> DocumentAssembler::renderTable(const ParsedTable &table, int sourceIndex)
{
    QList<QStringList> rows;
    int columns = 0;
    bool anyText = false;
    for (const auto &row : table.rows) {
        if (row.isEmpty())
            continue;
        QStringList cells;
        for (const auto &cell : row) {
            QStringList parts;
            for (const ParsedParagraph &paragraph : cell) {
                const QString rendered = renderInline(paragraph.segments, false);
                if (!rendered.isEmpty())
                    parts.append(rendered);
            }
            QString text = parts.join(u' ');
            // A row takes one line, so breaks kept by renderInline have to go. A "|" in the text
            // is escaped so that it does not start a new cell.
            text.replace(u'\n', u' ');
            text.replace(QStringLiteral("|"), QStringLiteral("\\|"));
            anyText = anyText || !text.isEmpty();
            cells.append(text);
        }
        columns = std::max(columns, int(cells.size()));
        rows.append(cells);
    }
    if (rows.isEmpty() || !anyText)
        return std::nullopt;
    QStringList lines;
    // The row is taken by value because short rows are padded to the widest one; a row of two
    // cells in a table of three gets an empty third.
    const auto writeRow = [&](QStringList cells) {
        while (cells.size() < columns)
            cells.append(QString());
        lines.append(QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |"));
    };
    writeRow(rows.first());
    writeRow(QStringList(columns, QStringLiteral("---")));
    for (qsizetype i = 1; i < rows.size(); ++i)
        writeRow(rows[i]);
    // The row count leaves out the separator line.
    return ImportedBlock{ImportedBlock::Kind::table(int(rows.size()), columns), lines.join(u'\n'), sourceIndex};
}

// Uses plain text and never calls noteMarker, so a note referred to only in the front matter gets
// no number and is not among the document's notes. Table cells are separated by tabs and rows by
// line feeds.
QString DocumentAssembler::frontMatterLine(const SourceElement &element)
{
    if (const auto *paragraph = std::get_if<ParsedParagraph>(&element))
        return paragraph->plainText();
    QStringList rows;
    for (const auto &row : std::get<ParsedTable>(element).rows) {
        QStringList cells;
        for (const auto &cell : row) {
            QStringList texts;
            for (const ParsedParagraph &paragraph : cell)
                texts.append(paragraph.plainText());
            cells.append(texts.join(u' '));
        }
        rows.append(cells.join(u'\t'));
    }
    return text::trimmed(rows.join(u'\n'));
}

ImportedDocument DocumentAssembler::assemble()
{
    ImportedDocument document;
    ImportSummary &summary = document.summary;
    const int count = int(m_elements.size());
    // The candidates keep the index of their element, so both loops below can use them while
    // elements are emptied but not removed.
    std::vector<std::optional<HeadingCandidate>> candidates(count);
    for (int i = 0; i < count; ++i) {
        if (const auto *paragraph = std::get_if<ParsedParagraph>(&m_elements[i]))
            candidates[i] = headingCandidate(m_styles, *paragraph);
    }
    const int end = frontMatterEnd(candidates);

    for (int i = 0; i < end; ++i) {
        const QString line = frontMatterLine(m_elements[i]);
        if (!line.isEmpty())
            document.frontMatter.append(line);
        // An empty paragraph takes the element's place, which frees its content and keeps the
        // indexes.
        m_elements[i] = ParsedParagraph();
    }

    for (int i = end; i < count; ++i) {
        // Takes the element out of the list so that its memory is freed at the end of this round,
        // while the output grows.
        const SourceElement element = std::exchange(m_elements[i], ParsedParagraph());
        if (const auto *table = std::get_if<ParsedTable>(&element)) {
            if (auto block = renderTable(*table, i)) {
                ++summary.tableCount;
                document.blocks.append(std::move(*block));
            }
            continue;
        }
        const ParsedParagraph &paragraph = std::get<ParsedParagraph>(element);
        // A paragraph skipped here reaches neither listMarker nor noteMarker, so it uses up no
        // list or note number.
        if (!paragraph.hasVisibleText() && !paragraph.hasPlaceholder())
            continue;
        if (const auto &candidate = candidates[i]) {
            int level = candidate->level;
            // An unnumbered bold line that is centred and comes before any other block is taken as
            // the title. A level from a style is left as it is.
            if (!candidate->fromStyle && !candidate->numbered && paragraph.centered && document.blocks.isEmpty())
                level = 1;
            const QString text = headingText(paragraph);
            document.blocks.append({ImportedBlock::Kind::heading(level), QString(level, u'#') + u' ' + text, i});
            // The summary keeps the heading's plain text, without the escapes and note markers of
            // the block. Headings also never reach listMarker, so they do not advance a list.
            summary.headings.append({paragraph.plainText(), level, candidate->fromStyle});
            continue;
        }
        const auto marker = listMarker(paragraph);
        QString markdown = renderInline(paragraph.segments, false);
        // Only the writer's own text can look like a block marker; a note
        // reference that opens the paragraph is a real reference.
        if (opensWithText(paragraph.segments))
            markdown = draftEscapes::escapingLeadingMarker(std::move(markdown));
        document.blocks.append({ImportedBlock::Kind::paragraph(), std::move(markdown), i, marker});
        // List items are counted here too, while headings and tables are not.
        ++summary.paragraphCount;
    }
    m_elements.clear();

    // Runs after all blocks because only then is the list of referenced notes complete. Notes
    // nobody refers to do not appear.
    for (qsizetype index = 0; index < m_noteSequence.size(); ++index) {
        const QString &key = m_noteSequence[index];
        QStringList parts;
        for (const ParsedParagraph &paragraph : m_notes.value(key)) {
            const QString rendered = renderInline(paragraph.segments, true);
            if (!rendered.isEmpty())
                parts.append(rendered);
        }
        // Only paragraphs that rendered to some text count as joined.
        if (parts.size() > 1)
            ++summary.joinedMultiParagraphNoteCount;
        // The key "endnote:5" gives an endnote with the id "5". A key without a colon gives an
        // empty id, and every kind other than "endnote" is a footnote.
        const qsizetype colon = key.indexOf(u':');
        const QStringView kindWord = colon < 0 ? QStringView(key) : QStringView(key).first(colon);
        document.notes.append({int(index + 1),
                               kindWord == u"endnote" ? ImportedNote::Kind::endnote : ImportedNote::Kind::footnote,
                               colon < 0 ? QString() : key.sliced(colon + 1), parts.join(u' ')});
    }

    // An estimate that spares the body repeated growth: 2 is the blank line between blocks, and 16
    // covers that line, the "[^" and "]: " of a definition and up to nine digits.
    qsizetype size = 0;
    for (const ImportedBlock &block : std::as_const(document.blocks))
        size += block.markdown.size() + 2;
    for (const ImportedNote &note : std::as_const(document.notes))
        size += note.markdown.size() + 16;
    document.bodyMarkdown.reserve(size);
    bool first = true;
    // Writes the blank line before every part but the first, so the body neither starts nor ends
    // with one.
    const auto separate = [&] {
        if (!first)
            document.bodyMarkdown.append(QStringLiteral("\n\n"));
        first = false;
    };
    for (const ImportedBlock &block : std::as_const(document.blocks)) {
        separate();
        document.bodyMarkdown.append(block.markdown);
    }
    for (const ImportedNote &note : std::as_const(document.notes)) {
        separate();
        document.bodyMarkdown.append(QStringLiteral("[^%1]: ").arg(note.number) + note.markdown);
    }

    summary.noteCount = int(document.notes.size());
    summary.frontMatterParagraphCount = int(document.frontMatter.size());
    // Counted on the finished body, so the front matter is not included. The two flags leave out a
    // closing word count line and paragraphs starting with "# ".
    summary.academicWordCount = DocxMarkdown::wordCount(document.bodyMarkdown, true, true);
    return document;
}

} // namespace scrivet
