#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace scrivet {

// Reads a rich-text document whatever its extension says, by what its
// bytes hold: RTF, a Word (.docx) or OpenDocument text package, a binary
// Word 97 to 2003 document (.doc), HTML, or plain text.
class RichTextReader {
public:
    RichTextReader() = delete;

    // `extension` (lower case) only decides whether text that does not open
    // like a web page is still read as HTML.
    static std::optional<QString> read(const QByteArray &bytes, const QString &extension);
};

} // namespace scrivet
