#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace scrivet {

// The main text of a binary Word 97 to 2003 document (.doc): the text stream
// found through the file information block and the piece table, with
// paragraph, line and page breaks as line feeds, field codes left out
// (their results kept), and pictures, note marks and soft hyphens dropped.
// Footnotes, headers and comments are not part of the main text.
class DocTextReader {
public:
    DocTextReader() = delete;

    // Nothing when the file is damaged, encrypted, or older than Word 97.
    static std::optional<QString> read(const QByteArray &bytes);
};

} // namespace scrivet
