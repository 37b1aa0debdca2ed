/*
 * Turns the bytes of a package into an ImportedDocument and loads those bytes from disk under a
 * size limit. Reading rules out oversized data and compound files before the data is opened as a
 * ZIP. Styles are parsed first because the body and note parsers both take them; the assembler
 * comes last, and its note numbers complete the summary. Every failure raised here leaves as a
 * ReadError, with ZIP errors wrapped on the way out.
 */
#include "word/reader/DocxReader.h"

#include "word/reader/CompoundFile.h"
#include "word/reader/DocumentAssembler.h"
#include "word/reader/DocxReader_p.h"
#include "word/reader/NumberingParser.h"
#include "word/reader/StyleSheetParser.h"
#include "word/reader/WordContentParser.h"

#include <QFile>

namespace scrivet {

namespace {

const QString documentPart = QStringLiteral("word/document.xml");

struct NoteParts {
    QHash<QString, QList<ParsedParagraph>> notes;
    QStringList order;
    bool sawTrackedChanges = false;
};

void readNotePart(const ZipArchive &archive, const QString &path, ImportedNote::Kind kind, const DocxStyleSheet &styles,
                  const QString &filename, NoteParts &merged)
{
    const auto entry = std::find_if(archive.entries().begin(), archive.entries().end(),
                                    [&](const ZipArchive::Entry &e) { return e.name == path; });
    // A package may lack either note part, so absence leaves `merged` as it was. A part that is
    // present but does not parse fails the whole import.
    if (entry == archive.entries().end())
        return;
    WordContentParser parser(WordContentParser::Mode::notesOf(kind), styles);
    if (!parser.parse(archive.entryData(*entry)))
        throw DocxReader::ReadError::malformedPart(filename, path);
    for (const QString &key : parser.noteOrder()) {
        // The first note under a key wins and `order` holds each key once. The check also covers a
        // key the parser lists twice, whose paragraphs were already moved out by the insert below.
        if (merged.notes.contains(key))
            continue;
        merged.order.append(key);
        merged.notes.insert(key, std::move(parser.notes()[key]));
    }
    merged.sawTrackedChanges = merged.sawTrackedChanges || parser.sawTrackedChanges();
}

ImportedDocument readPackage(const QByteArray &data, const QString &filename, ImportForm form)
{
    const ZipArchive archive(data);
    const auto documentEntry = std::find_if(archive.entries().begin(), archive.entries().end(),
                                            [](const ZipArchive::Entry &e) { return e.name == documentPart; });
    if (documentEntry == archive.entries().end())
        throw DocxReader::ReadError::notAWordDocument(filename);

    // Styles and numbering are optional: when a part is missing or does not parse, an empty value
    // stands in and the import goes on.
    DocxStyleSheet styles;
    if (const auto bytes = archive.entryDataNamed(QStringLiteral("word/styles.xml")))
        styles.styles = StyleSheetParser::parse(*bytes).value_or(QHash<QString, DocxStyleSheet::Style>());
    Numbering numbering;
    if (const auto bytes = archive.entryDataNamed(QStringLiteral("word/numbering.xml")))
        numbering = NumberingParser::parse(*bytes).value_or(Numbering());

    // The body is parsed as it inflates: a long document's XML is never
    // held whole.
    WordContentParser body(WordContentParser::Mode::document(), styles);
    WordXmlParser xml(body);
    bool wellFormed = true;
    // The callback cannot stop the inflation, so after the first rejected piece `wellFormed` stays
    // false and later pieces are skipped without reaching the parser.
    archive.readEntry(*documentEntry, [&](QByteArrayView piece) { wellFormed = wellFormed && xml.feed(piece); });
    if (!wellFormed || !xml.finish())
        throw DocxReader::ReadError::malformedPart(filename, documentPart);

    NoteParts notes;
    // Footnotes are merged before endnotes, so a key present in both parts keeps the footnote.
    readNotePart(archive, QStringLiteral("word/footnotes.xml"), ImportedNote::Kind::footnote, styles, filename, notes);
    readNotePart(archive, QStringLiteral("word/endnotes.xml"), ImportedNote::Kind::endnote, styles, filename, notes);

    // Counted before the elements are moved into the assembler, after which the vector's size says
    // nothing.
    const int elementCount = int(body.elements().size());
    DocumentAssembler assembler(std::move(body.elements()), styles, notes.notes, numbering, form);
    ImportedDocument document = assembler.assemble();
    document.summary.omittedFigureCount = body.figureCount();
    document.summary.omittedEquationCount = body.equationCount();
    document.summary.hasTrackedChanges = body.sawTrackedChanges() || notes.sawTrackedChanges;
    // Needs assemble() to have run, since that fills noteNumbers(). With three notes in `order`
    // and two of them numbered, the count is 1.
    document.summary.unreferencedNoteCount =
        int(std::count_if(notes.order.begin(), notes.order.end(),
                          [&](const QString &key) { return !assembler.noteNumbers().contains(key); }));
    document.sourceElementCount = elementCount;
    return document;
}

} // namespace

QString DocxReader::ReadError::errorDescription() const
{
    switch (kind) {
    case Kind::unreadable: return QStringLiteral("Couldn't read ") + filename + u'.';
    case Kind::tooLarge: return filename + QStringLiteral(" is too large to import.");
    case Kind::notAWordDocument: return filename + QStringLiteral(" isn't a Word document Scrivet can read.");
    case Kind::malformedPart:
        return filename + QStringLiteral(" appears to be damaged (") + part + QStringLiteral(" couldn't be read).");
    case Kind::archive:
        return QStringLiteral("Couldn't open ") + filename + QStringLiteral(". ") +
            (zipError ? zipError->description() : QString());
    }
    return {};
}

QString DocxReader::ReadError::detail() const
{
    // The ZIP layer's own detail is appended only for a corrupt archive; for other kinds the log
    // gets the same sentence as the screen.
    QString text = errorDescription();
    if (zipError && zipError->kind() == ZipArchive::ZipError::Kind::corrupt)
        text += QStringLiteral(" [") + zipError->detail() + u']';
    return text;
}

ImportedDocument DocxReader::read(const QByteArray &data, const QString &filename, ImportForm form)
{
    // Data of exactly maxFileSize bytes is still accepted.
    if (data.size() > maxFileSize)
        throw ReadError::tooLarge(filename);
    // Word keeps a password-protected document as a compound file holding
    // the encrypted package; old .doc files share the container.
    if (CompoundFile::hasSignature(data)) {
        // Only a container that opens and names the encrypted stream is reported as encrypted. One
        // that cannot be opened counts as not a Word document.
        const auto file = CompoundFile::open(data);
        if (file && file->namesStream(CompoundFile::encryptedPackageStream()))
            throw ReadError::archive(
                filename, ZipArchive::ZipError::encryptedEntry(CompoundFile::encryptedPackageStream().toString()));
        throw ReadError::notAWordDocument(filename);
    }
    try {
        return readPackage(data, filename, form);
    } catch (const ZipArchive::ZipError &error) {
        // Only ZIP errors are translated here; a ReadError thrown by readPackage passes through
        // unchanged.
        throw ReadError::archive(filename, error);
    }
}

std::optional<QByteArray> detail::readBounded(QIODevice &device, qint64 limit)
{
    QByteArray bytes;
    // The extra byte tells a source of exactly `limit` bytes from a longer one. With a limit of
    // 104,857,600 and full reads, the loop takes 100 chunks of 1 MiB and then a step of one byte.
    const qint64 wanted = limit + 1;
    constexpr qint64 chunk = 1 << 20;
    while (bytes.size() < wanted) {
        const qint64 step = std::min(chunk, wanted - bytes.size());
        const qsizetype before = bytes.size();
        // The buffer grows by the full step and is cut back to what arrived, so a short read
        // leaves no padding and the next one continues right after it.
        bytes.resize(before + step);
        const qint64 got = device.read(bytes.data() + before, step);
        if (got < 0)
            return std::nullopt;
        bytes.resize(before + got);
        // Zero bytes may only mean that a sequential device has nothing yet, so the loop waits
        // without a timeout and ends when the wait fails. For a QFile the wait returns false at
        // once.
        if (got == 0 && !device.waitForReadyRead(-1))
            break;
    }
    return bytes;
}

QByteArray DocxReader::readFile(const QString &path, const QString &filename)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ReadError::unreadable(filename);
    // Turns away a large regular file before reading it. A sequential file has no usable size, and
    // a file can grow after this check, so the length is tested again after the read.
    if (!file.isSequential() && file.size() > maxFileSize)
        throw ReadError::tooLarge(filename);
    const auto bytes = detail::readBounded(file, maxFileSize);
    if (!bytes)
        throw ReadError::unreadable(filename);
    if (bytes->size() > maxFileSize)
        throw ReadError::tooLarge(filename);
    return *bytes;
}

} // namespace scrivet
