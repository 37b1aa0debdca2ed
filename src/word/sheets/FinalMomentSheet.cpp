/*
 * Lays out a sheet of fixed width over a model that it owns. The texts are read from the model
 * once, during construction, and the copy, save and export buttons call it directly. Only the
 * report area at the foot changes later: showReport rebuilds it each time the model signals a new
 * report, and runs once at construction for a report that is already there. Done, Return and
 * dismissal all end in the dialog's finished signal, which has the model dismiss the moment.
 */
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
    , m_model(moment, finishing, wordExport, workspace)
{
    setObjectName(QStringLiteral("finalMomentSheet"));
    setAccessibleName(m_model.accessibleName());
    setFixedWidth(640);
    setGround(this, Palette::paper());
    const QColor &inkMuted = Palette::inkSecondary();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(14);
    // Ties the sheet to the size its layout asks for, so that its height follows when a report
    // appears below the buttons or goes away.
    column->setSizeConstraint(QLayout::SetFixedSize);

    column->addWidget(sheetLabel(m_model.eyebrow(), sans(10.5, QFont::DemiBold, 1.4), Palette::accentDeep(), false));
    auto *title =
        sheetLabel(m_model.title(), {TextStyles::facultyGlyphic, 28, QFont::Normal, FontDesign::serif}, Palette::ink());
    title->setObjectName(QStringLiteral("finalMomentTitle"));
    // 576 is the sheet's 640 less a margin of 32 on each side. The body text and the report view
    // use the same width, so a change to the sheet's width or margins has to reach all of them.
    title->setFixedWidth(576);
    column->addWidget(title);
    QFont italic = sans(13).font();
    italic.setItalic(true);
    auto *summary = sheetLabel(m_model.summaryLine(), sans(13), inkMuted);
    summary->setFont(italic);
    summary->setObjectName(QStringLiteral("finalMomentSummary"));
    column->addWidget(summary);

    // A body that tells of a failure is set in ochre, to stand apart from the muted summary above
    // it.
    auto *bodyText =
        sheetLabel(m_model.bodyText(), sans(14), m_model.bodyIsFailure() ? Palette::ochreDeep() : inkMuted);
    bodyText->setObjectName(QStringLiteral("finalMomentBody"));
    bodyText->setFixedWidth(576);
    column->addWidget(bodyText);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(14);
    auto *copy = new FinishingButton(QStringLiteral("Copy the text"), FinishingButton::Look::filled);
    copy->setObjectName(QStringLiteral("finalCopyText"));
    connect(copy, &QAbstractButton::clicked, &m_model, &FinalMomentModel::copyText);
    auto *save = new FinishingButton(QStringLiteral("Save as a file\u2026"), FinishingButton::Look::outlined);
    save->setObjectName(QStringLiteral("finalSaveAsFile"));
    connect(save, &QAbstractButton::clicked, &m_model, &FinalMomentModel::saveAsMarkdown);
    auto *exportWord = new FinishingButton(QStringLiteral("Export to Word\u2026"), FinishingButton::Look::outlined);
    exportWord->setObjectName(QStringLiteral("finalExportToWord"));
    exportWord->setToolTip(m_model.exportHelp());
    connect(exportWord, &QAbstractButton::clicked, &m_model, &FinalMomentModel::exportToWord);
    auto *done = new FinishingButton(QStringLiteral("Done"), FinishingButton::Look::underlined);
    done->setObjectName(QStringLiteral("finalDone"));
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    buttons->addWidget(exportWord);
    buttons->addStretch(1);
    buttons->addWidget(done);
    column->addLayout(buttons);

    // Stays an empty layout until there is a report; it is kept as a member so that showReport can
    // refill it in place, below the buttons.
    m_reportArea = new QVBoxLayout;
    m_reportArea->setSpacing(14);
    column->addLayout(m_reportArea);
    showReport();
    connect(&m_model, &FinalMomentModel::reportChanged, this, &FinalMomentSheet::showReport);
    // Done and dismissal both clear the moment and its report.
    connect(this, &QDialog::finished, &m_model, &FinalMomentModel::dismiss);
    done->setFocus();
}

// Clears the area before it looks at the model, so a report that has been withdrawn leaves nothing
// behind and a new one replaces the old instead of stacking under it.
void FinalMomentSheet::showReport()
{
    while (QLayoutItem *item = m_reportArea->takeAt(0)) {
        // takeAt passes the item to the caller, and deleting a layout item does not delete its
        // widget. Both are deleted here, the widget first because it is reached through the item.
        delete item->widget();
        delete item;
    }
    const std::optional<WordExportReport> report = m_model.report();
    if (!report)
        return;
    QWidget *rule = divider(Palette::shade(), this);
    // The null callback leaves the view without a Done button of its own and makes it pass Return
    // on, so the sheet's own Done and key handling stay the one way to close.
    auto *view = new WordExportSummaryView(*report, nullptr, this);
    view->setFixedWidth(576);
    m_reportArea->addWidget(rule);
    m_reportArea->addWidget(view);
    // Children created while the sheet is already on screen start out hidden; these calls put them
    // up at once.
    rule->show();
    view->show();
}

void FinalMomentSheet::keyPressEvent(QKeyEvent *event)
{
    // Keys arrive here only when the focused widget has not used them. Both Return and the
    // keypad's Enter close the sheet just as Done does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    Sheet::keyPressEvent(event);
}

} // namespace scrivet
