#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace scrivet {

// Reads a rich-text document whatever its extension says, by what its
// bytes hold: RTF, a Word (.docx) or OpenDocument text package, HTML, or
// plain text. Binary Word 97 documents and anything else are not read.
class RichTextReader {
public:
    RichTextReader() = delete;

    // `extension` (lower case) only decides whether text that does not open
    // like a web page is still read as HTML.
    static std::optional<QString> read(const QByteArray &bytes, const QString &extension);
};

} // namespace scrivet
