// Parses arbitrary bytes as an XML part, runs every query, and checks the
// element offsets, a no-op edit of every leaf element, and that escaping
// never lets a character XML forbids through.
#include "word/xml/XMLByteDocument.h"
#include "word/xml/XMLByteEditor.h"

#include <cstdint>
#include <cstdlib>

using scrivet::XMLByteDocument;
using scrivet::XMLByteEditor;

namespace {

// Aborts if text that has been escaped still holds a unit XML forbids. It steps over a well-formed
// surrogate pair as a whole, so a surrogate that reaches the test further down is a lone one.
void checkEscaped(const QString &escaped)
{
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c.isHighSurrogate() && i + 1 < escaped.size() && escaped.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        // Tab, line feed and carriage return are the control characters below 0x20 that XML
        // allows. The upper bound catches the two units 0xFFFE and 0xFFFF.
        if (c.isSurrogate() || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u >= 0xFFFE || u == '<')
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);
    // Decoding first can turn an entity such as &lt; into a bare '<', which escaping has to encode
    // again.
    checkEscaped(XMLByteDocument::escapeText(XMLByteDocument::decodeEntities(text)));

    std::optional<XMLByteDocument> document;
    try {
        document.emplace(bytes);
    } catch (const XMLByteDocument::ParseError &error) {
        // An offset equal to the size is valid: it points just past the last byte, where input
        // that ends too early fails.
        if (error.offset() < 0 || error.offset() > bytes.size())
            std::abort();
        return 0;
    }
    const auto &elements = document->elements();
    if (!document->root() || elements.empty())
        std::abort();
    // Collects one replacement per childless element, each with the bytes already there. Such
    // elements cannot contain one another, so their ranges do not overlap.
    XMLByteEditor editor;
    for (qsizetype i = 0; i < qsizetype(elements.size()); ++i) {
        const auto &e = elements[std::size_t(i)];
        // Equal offsets are accepted for empty content or an element without a separate end tag,
        // but a start tag takes at least one byte.
        if (!(e.start < e.startTagEnd && e.startTagEnd <= e.contentEnd && e.contentEnd <= e.end &&
              e.end <= qsizetype(size)))
            std::abort();
        // A parent comes before its children in the list, and the link must hold in both
        // directions.
        if (e.parent && (*e.parent >= i || !elements[std::size_t(*e.parent)].children.contains(i)))
            std::abort();
        document->attributes(i);
        document->attributeValue(u"val", i);
        document->firstChild(i, u"r");
        document->childElements(i, u"t");
        if (e.children.isEmpty())
            editor.replace({e.startTagEnd, e.contentEnd}, bytes.mid(e.startTagEnd, e.contentEnd - e.startTagEnd));
    }
    if (document->contentDescendants(*document->root()).size() > qsizetype(elements.size()))
        std::abort();
    if (editor.apply(bytes) != bytes)
        std::abort();
    return 0;
}
