#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class ZipArchive;

// The body text of an OpenDocument text (.odt) package: paragraphs and
// headings end with a line feed, white space collapses as the format says,
// and notes, comments and tracked deletions are left out.
class OdtTextReader {
public:
    OdtTextReader() = delete;

    static bool isPackage(const ZipArchive &archive);
    // Nothing when the content part cannot be read or is not well-formed XML.
    static std::optional<QString> read(const ZipArchive &archive);
};

} // namespace scrivet
