#include "word/sheets/DeskWordImport.h"

#include "design/PrimaryButton.h"
#include "design/Sheet.h"
#include "design/core/Palette.h"
#include "word/sheets/SheetParts_p.h"
#include "word/sheets/WordImportSummarySheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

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
    auto *alert = new Sheet(m_window);
    alert->setObjectName(QStringLiteral("wordImportError"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setAccessibleName(WordImportFlow::errorTitle());
    alert->setFixedWidth(400);
    setGround(alert, Palette::surface());
    auto *column = new QVBoxLayout(alert);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(10);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto *title = sheetLabel(WordImportFlow::errorTitle(), sans(15, QFont::DemiBold), Palette::ink());
    title->setFixedWidth(352);
    column->addWidget(title);
    auto *sentence = sheetLabel(*error, sans(13), Palette::inkSecondary());
    sentence->setObjectName(QStringLiteral("wordImportErrorSentence"));
    sentence->setFixedWidth(352);
    column->addWidget(sentence);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 8, 0, 0);
    row->addStretch(1);
    auto *ok = new PrimaryButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("wordImportErrorOK"));
    connect(ok, &QAbstractButton::clicked, alert, &QDialog::accept);
    row->addWidget(ok);
    column->addLayout(row);
    connect(alert, &QDialog::finished, &m_flow, &WordImportFlow::clearWordImportError);
    alert->open();
}

} // namespace scrivet
