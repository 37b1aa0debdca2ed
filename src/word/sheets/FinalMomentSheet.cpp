#include "word/sheets/FinalMomentSheet.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "model/project/Project.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "word/sheets/FinishingButton_p.h"
#include "word/sheets/SheetParts_p.h"
#include "word/sheets/WordExportSummaryView.h"
#include "workspace/WorkspaceStore.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

FinalMomentSheet::FinalMomentSheet(const FinalMoment &moment, WorkspaceFinishing &finishing,
                                   WorkspaceWordExport &wordExport, WorkspaceStore &workspace, QWidget *window)
    : Sheet(window)
    , m_moment(moment)
    , m_finishing(finishing)
    , m_wordExport(wordExport)
{
    setObjectName(QStringLiteral("finalMomentSheet"));
    const bool student = moment.isStudentWork;
    setAccessibleName(student ? QStringLiteral("Ready to submit") : QStringLiteral("Final"));
    setFixedWidth(640);
    setGround(this, Palette::paper());
    const QColor &inkMuted = Palette::inkSecondary();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(sheetLabel(student ? QStringLiteral("READY TO SUBMIT") : QStringLiteral("FINAL"),
                                 sans(10.5, QFont::DemiBold, 1.4), Palette::accentDeep(), false));
    auto *title =
        sheetLabel(QStringLiteral("\u201C") + moment.title + QStringLiteral("\u201D is ") +
                       (student ? QStringLiteral("ready to submit") : QStringLiteral("done")) + QLatin1Char('.'),
                   {TextStyles::facultyGlyphic, 28, QFont::Normal, FontDesign::serif}, Palette::ink());
    title->setObjectName(QStringLiteral("finalMomentTitle"));
    title->setFixedWidth(576);
    column->addWidget(title);
    QFont italic = sans(13).font();
    italic.setItalic(true);
    auto *summary = sheetLabel(moment.summaryLine(), sans(13), inkMuted);
    summary->setFont(italic);
    summary->setObjectName(QStringLiteral("finalMomentSummary"));
    column->addWidget(summary);

    const std::optional<QString> &failure = finishing.saveFailure();
    auto *bodyText = sheetLabel(failure ? *failure : body(moment), sans(14), failure ? Palette::ochreDeep() : inkMuted);
    bodyText->setObjectName(QStringLiteral("finalMomentBody"));
    bodyText->setFixedWidth(576);
    column->addWidget(bodyText);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(14);
    auto *copy = new FinishingButton(QStringLiteral("Copy the text"), FinishingButton::Look::filled);
    copy->setObjectName(QStringLiteral("finalCopyText"));
    connect(copy, &QAbstractButton::clicked, this, [this] { m_finishing.copyFinalMomentText(m_moment); });
    auto *save = new FinishingButton(QStringLiteral("Save as a file\u2026"), FinishingButton::Look::outlined);
    save->setObjectName(QStringLiteral("finalSaveAsFile"));
    connect(save, &QAbstractButton::clicked, this, [this] { m_finishing.saveFinalMomentAsMarkdown(m_moment); });
    auto *exportWord = new FinishingButton(QStringLiteral("Export to Word\u2026"), FinishingButton::Look::outlined);
    exportWord->setObjectName(QStringLiteral("finalExportToWord"));
    exportWord->setToolTip(exportHelp(moment, workspace));
    connect(exportWord, &QAbstractButton::clicked, this, [this] { m_wordExport.exportFinalMomentToWord(m_moment); });
    auto *done = new FinishingButton(QStringLiteral("Done"), FinishingButton::Look::underlined);
    done->setObjectName(QStringLiteral("finalDone"));
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(exportWord);
    buttons->addStretch(1);
    buttons->addWidget(done);
    column->addLayout(buttons);

    m_reportArea = new QVBoxLayout;
    m_reportArea->setSpacing(14);
    column->addLayout(m_reportArea);
    showReport();
    connect(&m_wordExport, &WorkspaceWordExport::wordExportReportChanged, this, &FinalMomentSheet::showReport);
    // Done and dismissal both clear the moment and its report.
    connect(this, &QDialog::finished, this, [this] { m_finishing.dismiss(); });
    done->setFocus();
}

QString FinalMomentSheet::body(const FinalMoment &moment)
{
    return QStringLiteral("It's saved as v") + QString::number(moment.finalVersion) + QStringLiteral(" and marked ") +
        (moment.isStudentWork ? QStringLiteral("ready") : QStringLiteral("final")) +
        QStringLiteral(" in your Library. If you change anything later, the piece goes back to Revising, and "
                       "this version stays in Versions.");
}

QString FinalMomentSheet::exportHelp(const FinalMoment &moment, const WorkspaceStore &workspace)
{
    const Project *active = workspace.activeProject();
    if (active && active->id() == moment.projectID && active->importedSourceFilename())
        return QStringLiteral(
            "Save a copy of the Word file you imported, with your changes. The original stays as it is.");
    return QStringLiteral("Save the piece as a Word file, with its headings, notes, and tables.");
}

void FinalMomentSheet::showReport()
{
    while (QLayoutItem *item = m_reportArea->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<WordExportReport> &report = m_wordExport.wordExportReport();
    if (!report || report->origin != WordExportReport::Origin::final)
        return;
    QWidget *rule = divider(Palette::shade(), this);
    auto *view = new WordExportSummaryView(*report, nullptr, this);
    view->setFixedWidth(576);
    m_reportArea->addWidget(rule);
    m_reportArea->addWidget(view);
    rule->show();
    view->show();
}

void FinalMomentSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace scrivet
