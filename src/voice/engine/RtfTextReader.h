#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace scrivet {

// The plain text of an RTF document: groups, control words and symbols,
// paragraph and line breaks, tabs, hexadecimal bytes in the document's code
// page and Unicode characters with their fallback skip count. Destinations
// that hold no body text (font and colour tables, style sheets, document
// information, pictures, headers, footers, notes, field instructions and
// every destination marked ignorable) are left out.
class RtfTextReader {
public:
    RtfTextReader() = delete;

    // Nothing when the bytes are not an RTF document.
    static std::optional<QString> read(QByteArrayView rtf);
};

} // namespace scrivet
