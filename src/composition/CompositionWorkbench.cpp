/*
 * Lays out the room once, then lets state decide which sheets are up. A button or an import sets a
 * field of the view model, the changed signal names that field, and the matching show method opens
 * a sheet if there is something to show and that kind of sheet is not open already. When the
 * import, alert or brief sheet ends, its handler writes the field back to empty, so the next
 * request starts afresh. The export report follows the same path, but from the context's Word
 * export. The project and the view model are held by reference and must outlive the workbench.
 */
#include "composition/CompositionWorkbench.h"

#include "brief/core/BriefSheetModel.h"
#include "brief/views/BriefSheet.h"
#include "composition/CompositionHeader.h"
#include "composition/CompositionLook_p.h"
#include "composition/DiscussionTab.h"
#include "composition/EditorPane.h"
#include "composition/MarginSidebar.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/editor/CompositionEditorView.h"
#include "design/AlertSheet.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"
#include "word/flows/WordImportFlow.h"
#include "word/flows/WorkspaceWordExport.h"
#include "word/sheets/WordExportReportSheet.h"
#include "word/sheets/WordImportSummarySheet.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// Fixes only the thickness; the layout stretches the line along its other direction.
class Rule final : public QWidget {
public:
    explicit Rule(Qt::Orientation orientation, QWidget *parent = nullptr) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), roomLook::lightRule()); }
};

// The limit the import summary is given. The project's own limit wins over the one in the brief's
// checklist: with 800 on the project and 1000 in the checklist, the result is 800. A new piece
// gets none, because the open project's limit belongs to another text.
std::optional<qint64> importWordLimit(const Project &project, const PendingWordImport &pending)
{
    if (std::holds_alternative<PendingWordImport::Mode::NewPiece>(pending.mode.value))
        return std::nullopt;
    if (project.wordLimit())
        return project.wordLimit();
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(project);
    return checklist ? checklist->wordLimit : std::nullopt;
}

} // namespace

CompositionWorkbench::CompositionWorkbench(const ScreenContext &context, Project &project,
                                           CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_project(project)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("compositionWorkbench"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new CompositionHeader(context, project, viewModel, this);
    column->addWidget(m_header);
    column->addWidget(new Rule(Qt::Horizontal, this));
    auto *work = new QHBoxLayout;
    work->setSpacing(0);
    m_pane = new EditorPane(context, project, viewModel, this);
    work->addWidget(m_pane, 1);
    work->addWidget(new Rule(Qt::Vertical, this));
    auto *margin = new MarginSidebar(viewModel, &context.presence, this);
    m_margin = margin;
    work->addWidget(m_margin);
    // The applied revision is the writer's next undo: the keyboard goes back
    // to the draft, so Ctrl+Z takes it back at once, with the caret where
    // the writer left it, so typing goes on there.
    connect(margin->discussionTab(), &DiscussionTab::revisionApplied, this,
            [this] { m_pane->editor()->takeKeyboardBack(); });
    column->addLayout(work, 1);
    layOutMargin();

    connect(m_header, &CompositionHeader::exportRequested, this, &CompositionWorkbench::exportToWord);
    // The document ID is set before the flag, because showBriefSheet() reads it when the flag
    // opens the sheet.
    connect(m_header, &CompositionHeader::briefRequested, this, [this] {
        m_viewModel.setBriefSheetDocumentID(std::nullopt);
        m_viewModel.setBriefSheetPresented(true);
    });
    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // These fields change when they are cleared as well as when they are set, so the show
        // methods themselves test whether there is anything to show.
        switch (field) {
        case Field::pendingWordImport: showPendingImport(); break;
        case Field::wordImportError: showWordError(); break;
        case Field::briefSheetPresented: showBriefSheet(); break;
        default: break;
        }
    });
    connect(&context.wordExport, &WorkspaceWordExport::wordExportReportChanged, this,
            &CompositionWorkbench::showExportReport);

    // A piece started from a Word file may have asked for its brief sheet.
    if (context.workspace.takePendingBriefSheetRequest(project))
        scheduleBriefSheet();
}

// The sheets are children of the window, not of the workbench, so they would stay open after the
// room is gone. They are disconnected before deletion so that no signal of theirs writes to the
// view model during the teardown. A sheet that has already closed and deleted itself reads as null
// through its QPointer.
CompositionWorkbench::~CompositionWorkbench()
{
    for (QWidget *sheet : std::initializer_list<QWidget *>{m_importSheet, m_exportSheet, m_alert, m_briefSheet}) {
        if (sheet) {
            sheet->disconnect(this);
            delete sheet;
        }
    }
}

void CompositionWorkbench::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOutMargin();
}

void CompositionWorkbench::layOutMargin()
{
    // The two widths meet at 1200: a room 1500 wide gives the margin 450, while one 1000 wide
    // would give 300 and is raised to 360.
    m_margin->setFixedWidth(std::max(int(width() * 0.3), 360));
}

void CompositionWorkbench::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), roomLook::paper());
}

void CompositionWorkbench::showPendingImport()
{
    const std::optional<PendingWordImport> &pending = m_viewModel.pendingWordImport();
    if (!pending || m_importSheet)
        return;
    // The window is the parent so that the sheet stands over all of it, not just over this room.
    auto *sheet = new WordImportSummarySheet(*pending, importWordLimit(m_project, *pending), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_importSheet = sheet;
    connect(sheet, &WordImportSummarySheet::confirmed, this, &CompositionWorkbench::confirmWordImport);
    // Cancel and every other dismissal drop the import; a confirmation
    // (accepted, then told) is handled by its mode.
    connect(sheet, &QDialog::rejected, this, [this] { m_viewModel.setPendingWordImport(std::nullopt); });
    // open() returns at once, so the answer arrives through the signals connected above; they have
    // to be in place first.
    sheet->open();
}

void CompositionWorkbench::confirmWordImport(bool treatAsAcademicPaper, bool addBriefNext)
{
    // Taken as a copy, since the field is emptied before the document in it is used.
    const std::optional<PendingWordImport> pending = m_viewModel.pendingWordImport();
    if (!pending)
        return;
    // Emptied before the import is carried out, so a second confirmation finds nothing pending and
    // returns.
    m_viewModel.setPendingWordImport(std::nullopt);
    const PendingWordImport::Mode &mode = pending->mode;
    // An update replaces text in a piece that already has its kind and brief, so neither of the
    // two choices is used here.
    if (mode.isUpdate()) {
        m_viewModel.applyWordUpdate(pending->document, pending->filename, pending->original);
        return;
    }
    if (std::holds_alternative<PendingWordImport::Mode::FillCurrent>(mode.value)) {
        // The academic-paper choice is applied only once the text is in:
        // a refused placement leaves the piece's kind as it was.
        const bool placed = m_viewModel.placeWordFileInCurrentPiece(pending->document, pending->filename,
                                                                    pending->original, treatAsAcademicPaper);
        if (!placed)
            m_viewModel.setWordImportError(QStringLiteral("The text couldn't be placed in this piece."));
        else if (addBriefNext)
            scheduleBriefSheet();
        return;
    }
    // What remains is a new piece, which the workspace starts; this view model keeps the piece it
    // has.
    startPieceFromWordFile(m_context.workspace, *pending, treatAsAcademicPaper, addBriefNext);
}

void CompositionWorkbench::scheduleBriefSheet()
{
    // The room may be left within the 350 milliseconds. The timer is dropped if the workbench
    // goes, and the guarded pointer covers the view model going first.
    QPointer<CompositionViewModel> viewModel(&m_viewModel);
    QTimer::singleShot(350, this, [viewModel] {
        if (!viewModel)
            return;
        viewModel->setBriefSheetDocumentID(std::nullopt);
        viewModel->setBriefSheetPresented(true);
    });
}

void CompositionWorkbench::exportToWord()
{
    // Committed before the buffer is read, as the export takes the project and the buffer
    // together.
    m_viewModel.commitEditorBuffer();
    m_context.wordExport.exportToWord(m_project, m_viewModel.editorBuffer(), WordExportReport::Origin::composition);
}

void CompositionWorkbench::showExportReport()
{
    const std::optional<WordExportReport> &report = m_context.wordExport.wordExportReport();
    // Reading *report below relies on shows() being false when there is no report.
    if (!WordExportReportSheet::shows(report) || m_exportSheet)
        return;
    auto *sheet = new WordExportReportSheet(*report, m_context.wordExport, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_exportSheet = sheet;
    sheet->open();
}

void CompositionWorkbench::showWordError()
{
    const std::optional<QString> &error = m_viewModel.wordImportError();
    if (!error || m_alert)
        return;
    auto *alert = new AlertSheet(WordImportFlow::errorTitle(), *error, window());
    alert->setObjectName(QStringLiteral("wordImportError"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton *ok = alert->addButton(QStringLiteral("OK"), AlertSheet::Role::defaultAction);
    ok->setObjectName(QStringLiteral("wordImportErrorOK"));
    alert->setCancelButton(ok);
    m_alert = alert;
    // Runs however the alert is closed, so an old message does not linger in the field.
    connect(alert, &QDialog::finished, this, [this] { m_viewModel.setWordImportError(std::nullopt); });
    alert->open();
}

// The sheet is given the draft as it stands at this moment. The call that comes when the flag is
// set back to false ends at the first test.
void CompositionWorkbench::showBriefSheet()
{
    if (!m_viewModel.briefSheetPresented() || m_briefSheet)
        return;
    auto *sheet = new BriefSheet(m_project, m_viewModel.editorBuffer(), m_viewModel.briefSheetDocumentID(),
                                 BriefSheetServices::from(m_context, m_context.workspace.modelContext()), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_briefSheet = sheet;
    connect(sheet, &QDialog::finished, this, [this] {
        m_viewModel.setBriefSheetPresented(false);
        // The brief may have changed the limit or the budgets.
        if (m_viewModel.isAcademicPaper())
            m_viewModel.refreshPaperCheck();
    });
    sheet->open();
}

} // namespace scrivet
