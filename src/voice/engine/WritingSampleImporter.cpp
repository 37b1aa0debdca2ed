/*
 * Turns a writer's file into plain text and, as a separate step, strips that text down to the
 * writer's own prose. importFile picks a reader by extension, bounds what is read, and passes the
 * result through normalised; failures leave as an ImportError holding a kind and the file name.
 * cleanText is not called by importFile: it takes any text, removes front matter, splits it into
 * paragraphs and cleans each one. Front matter has to go before the split, and line breaks have to
 * be unified before either.
 */
#include "voice/engine/WritingSampleImporter.h"

#include "core/Text.h"
#include "voice/engine/PlainTextDecoder.h"
#include "voice/engine/RichTextReader.h"
#include "word/markdown/DocxMarkdown.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

namespace scrivet {

namespace {

using ImportError = WritingSampleImporter::ImportError;
using ErrorKind = ImportError::Kind;

// Compared with >=, so a quotation of 13 words is removed and one of 12 stays.
constexpr int longQuotationWords = 13;

// Reads at most one byte past the limit, so a file that grows after its
// size was asked for (or a device that never ends) is still bounded.
QByteArray readBounded(const QString &path, const QString &filename)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError{ErrorKind::unreadable, filename};
    const QByteArray bytes = file.read(WritingSampleImporter::sizeLimit + 1);
    // Checked before the size, because a failed read can return few bytes or none and would
    // otherwise look like a short or empty file.
    if (file.error() != QFileDevice::NoError)
        throw ImportError{ErrorKind::unreadable, filename};
    if (bytes.size() > WritingSampleImporter::sizeLimit)
        throw ImportError{ErrorKind::tooLarge, filename};
    return bytes;
}

QString readPlainText(const QString &path, const QString &filename)
{
    const QByteArray bytes = readBounded(path, filename);
    if (bytes.isEmpty())
        throw ImportError{ErrorKind::noTextFound, filename};
    const auto text = PlainTextDecoder::decode(bytes);
    if (!text)
        throw ImportError{ErrorKind::unreadable, filename};
    return *text;
}

QString readRichText(const QString &path, const QString &filename, const QString &extension)
{
    // A rich-text directory keeps its text in TXT.rtf.
    const QString source = QFileInfo(path).isDir() ? path + QStringLiteral("/TXT.rtf") : path;
    // For a directory the extension handed on is still the directory's own, such as "rtfd",
    // although the bytes come from TXT.rtf.
    const auto text = RichTextReader::read(readBounded(source, filename), extension);
    if (!text)
        throw ImportError{ErrorKind::unreadable, filename};
    return *text;
}

// Tries plain text first, then rich text, for an extension in neither list. A first failure is
// swallowed whether the file was empty, undecodable or impossible to open as a file; if the second
// attempt fails too, the caller sees unsupportedFormat. tooLarge is passed on at once, as it
// describes the file better than a complaint about its format.
QString readAnyText(const QString &path, const QString &filename, const QString &extension)
{
    try {
        return readPlainText(path, filename);
    } catch (const ImportError &plainFailure) {
        if (plainFailure.kind() == ErrorKind::tooLarge)
            throw;
    }
    try {
        return readRichText(path, filename, extension);
    } catch (const ImportError &richFailure) {
        if (richFailure.kind() == ErrorKind::tooLarge)
            throw;
    }
    throw ImportError{ErrorKind::unsupportedFormat, filename};
}

bool isKeptCharacter(char32_t c)
{
    // Tab and line feed are control characters by category, so they must be let through before the
    // category test. That test then drops invisible format characters such as soft hyphens and
    // zero-width spaces.
    if (c == U'\t' || c == U'\n')
        return true;
    const auto category = QChar::category(c);
    return category != QChar::Other_Control && category != QChar::Other_Format;
}

QString unifiedLineBreaks(QString text)
{
    // Pairs go first. If lone carriage returns were replaced first, "\r\n" would become two line
    // feeds and a simple line end would turn into a paragraph break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Expects line breaks already unified to "\n". Returns the text untouched unless a complete block
// is recognised: "---\ntitle: Night\n---\nText" becomes "Text", while a block that is unclosed or
// blank inside is left in place.
QString withoutFrontMatter(const QString &text)
{
    static const QRegularExpression keyLine(QStringLiteral("^\\s*[A-Za-z0-9_-]+\\s*:"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const auto trimmedSpacesAndTabs = [](QStringView line) {
        qsizetype start = 0, end = line.size();
        while (start < end && (line[start] == u' ' || line[start] == u'\t'))
            ++start;
        while (end > start && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
            --end;
        return line.sliced(start, end - start);
    };

    qsizetype start = 0;
    while (start < text.size() && text.at(start) == u'\n')
        ++start;
    const QStringView rest = QStringView(text).sliced(start);
    if (!rest.startsWith(u"---\n"))
        return text;
    const QList<QStringView> lines = rest.split(u'\n');
    qsizetype closing = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (trimmedSpacesAndTabs(lines[i]) == u"---") {
            closing = i;
            break;
        }
    }
    if (closing < 0)
        return text;
    QList<QStringView> block;
    for (qsizetype i = 1; i < closing; ++i) {
        if (!trimmedSpacesAndTabs(lines[i]).isEmpty())
            block.append(lines[i]);
    }
    if (block.isEmpty())
        return text;
    // A "---" line can also be a rule between passages of prose. One line that is neither a key
    // with a colon nor starts with a space or dash (a continuation or list item) therefore marks
    // the block as prose, and nothing is cut.
    for (const QStringView line : block) {
        if (!keyLine.match(line).hasMatch() && !line.startsWith(u' ') && !line.startsWith(u'-'))
            return text;
    }
    QStringList after;
    for (qsizetype i = closing + 1; i < lines.size(); ++i)
        after.append(lines[i].toString());
    return after.join(u'\n');
}

qsizetype wordCount(QStringView text)
{
    // Words are runs between white space, so quotation marks attached to a word add nothing, while
    // a dash standing alone counts as one.
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(whiteSpace, Qt::SkipEmptyParts).size();
}

QString withoutLongQuotations(QString text)
{
    // Excluding both marks inside the match keeps an unclosed opening mark from swallowing what
    // follows: in “a “b” just “b” matches. Straight marks look the same at both ends, so they are
    // paired from left to right.
    static const QRegularExpression curly(QStringLiteral("\u201C[^\u201C\u201D]*\u201D"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression straight(QStringLiteral("\"[^\"]*\""),
                                             QRegularExpression::UseUnicodePropertiesOption);
    for (const QRegularExpression *pattern : {&curly, &straight}) {
        QList<QRegularExpressionMatch> matches;
        for (auto it = pattern->globalMatch(text); it.hasNext();)
            matches.append(it.next());
        // Removal runs from the last match to the first, since cutting a passage shifts the
        // offsets of everything after it but not those before.
        for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
            if (wordCount(match->capturedView()) >= longQuotationWords)
                text.remove(match->capturedStart(), match->capturedLength());
        }
    }
    return text;
}

// Works in two stages: whole lines that aren't prose are dropped, then the joined remainder is
// cleaned, so a quotation running over several lines is still found. Returns an empty string when
// no line survives.
QString cleanedParagraph(const QString &paragraph)
{
    static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression noteDefinition(QStringLiteral("^\\[\\^[^\\]\\s]+\\]:"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression noteMarker(QStringLiteral("[ \\t]*\\[\\^[^\\]\\s]+\\]"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression spaceRun(QStringLiteral("[ \\t]{2,}"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression spaceBeforePunctuation(QStringLiteral(" +([,.;:!?])"),
                                                           QRegularExpression::UseUnicodePropertiesOption);

    QStringList kept;
    for (const QString &line : paragraph.split(u'\n')) {
        // The trimmed view serves the tests below; the line itself is kept with its indentation.
        QStringView form = line;
        while (!form.isEmpty() && (form.front() == u' ' || form.front() == u'\t'))
            form = form.sliced(1);
        while (!form.isEmpty() && (form.back() == u' ' || form.back() == u'\t'))
            form.chop(1);
        // Headings need white space after the hashes, so a line starting "#tag" stays. Note
        // definitions are dropped here as whole lines, because removing the marker later would
        // leave ": text" behind.
        const bool dropped = heading.match(form).hasMatch() || form.startsWith(u'>') || form.startsWith(u'|') ||
            noteDefinition.match(form).hasMatch();
        if (!dropped)
            kept.append(line);
    }
    if (kept.isEmpty())
        return {};
    QString text = kept.join(u'\n');
    // Markers go before quotations are measured, or one standing apart inside a quotation would
    // count as a word. The two space rules come last because they close the gaps: after a long
    // quotation is cut, "He wrote , then left." becomes "He wrote, then left."
    text.remove(noteMarker);
    text = withoutLongQuotations(std::move(text));
    text.replace(spaceRun, QStringLiteral(" "));
    text.replace(spaceBeforePunctuation, QStringLiteral("\\1"));
    return text::trimmed(text);
}

} // namespace

QString WritingSampleImporter::ImportError::description() const
{
    const QString &filename = m_filename;
    switch (m_kind) {
    case ErrorKind::unsupportedFormat:
        return QStringLiteral("Couldn't read %1. Upload a TXT, Markdown, RTF, or Word (.docx) file.").arg(filename);
    case ErrorKind::unreadable:
        return QStringLiteral("Couldn't read %1. The file may be damaged or in an unexpected encoding.").arg(filename);
    case ErrorKind::noTextFound: return QStringLiteral("There's no text in %1 that I could read.").arg(filename);
    case ErrorKind::tooLarge:
        return QStringLiteral("%1 is too large to read. A page or two of prose is plenty.").arg(filename);
    }
    return {};
}

QString WritingSampleImporter::ImportError::detail() const
{
    // Indexed by the numeric value of the kind, so the names must stay in the order of the
    // enumerators.
    static const char *const names[] = {"unsupportedFormat", "unreadable", "noTextFound", "tooLarge"};
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(names[int(m_kind)]), m_filename);
}

const QStringList &WritingSampleImporter::allowedContentTypes()
{
    static const QStringList types = [] {
        QStringList list{QStringLiteral("text/plain"), QStringLiteral("application/rtf")};
        const QMimeDatabase database;
        // These two types are offered when the system's MIME database knows them. The list is
        // built on the first call and stays the same afterwards.
        for (const QString &optional : {QStringLiteral("text/markdown"),
                                        QStringLiteral("application/vnd.openxmlformats-officedocument."
                                                       "wordprocessingml.document")}) {
            if (database.mimeTypeForName(optional).isValid())
                list.append(optional);
        }
        return list;
    }();
    return types;
}

const QStringList &WritingSampleImporter::plainTextExtensions()
{
    // Entries are lower case and without a dot, to match the lowered suffix in importFile, which
    // is the part after the last dot: "draft.v2.MD" gives "md".
    static const QStringList extensions{"txt", "text", "md", "markdown", "mdown", "mkd"};
    return extensions;
}

const QStringList &WritingSampleImporter::richTextExtensions()
{
    static const QStringList extensions{"rtf", "rtfd", "docx", "doc", "odt", "html", "htm"};
    return extensions;
}

QString WritingSampleImporter::importFile(const QString &path)
{
    const QFileInfo info(path);
    const QString filename = info.fileName();
    // Refuses an oversized file before opening it. A directory has no useful size here and is held
    // to the limit when its text is read.
    if (info.isFile() && info.size() > sizeLimit)
        throw ImportError{ErrorKind::tooLarge, filename};

    const QString extension = info.suffix().toLower();
    QString text;
    // A name without an extension is read as plain text, with no second attempt as rich text.
    if (extension.isEmpty() || plainTextExtensions().contains(extension))
        text = readPlainText(path, filename);
    else if (richTextExtensions().contains(extension))
        text = readRichText(path, filename, extension);
    else
        text = readAnyText(path, filename, extension);

    // Checked again after normalising, since a file with bytes in it may hold nothing but blanks
    // or picture placeholders.
    text = normalised(std::move(text));
    if (text.isEmpty())
        throw ImportError{ErrorKind::noTextFound, filename};
    return text;
}

QString WritingSampleImporter::normalised(QString text)
{
    text = unifiedLineBreaks(std::move(text));
    // No-break spaces become ordinary ones, because the cleaning steps look for plain spaces and
    // tabs when trimming lines and closing gaps.
    text.replace(QChar(0x00A0), u' ');
    QString kept;
    kept.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane takes two units and has to be judged as one code
        // point, as the halves alone don't reveal its category. Both units are kept or dropped
        // together, and the extra increment skips the second.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (isKeptCharacter(code))
                kept.append(text.mid(i, 2));
            ++i;
            continue;
        }
        // Attachments (pictures) and byte-order marks carry no prose.
        if (c == QChar::ObjectReplacementCharacter || c == QChar::ByteOrderMark)
            continue;
        if (isKeptCharacter(c.unicode()))
            kept.append(c);
    }
    return text::trimmed(kept);
}

QString WritingSampleImporter::cleanText(const QString &text)
{
    QStringList paragraphs;
    // Line breaks are unified here too, since the text need not have come through importFile.
    // Front matter is removed while the text is whole, because a blank line inside the block could
    // split it.
    for (const QString &paragraph : DocxMarkdown::paragraphs(withoutFrontMatter(unifiedLineBreaks(text)))) {
        const QString cleaned = cleanedParagraph(paragraph);
        // Emptied paragraphs are skipped, so a removed heading or block quotation leaves no extra
        // blank lines in the joined text.
        if (!cleaned.isEmpty())
            paragraphs.append(cleaned);
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace scrivet
