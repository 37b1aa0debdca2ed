/*
 * Builds the draft actions menu and the state of the critique button in two steps. The view model
 * is first read into a plain facts struct, and the entries are then made from those facts alone,
 * so the result depends on nothing else and can be compared entry by entry. The facts are a
 * snapshot: when the model changes, they have to be read again before the menu is rebuilt.
 */
#include "composition/core/DraftActionsMenu.h"

#include "brief/engine/ProjectBriefLookups.h"
#include "composition/core/CompositionViewModel.h"

namespace scrivet {

namespace {

// A pass under review counts as busy though nothing is running, because it still waits for the
// writer. A failed pass doesn't, so the actions come back after a failure.
bool isModelBusy(const CompositionViewModel &viewModel)
{
    using Phase = CompositionViewModel::Phase;
    using ReviewPhase = CompositionViewModel::ReviewPhase;
    return viewModel.phase().kind == Phase::Kind::generating ||
        viewModel.reviewPhase().kind == ReviewPhase::Kind::generating ||
        viewModel.reviewPhase().kind == ReviewPhase::Kind::reviewing;
}

DraftActionsEntry action(DraftAction which, QString title, bool enabled, QString help = {})
{
    return DraftActionsEntry{DraftActionsEntry::Kind::action, which, std::move(title), enabled, std::move(help)};
}

DraftActionsEntry divider()
{
    return DraftActionsEntry{DraftActionsEntry::Kind::divider, std::nullopt, {}, false, {}};
}

} // namespace

QString resolveUnsavedEditFirst()
{
    return QStringLiteral("Resolve the unsaved edit first");
}

DraftActionsFacts DraftActionsFacts::of(const CompositionViewModel &viewModel, const Project *project)
{
    DraftActionsFacts facts;
    facts.busy = isModelBusy(viewModel);
    facts.bufferBlank = viewModel.isEditorBufferBlank();
    facts.importedSourceFilename = viewModel.importedSourceFilename();
    facts.canUpdateFromWord = viewModel.canUpdateFromWord();
    facts.isAcademicPaper = viewModel.isAcademicPaper();
    // Without a piece the label falls back to Assignment, so the brief entry still has a title.
    facts.briefKindLabel = project ? briefLookups::briefKindLabel(*project) : QStringLiteral("Assignment");
    facts.canSaveVersion = viewModel.canSaveVersion();
    facts.standingRefusal = viewModel.hasStandingRefusal();
    facts.canReDraftFromConcept = viewModel.canReDraftFromConcept();
    facts.reDraftUnavailableReason = viewModel.reDraftUnavailableReason();
    return facts;
}

// The other fields keep their defaults, so these facts suit sendToCritiqueState only. In
// draftActionsMenu they would drop the Word update and brief entries and turn off both version
// actions.
DraftActionsFacts DraftActionsFacts::forSending(const CompositionViewModel &viewModel)
{
    DraftActionsFacts facts;
    facts.busy = isModelBusy(viewModel);
    facts.bufferBlank = viewModel.isEditorBufferBlank();
    facts.standingRefusal = viewModel.hasStandingRefusal();
    return facts;
}

QList<DraftActionsEntry> draftActionsMenu(const DraftActionsFacts &facts)
{
    QList<DraftActionsEntry> entries;
    entries.append(action(DraftAction::openWordFile, QStringLiteral("Open a Word file…"), !facts.busy,
                          facts.bufferBlank
                              ? QStringLiteral("Bring a .docx into this piece, with its headings, notes, and tables.")
                              : QStringLiteral("Start a new piece from a .docx. This piece stays as it is.")));
    // Having a filename at all marks the piece as imported, even when the name is empty.
    if (facts.importedSourceFilename)
        entries.append(action(DraftAction::updateFromWordFile, QStringLiteral("Update from Word file…"),
                              facts.canUpdateFromWord && !facts.busy,
                              QStringLiteral("Bring back a revised .docx as a new version. The current text stays "
                                             "in Versions.")));
    QString exportHelp;
    if (facts.importedSourceFilename) {
        // An empty name gives "Save a copy of the original with your changes."
        const QString name =
            facts.importedSourceFilename->isEmpty() ? QStringLiteral("the original") : *facts.importedSourceFilename;
        exportHelp = QStringLiteral("Save a copy of ") + name +
            QStringLiteral(" with your changes. The original stays as it is.");
    } else {
        exportHelp = QStringLiteral("Save this piece as a Word file, with its headings, notes, and tables.");
    }
    // Export asks only for text in the buffer; it stays on while a draft is generated or reviewed.
    entries.append(
        action(DraftAction::exportToWord, QStringLiteral("Export to Word…"), !facts.bufferBlank, exportHelp));
    if (facts.isAcademicPaper)
        entries.append(action(DraftAction::openBrief, facts.briefKindLabel + QStringLiteral("…"), true));
    entries.append(divider());
    // Under a standing refusal the records hold older text than the editor:
    // a version made now would keep the wrong text.
    const bool versionsOn = facts.canSaveVersion && !facts.busy && !facts.standingRefusal;
    // Only a refusal is explained. When the version actions are off for another reason, their help
    // stays empty.
    const QString versionHelp = facts.standingRefusal ? resolveUnsavedEditFirst() : QString();
    entries.append(action(DraftAction::saveAsVersion, QStringLiteral("Save as version"), versionsOn, versionHelp));
    entries.append(action(DraftAction::startNewVersion, QStringLiteral("Start new version"), versionsOn, versionHelp));
    entries.append(divider());
    entries.append(action(DraftAction::reDraftFromConcept, QStringLiteral("Re-draft from current Concept"),
                          facts.canReDraftFromConcept && !facts.busy,
                          QStringLiteral("Generate a fresh draft from your updated Concept. Your current paragraphs "
                                         "are preserved as a snapshot first.")));
    // The reason stands directly under the re-draft action as a note, with its text in the title
    // field and no action to trigger.
    if (facts.reDraftUnavailableReason)
        entries.append(
            DraftActionsEntry{DraftActionsEntry::Kind::note, std::nullopt, *facts.reDraftUnavailableReason, false, {}});
    return entries;
}

SendToCritiqueState sendToCritiqueState(const DraftActionsFacts &facts)
{
    // Tested first so that the refusal replaces the usual tool tip. A busy model or blank buffer
    // also turns the button off, but keeps the usual text.
    if (facts.standingRefusal)
        return {false, resolveUnsavedEditFirst()};
    return {!facts.busy && !facts.bufferBlank, QStringLiteral("Run a formal critique pass on the current draft")};
}

} // namespace scrivet
