/*
 * Bytes go through `DocxReader`, and its document is then copied block by block and note by note
 * into a `BriefWordDocument`, keeping the order of both. The brief import thus works with its own
 * types and errors and needs none of the reader's. The conversion can also be called alone on a
 * document already read.
 */
#include "brief/engine/DocxBriefReading.h"

#include "word/reader/DocxReader.h"

#include <QDebug>

namespace scrivet {

namespace {

BriefWordDocument::ListMarker::Format briefFormat(ImportedBlock::ListMarker::Format format)
{
    using From = ImportedBlock::ListMarker::Format;
    using To = BriefWordDocument::ListMarker::Format;
    switch (format) {
    case From::bullet: return To::bullet;
    case From::decimal: return To::decimal;
    case From::lowerLetter: return To::lowerLetter;
    case From::upperLetter: return To::upperLetter;
    }
    // Reached only by a value outside the four formats, which then reads as a bullet.
    return To::bullet;
}

BriefWordDocument::Block briefBlock(const ImportedBlock &block)
{
    BriefWordDocument::Block converted;
    switch (block.kind.kind) {
    case ImportedBlock::Kind::Case::heading:
        converted.kind = BriefWordDocument::Block::Kind::heading;
        // Only a heading carries a level; tables and paragraphs keep the default 0.
        converted.level = block.kind.level;
        break;
    case ImportedBlock::Kind::Case::table: converted.kind = BriefWordDocument::Block::Kind::table; break;
    case ImportedBlock::Kind::Case::paragraph: converted.kind = BriefWordDocument::Block::Kind::paragraph; break;
    }
    converted.markdown = block.markdown;
    // A block outside a list leaves the marker unset, which differs from a bullet at level 0.
    if (block.list)
        converted.list =
            BriefWordDocument::ListMarker{block.list->level, briefFormat(block.list->format), block.list->ordinal};
    return converted;
}

} // namespace

BriefWordDocument DocxBriefReading::read(const QByteArray &bytes, const QString &filename) const
{
    try {
        return briefDocument(DocxReader::read(bytes, filename));
    } catch (const DocxReader::ReadError &error) {
        qWarning().noquote() << "[brief] Word reader refused" << filename << error.detail();
        throw WordReadError::reader(filename, error.errorDescription());
    }
}

BriefWordDocument DocxBriefReading::briefDocument(const ImportedDocument &document)
{
    BriefWordDocument converted;
    converted.frontMatter = document.frontMatter;
    converted.blocks.reserve(document.blocks.size());
    for (const ImportedBlock &block : document.blocks)
        converted.blocks.push_back(briefBlock(block));
    converted.notes.reserve(document.notes.size());
    for (const ImportedNote &note : document.notes)
        converted.notes.push_back({note.number, note.markdown});
    return converted;
}

} // namespace scrivet
