#include "brief/engine/BriefFileImporter.h"

#include "brief/engine/BoundedRead.h"
#include "core/DraftEscapes.h"
#include "core/Text.h"
#include "core/WorkPool.h"
#include "word/markdown/DocxMarkdown.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QPromise>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QtConcurrent>

namespace scrivet {

namespace {

using Error = BriefFileImporter::ImportError;

std::optional<QString> decodeStrictly(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    // A stateless decoder drops a cut-off last unit without an error.
    const qsizetype unit = encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE ? 2
        : encoding == QStringConverter::Utf32LE || encoding == QStringConverter::Utf32BE                  ? 4
                                                                                                          : 1;
    if (bytes.size() % unit != 0)
        return std::nullopt;
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString readText(const QString &path, const QString &filename)
{
    const QByteArray bytes = readImportedFile<Error>(path, BriefFileImporter::textSizeLimit, filename);
    std::optional<QString> text = BriefFileImporter::decodeText(bytes);
    if (!text)
        throw Error(Error::Kind::unreadable, filename);
    text->replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty())
        throw Error(Error::Kind::empty, filename);
    return trimmed;
}

QString readWord(const QString &path, const QString &filename, const WordBriefReading &reader)
{
    const QFileInfo info(path);
    if (info.exists() && info.size() > BriefFileImporter::wordSizeLimit)
        throw WordReadError::tooLarge(filename);
    const BoundedRead read = readBounded(path, BriefFileImporter::wordSizeLimit);
    if (read.outcome == BoundedRead::Outcome::tooLarge)
        throw WordReadError::tooLarge(filename);
    if (read.outcome == BoundedRead::Outcome::failed)
        throw WordReadError::unreadable(filename);
    const QString text = BriefFileImporter::briefText(reader.read(read.bytes, filename));
    if (text.isEmpty())
        throw Error(Error::Kind::empty, filename);
    return text;
}

// A note reference that no backslash escapes, after any escaped
// backslashes before it.
const QRegularExpression &noteReferencePattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"((?<!\\)((?:\\\\)*)\[\^([^\]\s]+)\])"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// A Word block's inline text as the document reads: a note reference as
// "[n]", every escape the reader wrote undone, and the emphasis marks (any
// "*" not escaped) left out.
QString readingText(QString markdown)
{
    markdown.replace(noteReferencePattern(), QStringLiteral("\\1[\\2]"));
    return draftEscapes::unescaped(markdown, u"*");
}

// A table row as the brief's layout reads it: the cells' text read, a bar
// inside a cell escaped.
QString readingRow(QStringView row)
{
    QStringList cells;
    for (const QString &cell : DocxMarkdown::tableRowCells(row))
        cells.append(readingText(cell).replace(QStringLiteral("|"), QStringLiteral("\\|")));
    return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |");
}

QString readingBlock(const BriefWordDocument::Block &block)
{
    switch (block.kind) {
    case BriefWordDocument::Block::Kind::heading: {
        const auto heading = DocxMarkdown::heading(block.markdown);
        return readingText(heading ? heading->text : block.markdown);
    }
    case BriefWordDocument::Block::Kind::table: {
        QStringList rows;
        for (const QStringView row : QStringView(block.markdown).split(u'\n'))
            rows.append(readingRow(row));
        return rows.join(u'\n');
    }
    case BriefWordDocument::Block::Kind::paragraph: return readingText(block.markdown);
    }
    return {};
}

} // namespace

template <>
QString BriefFileImporter::ImportError::description() const
{
    switch (kind()) {
    case Kind::unsupported:
        return QStringLiteral("Scrivet can't read ") + filename() +
            QStringLiteral(". Add a Word, PDF, text, or Markdown file, or paste the text.");
    case Kind::unreadable: return QStringLiteral("Couldn't read ") + filename() + u'.';
    case Kind::empty: return filename() + QStringLiteral(" has no text in it.");
    case Kind::tooLarge: return filename() + QStringLiteral(" is too large to import.");
    }
    return {};
}

BriefFileImporter::Imported BriefFileImporter::importFile(const QString &path, const Readers &readers,
                                                          const std::function<bool()> &cancelled)
{
    const QFileInfo info(path);
    const QString filename = info.fileName();
    const QString title = info.completeBaseName();
    const QString extension = info.suffix().toLower();
    if (extension == u"docx") {
        if (!readers.word)
            throw Error(Error::Kind::unsupported, filename);
        return {title, readWord(path, filename, *readers.word), filename, suggestedRole(filename, false), {}, {}};
    }
    if (extension == u"pdf") {
        PDFReferenceImporter::Result pdf =
            PDFReferenceImporter::importPDF(path, *readers.pdf, readers.pdfLimits, cancelled);
        return {title,
                std::move(pdf.text),
                filename,
                suggestedRole(filename, true),
                std::move(pdf.suggestedSelection),
                std::move(pdf.glossaryPages)};
    }
    if (extension == u"txt" || extension == u"md" || extension == u"markdown" || extension == u"text")
        return {title, readText(path, filename), filename, suggestedRole(filename, false), {}, {}};
    throw Error(Error::Kind::unsupported, filename);
}

QFuture<BriefFileImporter::Imported> BriefFileImporter::importInBackground(const QString &path, Readers readers)
{
    return QtConcurrent::run(workPool(), [path, readers = std::move(readers)](QPromise<Imported> &promise) {
        // Handed over as thrown: the pool would wrap any exception that is
        // not a QException.
        try {
            Imported imported = importFile(path, readers, [&promise] { return promise.isCanceled(); });
            if (!promise.isCanceled())
                promise.addResult(std::move(imported));
        } catch (...) {
            promise.setException(std::current_exception());
        }
    });
}

BriefRole BriefFileImporter::suggestedRole(const QString &filename, bool isPDF)
{
    const QString name = filename.toLower();
    auto containsAny = [&name](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(),
                           [&name](const char *word) { return name.contains(QLatin1StringView(word)); });
    };
    if (containsAny({"rubric", "guidance", "criteria"}))
        return BriefRole::rubric;
    if (containsAny({"assignment", "prompt", "instructions"}))
        return BriefRole::prompt;
    if (containsAny({"primer", "reading", "guide"}))
        return BriefRole::reference;
    return isPDF ? BriefRole::reference : BriefRole::rubric;
}

QString BriefFileImporter::briefText(const BriefWordDocument &document)
{
    QStringList parts = document.frontMatter;
    std::optional<bool> previousWasListItem;
    for (const BriefWordDocument::Block &block : document.blocks) {
        const QString text = text::trimmed(readingBlock(block));
        if (text.isEmpty())
            continue;
        if (block.kind == BriefWordDocument::Block::Kind::heading) {
            parts.append(QString(int(std::clamp<qint64>(block.level, 1, 6)), u'#') + u' ' + text);
        } else if (block.kind == BriefWordDocument::Block::Kind::table || !block.list) {
            parts.append(text);
        } else {
            const QString line =
                QString(int(std::clamp<qint64>(block.list->level, 0, 64)) * 2, u' ') + block.list->text() + text;
            if (previousWasListItem.value_or(false) && !parts.isEmpty())
                parts.last() += u'\n' + line;
            else
                parts.append(line);
        }
        previousWasListItem = block.list.has_value();
    }
    for (const BriefWordDocument::Note &note : document.notes)
        parts.append(QStringLiteral("Note ") + QString::number(note.number) + QStringLiteral(": ") +
                     readingText(note.markdown));
    QStringList kept;
    for (const QString &part : std::as_const(parts)) {
        QString trimmed = text::trimmed(part);
        if (!trimmed.isEmpty())
            kept.append(std::move(trimmed));
    }
    return kept.join(QStringLiteral("\n\n"));
}

std::optional<QString> BriefFileImporter::decodeText(QByteArrayView bytes)
{
    struct Mark {
        QByteArrayView bytes;
        QStringConverter::Encoding encoding;
    };
    // UTF-32 marks first: the little-endian one begins like UTF-16's.
    static const Mark marks[] = {
        {QByteArrayView("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE},
        {QByteArrayView("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE},
        {QByteArrayView("\xEF\xBB\xBF", 3), QStringConverter::Utf8},
        {QByteArrayView("\xFF\xFE", 2), QStringConverter::Utf16LE},
        {QByteArrayView("\xFE\xFF", 2), QStringConverter::Utf16BE},
    };
    for (const Mark &mark : marks) {
        if (bytes.startsWith(mark.bytes))
            return decodeStrictly(mark.encoding, bytes.sliced(mark.bytes.size()));
    }
    if (auto utf8 = decodeStrictly(QStringConverter::Utf8, bytes))
        return utf8;
    return QString::fromLatin1(bytes);
}

const QString &BriefFileImporter::wordDocumentType()
{
    static const QString type = [] {
        const QMimeType found =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("brief.docx"), QMimeDatabase::MatchExtension);
        return found.isDefault() ? QStringLiteral("application/octet-stream") : found.name();
    }();
    return type;
}

const QString &BriefFileImporter::markdownType()
{
    static const QString type = [] {
        const QMimeType found =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("brief.md"), QMimeDatabase::MatchExtension);
        return found.isDefault() ? QStringLiteral("text/plain") : found.name();
    }();
    return type;
}

} // namespace scrivet
