/*
 * Marks a piece's text final and carries out the finishing sheet's copy, Markdown save and
 * dismissal. markFinal reuses or mints a draft, saves, and publishes a snapshot of the result
 * along with any save failure. Copy and Markdown save work from that snapshot's text, so they
 * still serve after a failed save. The sheet's state lasts until dismiss clears it.
 */
#include "word/flows/WorkspaceFinishing.h"

#include "core/RawEnum.h"
#include "core/Text.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/MintTrigger.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "word/flows/ExportFiles.h"
#include "word/flows/WorkspaceWordExport.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVersions.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

namespace scrivet {

namespace {

// The prompt's live drafts by version, oldest first.
QList<Draft *> promptDrafts(const Project &project, const std::optional<QUuid> &promptID)
{
    QList<Draft *> drafts;
    for (Draft *draft : project.liveDrafts()) {
        // Two empty ids compare equal, so passing no prompt selects the drafts that have none.
        if (draft->promptID() == promptID)
            drafts << draft;
    }
    // A stable sort keeps drafts with the same version in the order liveDrafts gave them.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft *a, const Draft *b) { return a->version() < b->version(); });
    return drafts;
}

} // namespace

WorkspaceFinishing::WorkspaceFinishing(WorkspaceStore &workspace, WorkspaceWordExport &wordExport, FileChooser &chooser,
                                       QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_wordExport(wordExport)
    , m_chooser(chooser)
{
}

void WorkspaceFinishing::setFinalMoment(const std::optional<FinalMoment> &moment)
{
    if (m_finalMoment == moment)
        return;
    m_finalMoment = moment;
    emit finalMomentChanged();
}

void WorkspaceFinishing::setSaveFailure(const std::optional<QString> &failure)
{
    if (m_saveFailure == failure)
        return;
    m_saveFailure = failure;
    emit saveFailureChanged();
}

std::optional<FinalMoment> WorkspaceFinishing::markFinal(Project &project, const std::optional<QUuid> &promptID,
                                                         const QDateTime &date)
{
    Draft *latest = project.latestDraft(promptID);
    // The composition text wins over the latest draft, whose body is used when there is no
    // composition text at all. Text that exists but is blank does not fall back.
    std::optional<QString> text = project.compositionText(promptID);
    if (!text && latest)
        text = latest->body();
    // Returns before anything is changed, so an earlier moment or failure stays as it was.
    if (!text || text::isBlank(*text))
        return std::nullopt;

    Draft *final = latest;
    // Outer white space doesn't count as a change. If the latest draft is "Hello" and the
    // composition is "Hello" plus a newline, that draft is finalized; "Hello!" mints a new
    // version. With no draft yet, one is minted.
    if (!latest || text::trimmed(latest->body()) != text::trimmed(*text)) {
        final = &m_workspace.versions().mintDraftVersion(project, *text, promptID, MintTrigger::markedFinal, latest);
        final->createdAt.set(date);
        final->updatedAt.set(date);
    }
    final->finalizedAt.set(date);

    // A failed save stays pending in the context; the sheet says so and
    // keeps the text's copy and export within reach.
    if (saveWorkspace(m_workspace.modelContext(), u"final")) {
        setSaveFailure(std::nullopt);
        // The queued call runs from the event loop, after markFinal has returned, when the store,
        // piece or draft may be gone. It therefore holds a guarded pointer and ids, looks both
        // objects up again, and does nothing if one is missing. Qt drops the call if this object
        // is destroyed first.
        QPointer<WorkspaceStore> store(&m_workspace);
        QMetaObject::invokeMethod(
            this,
            [store, projectID = project.id(), draftID = final->id(), date] {
                if (!store)
                    return;
                Project *piece = store->modelContext().object<Project>(projectID);
                Draft *draft = store->modelContext().object<Draft>(draftID);
                if (piece && draft)
                    store->listenToDraft(*piece, *draft, date);
            },
            Qt::QueuedConnection);
    } else {
        // Both branches settle the failure before setFinalMoment runs, so a listener to
        // finalMomentChanged already reads the matching state.
        setSaveFailure(QStringLiteral("Scrivet couldn't save v%1, so it isn't marked %2 yet. Your text is here: "
                                      "copy it or export it, then mark the piece again.")
                           .arg(QString::number(final->version()),
                                FinalMoment::isStudentWriting(project.writingTypeRaw()) ? QStringLiteral("ready")
                                                                                        : QStringLiteral("final")));
    }

    const QList<Draft *> drafts = promptDrafts(project, promptID);
    // With no matching live drafts, the final draft also stands as the first, so both ends of the
    // comparison show the same version and word count.
    const Draft *first = drafts.isEmpty() ? final : drafts.first();
    qsizetype readings = 0;
    // Adds up the critiques of all the prompt's live drafts: drafts with 2, 0 and 1 give 3
    // readings.
    for (const Draft *draft : drafts)
        readings += draft->critiques.size();

    FinalMoment moment;
    moment.projectID = project.id();
    moment.promptID = promptID;
    moment.title = project.title().isEmpty() ? QStringLiteral("Untitled") : project.title();
    // Taken from the draft, so when an existing one was reused, outer white space can differ from
    // the composition text.
    moment.text = final->body();
    moment.firstVersion = first->version();
    moment.finalVersion = final->version();
    moment.firstWords = FinalMoment::wordCount(first->body());
    moment.finalWords = FinalMoment::wordCount(final->body());
    moment.readings = readings;
    moment.isStudentWork = FinalMoment::isStudentWriting(project.writingTypeRaw());
    setFinalMoment(moment);
    return moment;
}

void WorkspaceFinishing::copyFinalMomentText(const FinalMoment &moment)
{
    QGuiApplication::clipboard()->setText(moment.text);
    m_workspace.showExportToast(QStringLiteral("Copied \u201C") + moment.title + QStringLiteral("\u201D."));
}

void WorkspaceFinishing::saveFinalMomentAsMarkdown(const FinalMoment &moment)
{
    const std::optional<QString> location = m_chooser.chooseSaveLocation(FileChooser::SaveRequest{
        QString(), markdownFileName(moment.title), std::nullopt, FileChooser::markdownFilters()});
    // A cancelled panel ends here without a toast.
    if (!location || location->isEmpty())
        return;
    // A returned value is the reason for failure, and an empty optional means the file was
    // written.
    if (const std::optional<QString> failure = ExportFiles::writeAtomically(*location, moment.text.toUtf8()))
        m_workspace.showExportToast(QStringLiteral("Couldn't save: ") + *failure);
    else
        m_workspace.showExportToast(QStringLiteral("Saved ") + QFileInfo(*location).fileName() + QLatin1Char('.'));
}

void WorkspaceFinishing::dismiss()
{
    // The report is held by the Word export, not here, so it has to be cleared there or it would
    // outlast the moment.
    m_wordExport.setWordExportReport(std::nullopt);
    setFinalMoment(std::nullopt);
    setSaveFailure(std::nullopt);
}

QString WorkspaceFinishing::markdownFileName(const QString &title)
{
    QString stem = title;
    // A slash would be read as a folder separator in the proposed name. "Essay: 1/2" becomes
    // "Essay- 1-2" before the name is fitted with its extension.
    stem.replace(QLatin1Char('/'), QLatin1Char('-'));
    stem.replace(QLatin1Char(':'), QLatin1Char('-'));
    return ExportFiles::fittedFileName(stem, QStringLiteral(".md"));
}

} // namespace scrivet
