/*
 * The opening bytes choose the reader, and once a signature matches, that reader's answer is
 * final, with no fallback to plain text. Bytes without a known signature are decoded as text,
 * which is then read as HTML or returned as it is.
 */
#include "voice/engine/RichTextReader.h"

#include "voice/engine/DocTextReader.h"
#include "voice/engine/DocxTextReader.h"
#include "voice/engine/HtmlTextReader.h"
#include "voice/engine/OdtTextReader.h"
#include "voice/engine/PlainTextDecoder.h"
#include "voice/engine/RtfTextReader.h"
#include "word/reader/CompoundFile.h"
#include "word/zip/ZipArchive.h"

namespace scrivet {

namespace {

std::optional<QString> readPackage(const QByteArray &bytes)
{
    // An archive error and a package of neither kind end alike, with no text.
    try {
        const ZipArchive archive(bytes);
        if (DocxTextReader::isPackage(archive))
            return DocxTextReader::read(archive);
        if (OdtTextReader::isPackage(archive))
            return OdtTextReader::read(archive);
    } catch (const ZipArchive::ZipError &) {
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> RichTextReader::read(const QByteArray &bytes, const QString &extension)
{
    if (bytes.startsWith("{\\rtf"))
        return RtfTextReader::read(bytes);
    // The second signature opens an archive with no entries.
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06"))
        return readPackage(bytes);
    if (CompoundFile::hasSignature(bytes))
        return DocTextReader::read(bytes);
    const auto text = PlainTextDecoder::decode(bytes);
    if (text && (extension == u"html" || extension == u"htm" || HtmlTextReader::looksLikeHtml(*text)))
        return HtmlTextReader::read(*text);
    return text;
}

} // namespace scrivet
