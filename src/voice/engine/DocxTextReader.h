#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class ZipArchive;

// The body text of a Word (.docx) package: paragraphs end with a line feed,
// tabs and breaks are kept, and deleted or moved-away text, field
// instructions and properties are left out.
class DocxTextReader {
public:
    DocxTextReader() = delete;

    static bool isPackage(const ZipArchive &archive);
    // Nothing when the main part cannot be read or is not well-formed XML.
    static std::optional<QString> read(const ZipArchive &archive);
};

} // namespace scrivet
