#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;

// The words, states and rules of the margin's critique tab. Reads the view
// model only.
namespace CritiqueTabText {

inline const QString streaming = QStringLiteral("Scrivet is critiquing the draft\u2026");
inline const QString runToolTip = QStringLiteral(
    "Run a fresh holistic critique pass on the current draft \u2014 stays in Composition, no room change");
inline const QString headlineLabel = QStringLiteral("HEADLINE READ");
inline const QString emptyTitle = QStringLiteral("No feedback yet.");
inline const QString emptyBody =
    QStringLiteral("Run a critique above, or highlight a passage and click Request Feedback. Cards land here.");
inline const QString runAgain = QStringLiteral("Run again");
// While a reading started in the Critique room runs for the piece.
inline const QString roomReading = QStringLiteral("Scrivet is reading the draft in Critique\u2026");
inline const QString openCritiqueLabel = QStringLiteral("Open Critique");
inline const QString openEarlierReadingLabel = QStringLiteral("See it in Critique");

// Whether any group holds a card.
bool hasFeedback(const CompositionViewModel &model);
// "Run critique" without feedback, "Re-run critique" with it.
QString runLabel(const CompositionViewModel &model);
bool runEnabled(const CompositionViewModel &model);
// The error row's "Run again" shows only while a run is possible.
bool showsRunAgain(const CompositionViewModel &model);
void clearInlineCritiqueError(CompositionViewModel &model);
// "The last reading was of v2. This version hasn't been read yet."; none
// while the margin shows a reading of the newest version.
std::optional<QString> earlierReadingLine(const CompositionViewModel &model);
// The Critique room, where the running reading shows.
void openCritiqueRoom(CompositionViewModel &model);
// The Critique room on the reading of the earlier version.
void openEarlierReading(CompositionViewModel &model);
// The group's title line, upper-cased.
QString groupTitle(const QString &title);

} // namespace CritiqueTabText

} // namespace scrivet
