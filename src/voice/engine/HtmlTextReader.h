#pragma once

#include <QString>

namespace scrivet {

// The plain text of an HTML document, laid out by QTextDocument. Nothing the
// page refers to (style sheets, images) is ever loaded.
class HtmlTextReader {
public:
    HtmlTextReader() = delete;

    static QString read(const QString &html);
    // Whether decoded text opens as an HTML document.
    static bool looksLikeHtml(QStringView text);
};

} // namespace scrivet
