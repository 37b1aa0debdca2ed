#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class ReviewChange;
class ReviewResult;

// The words of the review changes sheet and its rows, from the stored
// result and the view model's answers about each change. Pure, or reading
// the view model only.
namespace ReviewSheetText {

struct Counts {
    qint64 total = 0;
    // Changes that Apply will carry out.
    qint64 applying = 0;
    // Accepted, but skipped because the draft changed.
    qint64 skipped = 0;
    friend bool operator==(const Counts &, const Counts &) = default;
};

Counts counts(const CompositionViewModel &model, const ReviewResult &result);
// "No changes proposed." or "1 of 3 changes will apply · uncheck a row to
// reject it · 1 skipped because the draft changed".
QString summaryLine(const Counts &counts);
bool canApply(const Counts &counts);
// "2 changes left out".
QString droppedTitle(qint64 dropped);

// "Inserted", "Cut" or "Revised" (shown in capitals).
QString kindWord(const ReviewChange &change);
// "at the top", "after ¶ 4" or "¶ 1".
QString positionLabel(const ReviewChange &change);
QString checkboxToolTip(const ReviewChange &change);
// The stale notice's explanation; none unless the change is stale.
std::optional<QString> staleExplanation(bool stale, const std::optional<QString> &currentText, bool staleConfirmed);
// "Apply it anyway" is offered for a stale change whose paragraph is still
// there and that the writer has not confirmed.
bool offersApplyAnyway(bool stale, const std::optional<QString> &currentText, bool staleConfirmed);
// 1 when the change will apply or is stale (its warning stays readable), else 0.55.
double rowOpacity(bool willApply, bool stale);
// The labels of the row's two text boxes (the first may be absent).
std::optional<QString> firstBoxLabel(const ReviewChange &change);
QString secondBoxLabel(const ReviewChange &change);
// Under an unaccepted cut: "Check the box to cut this paragraph. It stays unless you do."
std::optional<QString> cutHint(const ReviewChange &change);

inline const QString title = QStringLiteral("Scrivet's revision");
inline const QString closeToolTip = QStringLiteral("Close \u2014 your decisions stay until you Apply or Discard");
inline const QString emptyResult = QStringLiteral("Scrivet found nothing to change.");

} // namespace ReviewSheetText

} // namespace scrivet
