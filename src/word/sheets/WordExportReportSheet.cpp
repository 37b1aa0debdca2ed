/*
 * Puts the export summary view into a sheet of its own and gives it a callback that accepts the
 * sheet. However the sheet is closed, the dialog's finished signal then resets the report held by
 * the export object.
 */
#include "word/sheets/WordExportReportSheet.h"

#include "design/core/Palette.h"
#include "word/flows/WorkspaceWordExport.h"
#include "word/sheets/SheetParts_p.h"
#include "word/sheets/WordExportSummaryView.h"

#include <QVBoxLayout>

namespace scrivet {

WordExportReportSheet::WordExportReportSheet(const WordExportReport &report, WorkspaceWordExport &wordExport,
                                             QWidget *window)
    : Sheet(window)
{
    setObjectName(QStringLiteral("wordExportReportSheet"));
    setAccessibleName(report.failure ? QStringLiteral("Export to Word") : QStringLiteral("Exported to Word"));
    detail::setGround(this, Palette::surface());
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto *view = new WordExportSummaryView(report, [this] { accept(); });
    view->setFixedWidth(480);
    column->addWidget(view);
    // The view can take focus because it was given a callback, and with focus its key handler
    // receives Return.
    view->setFocus();
    // Naming the export object as context ends the connection when that object is destroyed, so
    // the captured reference is not used after that.
    connect(this, &QDialog::finished, &wordExport, [&wordExport] { wordExport.setWordExportReport(std::nullopt); });
}

bool WordExportReportSheet::shows(const std::optional<WordExportReport> &report)
{
    return report && report->origin == WordExportReport::Origin::composition;
}

} // namespace scrivet
