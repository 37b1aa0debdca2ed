#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class CompositionTurn;
class CompositionViewModel;

// The words, states and rules of the margin's discussion tab, its message
// composer and its turn views. Pure, or reading the view model only.
namespace DiscussionTabText {

inline const QString presenceToolTip = QStringLiteral("Ask Scrivet (Ctrl+/)");
inline const QString emptyHeading = QStringLiteral("Scrivet \u00B7 here when you want a read");
inline const QString emptyBody =
    QStringLiteral("Drafting goes at your pace. When a paragraph isn't landing or you want to think a move through, "
                   "ask \u2014 I can see the draft as it stands.");
inline const QString replying = QStringLiteral("Scrivet is replying\u2026");

// What stands where the "Draft a revision" control goes.
struct RevisionControl {
    enum class Kind { none, draftRevision, generating, reviewRevision, failed };
    Kind kind = Kind::none;
    bool enabled = false;
    // The button's title, the progress text or the failure sentence.
    QString text;
    QString toolTip;
    friend bool operator==(const RevisionControl &, const RevisionControl &) = default;
};
RevisionControl revisionControl(const CompositionViewModel &model);
// The failure row's close: back to building while it still failed.
void dismissReviewFailure(CompositionViewModel &model);
// The review sheet opens by itself when a pass arrives while the tab shows.
bool opensReviewSheet(bool wasReviewing, const CompositionViewModel &model);

// ---- Write with me ---------------------------------------------------------

inline const QString writeWithMeLabel = QStringLiteral("Write with me");
inline const QString writeWithMeInfoToolTip = QStringLiteral("What Write with me does");
inline const QString writeWithMeOn =
    QStringLiteral("On: Scrivet proposes concrete rewrites alongside its advice whenever you ask about changing the "
                   "text. Nothing is applied until you click Apply.");
inline const QString writeWithMeOff =
    QStringLiteral("Off: Scrivet advises, and writes only when you click Draft a revision.");
// The switch's tool tip follows what it reads; hidden for student work.
QString writeWithMeToolTip(const CompositionViewModel &model);
bool showsWriteWithMe(const CompositionViewModel &model);

// ---- The composer ------------------------------------------------------

inline const QString placeholder = QStringLiteral("Ask about a paragraph, a move, the shape of the draft\u2026");
inline const QString keyHint = QStringLiteral("Return to send \u00B7 Shift+Return for line break");
inline const QString sendToolTip = QStringLiteral("Send (Return)");
bool showsPlaceholder(const CompositionViewModel &model);
bool fieldEnabled(const CompositionViewModel &model);

enum class ReturnKey { send, lineBreak, ignore };
// Return sends when the message can be sent; Shift+Return breaks the line;
// nothing happens while an input method is composing (its Return is its own).
ReturnKey returnKey(const CompositionViewModel &model, bool shift, bool composing);

// ---- A turn --------------------------------------------------------------

// "YOU" for the writer, "SCRIVET" for anything else.
QString speakerLabel(const CompositionTurn &turn);
bool isWriterTurn(const CompositionTurn &turn);
// The quoted passage, shown only on a writer's turn.
std::optional<QString> quotedPassage(const CompositionTurn &turn);
// The revision block shows while the turn holds a revision.
bool showsRevision(const CompositionTurn &turn);
inline const QString revisionHeading = QStringLiteral("PROPOSED REVISION");
inline const QString appliedLabel = QStringLiteral("Applied to the draft");
// Discard: the turn keeps its words; its revision goes.
void discardRevision(CompositionViewModel &model, CompositionTurn &turn);

} // namespace DiscussionTabText

} // namespace scrivet
