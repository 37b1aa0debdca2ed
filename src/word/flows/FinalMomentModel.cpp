/*
 * Presents one finished piece to its screen: the wording, the Word export report and the actions.
 * The moment is copied at construction and does not change, while the save failure and the report
 * are read live from the two services, whose signals are passed on as bodyChanged and
 * reportChanged. The actions go straight to those services, which must outlive this model because
 * it holds them by reference.
 */
#include "word/flows/FinalMomentModel.h"

#include "model/project/Project.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

// The export help is worked out once, here, so a later change of active project does not alter it.
// The workspace itself is not kept.
FinalMomentModel::FinalMomentModel(const FinalMoment &moment, WorkspaceFinishing &finishing,
                                   WorkspaceWordExport &wordExport, const WorkspaceStore &workspace, QObject *parent)
    : QObject(parent)
    , m_moment(moment)
    , m_finishing(finishing)
    , m_wordExport(wordExport)
    , m_exportHelp(exportHelp(moment, workspace))
{
    // Fires for a report of any origin; report() does the filtering, so a listener may be told of
    // a change and still find nothing.
    connect(&m_wordExport, &WorkspaceWordExport::wordExportReportChanged, this, &FinalMomentModel::reportChanged);
    connect(&m_finishing, &WorkspaceFinishing::saveFailureChanged, this, &FinalMomentModel::bodyChanged);
}

QString FinalMomentModel::eyebrow() const
{
    return m_moment.isStudentWork ? QStringLiteral("READY TO SUBMIT") : QStringLiteral("FINAL");
}

QString FinalMomentModel::accessibleName() const
{
    return m_moment.isStudentWork ? QStringLiteral("Ready to submit") : QStringLiteral("Final");
}

QString FinalMomentModel::title() const
{
    return QStringLiteral("\u201C") + m_moment.title + QStringLiteral("\u201D is ") +
        (m_moment.isStudentWork ? QStringLiteral("ready to submit") : QStringLiteral("done")) + QLatin1Char('.');
}

QString FinalMomentModel::bodyText() const
{
    const std::optional<QString> &failure = m_finishing.saveFailure();
    // A save failure takes the place of the usual text, and the usual text returns once the
    // failure is cleared. bodyIsFailure() tests the same value, so text and styling agree.
    return failure ? *failure : body(m_moment);
}

bool FinalMomentModel::bodyIsFailure() const
{
    return m_finishing.saveFailure().has_value();
}

std::optional<WordExportReport> FinalMomentModel::report() const
{
    const std::optional<WordExportReport> &report = m_wordExport.wordExportReport();
    // The export service is shared, so a report from an export started elsewhere is hidden here.
    if (!report || report->origin != WordExportReport::Origin::final)
        return std::nullopt;
    return report;
}

void FinalMomentModel::copyText()
{
    m_finishing.copyFinalMomentText(m_moment);
}

void FinalMomentModel::saveAsMarkdown()
{
    m_finishing.saveFinalMomentAsMarkdown(m_moment);
}

void FinalMomentModel::exportToWord()
{
    m_wordExport.exportFinalMomentToWord(m_moment);
}

void FinalMomentModel::dismiss()
{
    m_finishing.dismiss();
}

QString FinalMomentModel::body(const FinalMoment &moment)
{
    // For student work this reads, for example, "It's saved as v3 and marked ready in your
    // Library."
    return QStringLiteral("It's saved as v") + QString::number(moment.finalVersion) + QStringLiteral(" and marked ") +
        (moment.isStudentWork ? QStringLiteral("ready") : QStringLiteral("final")) +
        QStringLiteral(" in your Library. If you change anything later, the piece goes back to Revising, and "
                       "this version stays in Versions.");
}

QString FinalMomentModel::exportHelp(const FinalMoment &moment, const WorkspaceStore &workspace)
{
    const Project *active = workspace.activeProject();
    // The imported file's name is known only through the active project, so the id check makes
    // sure that project is this moment's. With another project active, or none, the general text
    // is used.
    if (active && active->id() == moment.projectID && active->importedSourceFilename())
        return QStringLiteral(
            "Save a copy of the Word file you imported, with your changes. The original stays as it is.");
    return QStringLiteral("Save the piece as a Word file, with its headings, notes, and tables.");
}

} // namespace scrivet
