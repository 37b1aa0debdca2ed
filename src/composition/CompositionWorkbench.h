#pragma once

#include "brief/views/BriefSheet.h"
#include "shell/core/ScreenContext.h"
#include "word/sheets/WordExportReportSheet.h"
#include "word/sheets/WordImportSummarySheet.h"

#include "design/AlertSheet.h"
#include <QAbstractButton>

#include <QPointer>
#include <QWidget>

namespace scrivet {

class AlertSheet;
class BriefSheet;
class CompositionHeader;
class CompositionViewModel;
class EditorPane;
class MarginSidebar;
class Project;
class WordExportReportSheet;
class WordImportSummarySheet;

// The room once its view model exists: the header across the top, and
// under it the editor pane beside the margin (at least 360 points, 30% of
// the width). It carries the room's sheets: the Word import confirmation,
// the Word export report, the brief sheet, and the alert "Couldn't open
// that Word file".
class CompositionWorkbench final : public QWidget {
    Q_OBJECT

public:
    CompositionWorkbench(const ScreenContext &context, Project &project, CompositionViewModel &viewModel,
                         QWidget *parent = nullptr);
    ~CompositionWorkbench() override;

    CompositionHeader *header() const { return m_header; }
    EditorPane *editorPane() const { return m_pane; }
    MarginSidebar *margin() const { return m_margin; }
    WordImportSummarySheet *importSheet() const { return m_importSheet; }
    WordExportReportSheet *exportReportSheet() const { return m_exportSheet; }
    AlertSheet *wordErrorAlert() const { return m_alert; }
    BriefSheet *briefSheet() const { return m_briefSheet; }

    // The confirmation sheet's answer for the pending import.
    void confirmWordImport(bool treatAsAcademicPaper, bool addBriefNext);
    void exportToWord();
    // Opens the brief sheet a moment after an import asked for it.
    void scheduleBriefSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showPendingImport();
    void showExportReport();
    void showWordError();
    void showBriefSheet();
    void layOutMargin();

    ScreenContext m_context;
    Project &m_project;
    CompositionViewModel &m_viewModel;
    CompositionHeader *m_header;
    EditorPane *m_pane;
    MarginSidebar *m_margin;
    QPointer<WordImportSummarySheet> m_importSheet;
    QPointer<WordExportReportSheet> m_exportSheet;
    QPointer<AlertSheet> m_alert;
    QPointer<BriefSheet> m_briefSheet;
};

} // namespace scrivet
