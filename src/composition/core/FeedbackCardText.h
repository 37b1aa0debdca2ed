#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class CritiqueConfirmation;
class CritiqueFinding;

// The words of the margin's feedback cards, read from their records. The
// critique counts paragraphs from 0 in its prose; every text of a record
// read here cites them in the writer's numbers, as the room shows them.
namespace FeedbackCardText {

inline const QString confirmationLabel = QStringLiteral("WORKING \u2014 KEEP");
inline const QString notePlaceholder = QStringLiteral("Add a note");

// The finding's category upper-cased ("TONAL"); any unknown raw value reads
// as structural.
QString categoryLabel(const QString &categoryRaw);
// "¶3" for the paragraph at index 2; none without an anchor.
std::optional<QString> anchorLabel(const std::optional<qint64> &paragraphAnchor);
QString summary(const CritiqueFinding &finding);
QString summary(const CritiqueConfirmation &confirmation);
QString recommendation(const CritiqueFinding &finding);
// The card's second text: the finding's recommendation, the confirmation's
// reader impact; none when it is empty.
std::optional<QString> secondText(const CritiqueFinding &finding);
std::optional<QString> secondText(const CritiqueConfirmation &confirmation);
// The note as it is kept: trimmed of white space and newlines, none when
// nothing is left.
std::optional<QString> keptNote(const QString &text);

} // namespace FeedbackCardText

} // namespace scrivet
