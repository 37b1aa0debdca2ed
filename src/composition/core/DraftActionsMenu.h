#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class Project;

// What the draft-wide actions of the room's header depend on, read from the
// view model and the piece at one moment.
struct DraftActionsFacts {
    // A draft is being generated, or a review pass generates or waits for
    // the writer.
    bool busy = false;
    bool bufferBlank = true;
    std::optional<QString> importedSourceFilename;
    bool canUpdateFromWord = false;
    bool isAcademicPaper = false;
    // "Rubric" or "Assignment".
    QString briefKindLabel;
    bool canSaveVersion = false;
    // A commit refused by a guard still stands: the records hold older text
    // than the editor.
    bool standingRefusal = false;
    bool canReDraftFromConcept = false;
    std::optional<QString> reDraftUnavailableReason;

    static DraftActionsFacts of(const CompositionViewModel &viewModel, const Project *project);
    // Only what the "Send to critique" button reads (busy, blank, refusal):
    // nothing that counts the draft, so it can follow every keystroke.
    static DraftActionsFacts forSending(const CompositionViewModel &viewModel);
};

enum class DraftAction {
    openWordFile,
    updateFromWordFile,
    exportToWord,
    openBrief,
    saveAsVersion,
    startNewVersion,
    reDraftFromConcept,
};

// One line of the "More draft actions" menu: an action, a divider or a line
// of plain text.
struct DraftActionsEntry {
    enum class Kind { action, divider, note };
    Kind kind = Kind::action;
    std::optional<DraftAction> action;
    QString title;
    bool enabled = true;
    // The entry's help text; empty for none.
    QString help;

    friend bool operator==(const DraftActionsEntry &, const DraftActionsEntry &) = default;
};

// The menu's entries, top to bottom, as they stand for the facts.
QList<DraftActionsEntry> draftActionsMenu(const DraftActionsFacts &facts);

// The "Send to critique" button.
struct SendToCritiqueState {
    bool enabled = false;
    QString toolTip;
};
SendToCritiqueState sendToCritiqueState(const DraftActionsFacts &facts);

// The tool tip of the actions a standing refusal stops.
QString resolveUnsavedEditFirst();

} // namespace scrivet
