/*
 * Reads a small Markdown dialect: paragraphs, headings, tables, note references and definitions,
 * figure and equation placeholders, and bold or italic stars. Inline text goes through three
 * steps: it is cut into tokens, star runs are matched into spans, and the tokens are then walked
 * with running depths to give styled pieces. Word counting takes its own path over views of the
 * text and strips markers instead of building pieces. Tables have two cell splitters that share
 * one walk over the characters, one used for counting and one for reading rows. Nothing is kept
 * between calls except compiled patterns.
 */
#include "word/markdown/DocxMarkdown.h"

#include "core/Text.h"

#include <QRegularExpression>
#include <vector>

namespace scrivet {

namespace {

// An empty line counts as blank too, since all_of is true for an empty range.
bool isBlankLine(QStringView line)
{
    return std::all_of(line.begin(), line.end(), text::isSpaceWithinLine);
}

// "[^" + one or more characters that are neither "]" nor white space + "]",
// starting at `at`; the length of the reference, or 0.
qsizetype noteReferenceLength(QStringView text, qsizetype at)
{
    // "[^12]" gives 5, while "[^]" and "[^a b]" give 0. Letters are accepted, so this is wider
    // than the digits-only references that tokens() turns into notes.
    if (at + 1 >= text.size() || text[at] != u'[' || text[at + 1] != u'^')
        return 0;
    qsizetype i = at + 2;
    while (i < text.size() && text[i] != u']' && !text[i].isSpace())
        ++i;
    if (i == at + 2 || i >= text.size() || text[i] != u']')
        return 0;
    return i + 1 - at;
}

// Removes whole references, so "word [^3]" counts as one word. Most of the cost is avoided by
// returning early when no "[^" occurs.
QString withoutNoteReferences(const QString &text)
{
    if (!text.contains(QStringLiteral("[^")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (const qsizetype length = noteReferenceLength(text, i)) {
            i += length;
            continue;
        }
        out.append(text[i]);
        ++i;
    }
    return out;
}

// After one optional colon at each end, at least three dashes and nothing else must remain:
// ":---:" passes, ":--:" does not. Callers that have not trimmed the cell pass true for the space.
bool isSeparatorCell(QStringView cell, bool allowSurroundingSpace)
{
    QStringView core = cell;
    if (allowSurroundingSpace) {
        while (!core.isEmpty() && core.front().isSpace())
            core = core.sliced(1);
        while (!core.isEmpty() && core.back().isSpace())
            core.chop(1);
    }
    if (core.startsWith(u':'))
        core = core.sliced(1);
    if (core.endsWith(u':'))
        core.chop(1);
    return core.size() >= 3 && std::all_of(core.begin(), core.end(), [](QChar c) { return c == u'-'; });
}

// The character walk shared by both cell splitters: "\|" is a literal bar,
// any other backslash stays, an unescaped bar ends a cell.
QStringList splitCells(QStringView row)
{
    // The result has at least one cell, and outer bars yield empty ones: "|a|b|" splits into "",
    // "a", "b", "". Callers have to deal with those edge cells.
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < row.size(); ++i) {
        const QChar c = row[i];
        if (c == u'\\' && i + 1 < row.size()) {
            // A backslash and the character after it are consumed together, so in "\\|" the second
            // backslash can't escape the bar, and the bar ends the cell.
            if (row[i + 1] != u'|')
                cell.append(c);
            cell.append(row[i + 1]);
            ++i;
        } else if (c == u'|') {
            cells.append(cell);
            cell.clear();
        } else {
            cell.append(c);
        }
    }
    cells.append(cell);
    return cells;
}

bool endsWithUnescapedBar(QStringView row)
{
    return row.endsWith(u'|') && !(row.size() >= 2 && row[row.size() - 2] == u'\\');
}

// Decides which characters a backslash can escape. It takes a full code point so that symbols
// stored as a surrogate pair are classed correctly.
bool isPunctuationOrSymbol(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other: return true;
    default: return false;
    }
}

// The code point at `at` and how many UTF-16 units it takes.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2};
    // A lone surrogate comes back as itself with width 1, so the caller still moves forward and
    // never reads past the end.
    return {c.unicode(), 1};
}

// One stretch of a paragraph. Only delimiters use the last four fields; remaining starts as the
// length of the star run and falls as spans use up stars, and what is left is shown as literal
// stars.
struct Token {
    enum class Kind { text, note, placeholder, delimiter };
    Kind kind = Kind::text;
    QString text;
    int note = 0;
    int count = 0;
    int remaining = 0;
    bool canOpen = false;
    bool canClose = false;
};

// open and close are indexes into the token list, not text positions. Both name delimiter tokens,
// and the styled tokens lie strictly between them.
struct Span {
    qsizetype open = 0;
    qsizetype close = 0;
    bool bold = false;
};

std::vector<Token> tokens(QStringView paragraph)
{
    std::vector<Token> found;
    QString buffer;
    // Has to run before any other kind of token is added, or the buffered text would land after
    // it.
    const auto flush = [&] {
        if (buffer.isEmpty())
            return;
        found.push_back({Token::Kind::text, buffer});
        buffer.clear();
    };
    const QString figure = DocxMarkdown::figurePlaceholder();
    const QString equation = DocxMarkdown::equationPlaceholder();
    const qsizetype size = paragraph.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = paragraph[i];
        // "\*" becomes a plain star that can't start a span, and "\[" can't start a note. Before a
        // letter, as in "\a", the backslash falls through and stays as text.
        if (c == u'\\' && i + 1 < size) {
            const auto [code, width] = codePointAt(paragraph, i + 1);
            if (isPunctuationOrSymbol(code)) {
                buffer.append(paragraph.sliced(i + 1, width));
                i += 1 + width;
                continue;
            }
        }
        if (c == u'[') {
            if (i + 1 < size && paragraph[i + 1] == u'^') {
                qsizetype j = i + 2;
                while (j < size && paragraph[j] >= u'0' && paragraph[j] <= u'9')
                    ++j;
                if (j > i + 2 && j < size && paragraph[j] == u']') {
                    bool ok = false;
                    const int number = paragraph.sliced(i + 2, j - i - 2).toInt(&ok);
                    // Digits too large for an int fail the conversion, and the reference then
                    // stays in the paragraph as ordinary text.
                    if (ok) {
                        flush();
                        found.push_back({Token::Kind::note, {}, number});
                        i = j + 1;
                        continue;
                    }
                }
            }
            bool placed = false;
            for (const QString &placeholder : {figure, equation}) {
                // Placeholders are tried only where a "[" stands, after the note form has been
                // ruled out.
                if (paragraph.sliced(i).startsWith(placeholder)) {
                    flush();
                    found.push_back({Token::Kind::placeholder, placeholder});
                    i += placeholder.size();
                    placed = true;
                    break;
                }
            }
            if (placed)
                continue;
        }
        if (c != u'*') {
            buffer.append(c);
            ++i;
            continue;
        }
        flush();
        // A whole run of stars becomes one token, so two delimiters are never adjacent and a
        // matched span has something between its ends.
        qsizetype end = i;
        while (end < size && paragraph[end] == u'*')
            ++end;
        Token delimiter{Token::Kind::delimiter};
        delimiter.count = delimiter.remaining = int(end - i);
        // Stars open only when text follows directly and close only when text comes directly
        // before. In "a * b" the star can do neither and stays literal; in "5*3*2" both stars can
        // do both.
        delimiter.canOpen = end < size && !paragraph[end].isSpace();
        delimiter.canClose = i > 0 && !paragraph[i - 1].isSpace();
        found.push_back(delimiter);
        i = end;
    }
    flush();
    return found;
}

// Pairs each closing run with the nearest open run still on the stack, lowering remaining in both.
// The token list is changed in place, and pieces() relies on those lowered numbers afterwards.
std::vector<Span> matchDelimiters(std::vector<Token> &found)
{
    std::vector<qsizetype> stack;
    std::vector<Span> spans;
    for (qsizetype index = 0; index < qsizetype(found.size()); ++index) {
        Token &closer = found[index];
        if (closer.kind != Token::Kind::delimiter)
            continue;
        if (closer.canClose) {
            while (closer.remaining > 0) {
                auto opener = stack.end();
                for (auto it = stack.end(); it != stack.begin();) {
                    --it;
                    if (found[*it].remaining >= 1) {
                        opener = it;
                        break;
                    }
                }
                if (opener == stack.end())
                    break;
                Token &open = found[*opener];
                // Two stars make bold when both sides have two left, otherwise one makes italic.
                // For "***a***" the first round uses two of three on each side for bold, and the
                // second uses the last one for italic.
                const int used = closer.remaining >= 2 && open.remaining >= 2 ? 2 : 1;
                closer.remaining -= used;
                open.remaining -= used;
                spans.push_back({*opener, index, used == 2});
                const bool openerSpent = open.remaining == 0;
                // Openers above the matched one are dropped so spans can't cross; their stars
                // remain as text. A partly used opener stays, ready for the next round or a later
                // closer.
                stack.erase(openerSpent ? opener : opener + 1, stack.end());
            }
        }
        // Checked after closing, so a run that could do both closes first and opens only with the
        // stars it has left.
        if (closer.canOpen && closer.remaining > 0)
            stack.push_back(index);
    }
    return spans;
}

} // namespace

// "[^3]: text" is a definition, while "[^3] text" is a paragraph that merely begins with a
// reference.
bool DocxMarkdown::isNoteDefinition(QStringView paragraph)
{
    const qsizetype length = noteReferenceLength(paragraph, 0);
    return length > 0 && length < paragraph.size() && paragraph[length] == u':';
}

std::optional<DocxMarkdown::NoteDefinition> DocxMarkdown::noteDefinition(const QString &paragraph)
{
    if (!paragraph.startsWith(QStringLiteral("[^")))
        return std::nullopt;
    // For "[^3]: See below" the close is at 3, giving number 3 and text "See below". A close at 2
    // means there is no number, and a missing one gives -1; both are refused.
    const qsizetype close = paragraph.indexOf(QStringLiteral("]:"));
    if (close <= 2)
        return std::nullopt;
    bool ok = false;
    const int number = paragraph.mid(2, close - 2).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Line breaks inside the definition become spaces, so the note's text is a single line.
    return NoteDefinition{number, text::trimmed(paragraph.mid(close + 2)).replace(u'\n', u' ')};
}

namespace {

const QRegularExpression &noteReferencePattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\[\\^[0-9]+\\]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

// Makes texts that differ only in their note numbers equal: "a[^1]" and "a[^4]" both become
// "a[^]". Labels with letters are left alone.
QString DocxMarkdown::withoutNoteNumbers(QString text)
{
    return text.replace(noteReferencePattern(), QStringLiteral("[^]"));
}

// Matches references by position, not by number: current "a[^1] b[^2]" with drafted "x[^4] y[^7]"
// gives "a[^4] b[^7]". If the two texts hold different numbers of references there is no sound
// pairing, and current is returned unchanged.
QString DocxMarkdown::withNoteNumbersOf(const QString &current, const QString &drafted)
{
    QList<QRegularExpressionMatch> draftedReferences;
    for (auto it = noteReferencePattern().globalMatch(drafted); it.hasNext();)
        draftedReferences.append(it.next());
    QList<QRegularExpressionMatch> currentReferences;
    for (auto it = noteReferencePattern().globalMatch(current); it.hasNext();)
        currentReferences.append(it.next());
    if (draftedReferences.size() != currentReferences.size())
        return current;
    QString result = current;
    // Works from the last match to the first, because a replacement such as "[^9]" by "[^10]"
    // shifts all later positions and would spoil captured offsets still to be used.
    for (qsizetype k = currentReferences.size() - 1; k >= 0; --k)
        result.replace(currentReferences.at(k).capturedStart(), currentReferences.at(k).capturedLength(),
                       draftedReferences.at(k).captured());
    return result;
}

QStringList DocxMarkdown::paragraphs(const QString &text)
{
    QString unified = text;
    // Without this, each line ending in "\r\n" would carry its carriage return into the joined
    // paragraph.
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList found;
    QStringList run;
    const auto closeRun = [&] {
        if (run.isEmpty())
            return;
        const QString paragraph = text::trimmed(run.join(u'\n'));
        if (!paragraph.isEmpty())
            found.append(paragraph);
        run.clear();
    };
    for (const QStringView line : QStringView(unified).split(u'\n')) {
        if (isBlankLine(line))
            closeRun();
        else
            run.append(line.toString());
    }
    // The last paragraph needs no blank line after it, so the open run is closed by hand.
    closeRun();
    return found;
}

qsizetype DocxMarkdown::wordCount(const QString &text, bool dropWordCountLine, bool skipTitle)
{
    // The paragraphs as views into the text: counting never copies a long
    // body. A carriage return left at a line's end is white space to every
    // rule below, so it needs no replacing.
    std::vector<QStringView> kept;
    // Trims the view and drops note definitions, so notes add nothing to the count. The views
    // point into the caller's text, which must outlive them.
    const auto keep = [&](QStringView paragraph) {
        qsizetype start = 0;
        qsizetype end = paragraph.size();
        while (start < end && paragraph[start].isSpace())
            ++start;
        while (end > start && paragraph[end - 1].isSpace())
            --end;
        paragraph = paragraph.sliced(start, end - start);
        if (!paragraph.isEmpty() && !isNoteDefinition(paragraph))
            kept.push_back(paragraph);
    };
    const QStringView all(text);
    qsizetype runStart = -1;
    qsizetype lineStart = 0;
    // The bound includes the end itself, so a text ending in a line break yields one last empty
    // line, which closes the open run. The next start is then past the end and the loop stops.
    while (lineStart <= all.size()) {
        qsizetype lineEnd = all.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = all.size();
        QStringView line = all.sliced(lineStart, lineEnd - lineStart);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (isBlankLine(line)) {
            if (runStart >= 0)
                keep(all.sliced(runStart, lineStart - runStart));
            runStart = -1;
        } else if (runStart < 0) {
            runStart = lineStart;
        }
        lineStart = lineEnd + 1;
    }
    if (runStart >= 0)
        keep(all.sliced(runStart));

    // Looks only at the last paragraph kept, after note definitions are gone. Stars are removed
    // first, so "**Word count:** 1200" is recognised, and the paragraph is dropped whole.
    if (dropWordCountLine && !kept.empty()) {
        QString last = kept.back().toString();
        last.remove(u'*');
        if (text::trimmedWithinLine(last).startsWith(QStringLiteral("word count:"), Qt::CaseInsensitive))
            kept.pop_back();
    }
    qsizetype total = 0;
    for (const QStringView paragraph : kept) {
        if (skipTitle && paragraph.startsWith(u"# "))
            continue;
        const auto lines = paragraph.split(u'\n');
        // Looser than tableRows(): each line must start with a bar, but no separator row is
        // needed.
        const bool table = std::all_of(lines.begin(), lines.end(),
                                       [](QStringView line) { return text::trimmedWithinLine(line).startsWith(u'|'); });
        total += table ? tableWordCount(paragraph) : textWordCount(paragraph);
    }
    return total;
}

// Counts the steps from white space into a word, so repeated spaces add nothing, and neither does
// space at the ends.
qsizetype DocxMarkdown::plainWordCount(QStringView text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    return words;
}

qsizetype DocxMarkdown::textWordCount(QStringView paragraph)
{
    // Each clean-up rule below acts on one of these five characters, so a paragraph with none of
    // them can be counted in place without a copy.
    const bool plain = !paragraph.contains(u'[') && !paragraph.contains(u'#') && !paragraph.contains(u'>') &&
        !paragraph.contains(u'*') && !paragraph.contains(u'\\');
    if (plain)
        return plainWordCount(paragraph);
    QString text = withoutNoteReferences(paragraph.toString());
    if (text.contains(u'#') || text.contains(u'>')) {
        // Strips one marker per line, and only when white space follows: "## Two words" counts 2,
        // while "#tag" stays a word.
        static const QRegularExpression markers(QStringLiteral("^\\s*(#{1,6}|>)\\s+"),
                                                QRegularExpression::MultilineOption |
                                                    QRegularExpression::UseUnicodePropertiesOption);
        text.remove(markers);
    }
    if (text.contains(u'[')) {
        text.remove(figurePlaceholder());
        text.remove(equationPlaceholder());
    }
    // A star standing alone between spaces would otherwise count as a word.
    text.remove(u'*');
    text.replace(QStringLiteral("\\|"), QStringLiteral("|"));
    return plainWordCount(text);
}

qsizetype DocxMarkdown::tableWordCount(QStringView paragraph)
{
    qsizetype total = 0;
    for (const QStringView line : paragraph.split(u'\n')) {
        const QStringList cells = tableCells(line);
        // A row is skipped only when every one of its cells is a separator; a lone "---" among
        // other cells is still counted.
        if (std::all_of(cells.begin(), cells.end(), [](const QString &cell) { return isSeparatorCell(cell, true); }))
            continue;
        for (const QString &cell : cells)
            total += textWordCount(cell);
    }
    return total;
}

// Removes the outer bars before splitting, so the result has at least one cell: a row of just "|"
// gives one empty cell.
QStringList DocxMarkdown::tableCells(QStringView row)
{
    QStringView core = text::trimmedWithinLine(row);
    if (core.startsWith(u'|'))
        core = core.sliced(1);
    if (endsWithUnescapedBar(core))
        core.chop(1);
    QStringList cells = splitCells(core);
    for (QString &cell : cells)
        cell = text::trimmedWithinLine(cell).toString();
    return cells;
}

// Splits first, then removes the empty cells made by the outer bars. A row of just "|" therefore
// gives no cells, which tableRows() has to check for. The row is expected to be trimmed already.
QStringList DocxMarkdown::tableRowCells(QStringView row)
{
    QStringList cells = splitCells(row);
    if (row.startsWith(u'|') && !cells.isEmpty())
        cells.removeFirst();
    if (endsWithUnescapedBar(row) && !cells.isEmpty())
        cells.removeLast();
    for (QString &cell : cells)
        cell = text::trimmedWithinLine(cell).toString();
    return cells;
}

std::optional<QList<QStringList>> DocxMarkdown::tableRows(const QString &paragraph)
{
    QList<QStringView> lines;
    for (const QStringView line : QStringView(paragraph).split(u'\n')) {
        const QStringView trimmed = text::trimmedWithinLine(line);
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    if (lines.size() < 2 ||
        !std::all_of(lines.begin(), lines.end(), [](QStringView line) { return line.startsWith(u'|'); }))
        return std::nullopt;
    const QStringList separator = tableRowCells(lines[1]);
    // The emptiness test is needed because all_of would accept a second line without any cells as
    // a separator.
    if (separator.isEmpty() || !std::all_of(separator.begin(), separator.end(), [](const QString &cell) {
            return isSeparatorCell(cell, false);
        }))
        return std::nullopt;
    QList<QStringList> rows;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Only the separator at index 1 is left out, so the header comes first in the result. Rows
        // keep their own cell counts and are not evened out.
        if (i != 1)
            rows.append(tableRowCells(lines[i]));
    }
    return rows;
}

std::optional<DocxMarkdown::Heading> DocxMarkdown::heading(QStringView line)
{
    qsizetype level = 0;
    while (level < line.size() && line[level] == u'#')
        ++level;
    // One to six "#" and then a space: "## Aims" gives level 2 and "Aims", while "#Aims" and seven
    // "#" are refused. "# " is accepted with empty text.
    if (level < 1 || level > 6 || level >= line.size() || line[level] != u' ')
        return std::nullopt;
    return Heading{int(level), text::trimmedWithinLine(line.sliced(level)).toString()};
}

QList<DocxMarkdown::Piece> DocxMarkdown::pieces(QStringView paragraph)
{
    std::vector<Token> found = tokens(paragraph);
    const std::vector<Span> spans = matchDelimiters(found);
    // Depth of bold and italic spans strictly around each token.
    std::vector<int> boldDepth(found.size() + 1, 0);
    std::vector<int> italicDepth(found.size() + 1, 0);
    for (const Span &span : spans) {
        std::vector<int> &depth = span.bold ? boldDepth : italicDepth;
        // Records only where the depth changes; the loop below adds the changes up. For "**a**"
        // the tokens are run, text, run, and the running bold depth is 0, 1, 0, so stars left over
        // at either end fall outside their own span.
        depth[span.open + 1] += 1;
        depth[span.close] -= 1;
    }
    QList<Piece> result;
    // Joins text to the piece before it when the style is the same, so "a * b", three tokens,
    // comes out as one piece.
    const auto appendText = [&](const QString &text, bool bold, bool italic) {
        if (text.isEmpty())
            return;
        if (!result.isEmpty() && result.last().kind == Piece::Kind::text && result.last().bold == bold &&
            result.last().italic == italic)
            result.last().text.append(text);
        else
            result.append(Piece::plain(text, bold, italic));
    };
    int bold = 0;
    int italic = 0;
    for (qsizetype i = 0; i < qsizetype(found.size()); ++i) {
        bold += boldDepth[i];
        italic += italicDepth[i];
        const Token &token = found[i];
        switch (token.kind) {
        case Token::Kind::note: result.append(Piece::noteReference(token.note)); break;
        case Token::Kind::placeholder: result.append(Piece::placeholder(token.text)); break;
        case Token::Kind::text: appendText(token.text, bold > 0, italic > 0); break;
        // A run whose stars were all used gives an empty string, which appendText ignores.
        case Token::Kind::delimiter: appendText(QString(token.remaining, u'*'), bold > 0, italic > 0); break;
        }
    }
    return result;
}

// Goes through pieces() rather than the pattern, so an escaped "\[^1]" is not counted. Numbers
// come in reading order, with repeats kept.
QList<int> DocxMarkdown::noteNumbers(QStringView paragraph)
{
    QList<int> numbers;
    for (const Piece &piece : pieces(paragraph)) {
        if (piece.kind == Piece::Kind::note)
            numbers.append(piece.note);
    }
    return numbers;
}

} // namespace scrivet
