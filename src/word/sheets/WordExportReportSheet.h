#pragma once

#include "design/Sheet.h"
#include "word/flows/WordExportReport.h"

namespace scrivet {

class WorkspaceWordExport;

// The composition screen's sheet of a Word export's report. "Done" and
// dismissing the sheet both clear the report.
class WordExportReportSheet final : public Sheet {
    Q_OBJECT

public:
    WordExportReportSheet(const WordExportReport &report, WorkspaceWordExport &wordExport, QWidget *window);

    // Only a report of an export started from the composition screen opens
    // this sheet; the finishing sheet shows its own.
    static bool shows(const std::optional<WordExportReport> &report);
};

} // namespace scrivet
