/*
 * Connects an import flow to the widgets that show it: the flow's signals open the summary sheet
 * or the error alert, and the answers given there call back into the flow. The flow's finished and
 * cancelled signals are passed on unchanged, while a failure raises the alert first.
 */
#include "word/sheets/DeskWordImport.h"

#include "design/AlertSheet.h"
#include "word/sheets/WordImportSummarySheet.h"

#include <QAbstractButton>

namespace scrivet {

DeskWordImport::DeskWordImport(WorkspaceStore &workspace, FileChooser &chooser, QWidget *window, QObject *parent)
    : QObject(parent)
    , m_flow(workspace, chooser)
    , m_window(window)
{
    connect(&m_flow, &WordImportFlow::pendingWordImportChanged, this, &DeskWordImport::showPending);
    connect(&m_flow, &WordImportFlow::finished, this, &DeskWordImport::finished);
    connect(&m_flow, &WordImportFlow::cancelled, this, &DeskWordImport::cancelled);
    connect(&m_flow, &WordImportFlow::failed, this, [this](const QString &sentence) {
        showError();
        emit failed(sentence);
    });
}

void DeskWordImport::start()
{
    m_flow.start();
}

void DeskWordImport::showPending()
{
    const std::optional<PendingWordImport> &pending = m_flow.pendingWordImport();
    // The signal may find nothing pending or a sheet already up. The guarded pointer turns null
    // once the closed sheet has deleted itself, which lets the next import open a new one.
    if (!pending || m_sheet)
        return;
    auto *sheet = new WordImportSummarySheet(*pending, std::nullopt, m_window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &WordImportSummarySheet::confirmed, &m_flow, &WordImportFlow::confirm);
    connect(sheet, &WordImportSummarySheet::cancelled, &m_flow, &WordImportFlow::cancel);
    m_sheet = sheet;
    sheet->open();
}

void DeskWordImport::showError()
{
    const std::optional<QString> &error = m_flow.wordImportError();
    if (!error)
        return;
    auto *alert = new AlertSheet(WordImportFlow::errorTitle(), *error, m_window);
    alert->setObjectName(QStringLiteral("wordImportError"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton *ok = alert->addButton(QStringLiteral("OK"), AlertSheet::Role::defaultAction);
    ok->setObjectName(QStringLiteral("wordImportErrorOK"));
    // The one answer is also what Escape gives.
    alert->setCancelButton(ok);
    // The dialog finishes on OK and on Escape alike, so the flow's error is cleared either way.
    connect(alert, &QDialog::finished, &m_flow, &WordImportFlow::clearWordImportError);
    // Unlike exec, open returns at once, so the failed signal goes out while the alert is still
    // up.
    alert->open();
}

} // namespace scrivet
