#pragma once

#include "word/writer/DocxWriteSummary.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// The outcome of one Word export: the saved file's name and what the write
// did, or the sentence saying why nothing was saved. Every report has a new
// id, so two reports in a row never compare equal.
struct WordExportReport {
    // Which screen started the export.
    enum class Origin { composition, final };

    QUuid id;
    Origin origin = Origin::composition;
    std::optional<QString> filename;
    std::optional<DocxWriteSummary> summary;
    std::optional<QString> failure;

    static WordExportReport success(Origin origin, QString filename, DocxWriteSummary summary);
    static WordExportReport failed(Origin origin, QString sentence);

    bool operator==(const WordExportReport &) const = default;
};

} // namespace scrivet
