/*
 * Builds the two shapes of report, each under a fresh id: success leaves the failure empty, and
 * failed fills the sentence alone.
 */
#include "word/flows/WordExportReport.h"

#include "core/Uuid.h"

namespace scrivet {

WordExportReport WordExportReport::success(Origin origin, QString filename, DocxWriteSummary summary)
{
    return {newUuid(), origin, std::move(filename), std::move(summary), std::nullopt};
}

WordExportReport WordExportReport::failed(Origin origin, QString sentence)
{
    return {newUuid(), origin, std::nullopt, std::nullopt, std::move(sentence)};
}

} // namespace scrivet
