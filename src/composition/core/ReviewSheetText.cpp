/*
 * Turns the state of proposed changes into the sheet's wording and its enable rules. counts() asks
 * the view model about each change once, and its result is then handed to summaryLine() and
 * canApply(), so the line and the button agree when both get the same Counts. The row functions
 * work from the change itself or from flags and text the caller passes in. Nothing is kept between
 * calls, so the answers must be asked for again after a decision or the draft changes.
 */
#include "composition/core/ReviewSheetText.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewResult.h"

namespace scrivet {

ReviewSheetText::Counts ReviewSheetText::counts(const CompositionViewModel &model, const ReviewResult &result)
{
    Counts counts;
    for (const ReviewChange *change : result.orderedChanges()) {
        ++counts.total;
        // The view model's answer is tested first, so no change lands in both counts. An unchecked
        // change that won't apply lands in neither: with one applying, one accepted but not
        // applying and one unchecked, the result is total 3, applying 1, skipped 1.
        if (model.reviewChangeWillApply(*change))
            ++counts.applying;
        else if (change->accepted())
            ++counts.skipped;
    }
    return counts;
}

QString ReviewSheetText::summaryLine(const Counts &counts)
{
    if (counts.total == 0)
        return QStringLiteral("No changes proposed.");
    // The plural follows the total, not the number applying: "1 of 3 changes", but "1 of 1
    // change".
    QString line = QStringLiteral("%1 of %2 change%3 will apply \u00B7 uncheck a row to reject it")
                       .arg(QString::number(counts.applying), QString::number(counts.total),
                            counts.total == 1 ? QString() : QStringLiteral("s"));
    if (counts.skipped >= 1)
        line += QStringLiteral(" \u00B7 %1 skipped because the draft changed").arg(QString::number(counts.skipped));
    return line;
}

bool ReviewSheetText::canApply(const Counts &counts)
{
    return counts.applying > 0;
}

QString ReviewSheetText::droppedTitle(qint64 dropped)
{
    return QStringLiteral("%1 change%2 left out")
        .arg(QString::number(dropped), dropped == 1 ? QString() : QStringLiteral("s"));
}

QString ReviewSheetText::kindWord(const ReviewChange &change)
{
    switch (change.kind()) {
    case ReviewChangeKind::added: return QStringLiteral("Inserted");
    case ReviewChangeKind::removed: return QStringLiteral("Cut");
    case ReviewChangeKind::modified: break;
    }
    // Modified breaks out to here. The switch has no default, so a compiler can warn when a new
    // kind is added.
    return QStringLiteral("Revised");
}

QString ReviewSheetText::positionLabel(const ReviewChange &change)
{
    // An insertion's index is the number of paragraphs before it, so it is shown as it stands:
    // index 4 reads "after ¶ 4". The other kinds name the paragraph itself, counted from zero,
    // hence the added one below: index 0 reads "¶ 1".
    if (change.kind() == ReviewChangeKind::added)
        return change.paragraphIndex() == 0
            ? QStringLiteral("at the top")
            : QStringLiteral("after \u00B6 ") + QString::number(change.paragraphIndex());
    return QStringLiteral("\u00B6 ") + QString::number(change.paragraphIndex() + 1);
}

QString ReviewSheetText::checkboxToolTip(const ReviewChange &change)
{
    if (change.kind() == ReviewChangeKind::removed)
        return change.accepted() ? QStringLiteral("Uncheck to keep this paragraph")
                                 : QStringLiteral("Check to cut this paragraph");
    return change.accepted() ? QStringLiteral("Uncheck to reject this change")
                             : QStringLiteral("Check to accept this change");
}

std::optional<QString> ReviewSheetText::staleExplanation(bool stale, const std::optional<QString> &currentText,
                                                         bool staleConfirmed)
{
    if (!stale)
        return std::nullopt;
    // Tested before the confirmation: a confirmed change whose paragraph is gone must not be
    // announced as one Apply will use. Only an absent text means gone; an empty one still counts
    // as a paragraph.
    if (!currentText)
        return QStringLiteral(
            "The paragraph this change was written for isn't in the draft anymore, so Apply will skip it.");
    if (staleConfirmed)
        return QStringLiteral(
            "This paragraph changed after Scrivet read it. You confirmed it, so Apply will use this change anyway.");
    return QStringLiteral("This paragraph changed after Scrivet read it, so Apply will skip this change.");
}

bool ReviewSheetText::offersApplyAnyway(bool stale, const std::optional<QString> &currentText, bool staleConfirmed)
{
    // True in exactly the case where staleExplanation() gives its last sentence, so the two
    // conditions must change together.
    return stale && currentText && !staleConfirmed;
}

double ReviewSheetText::rowOpacity(bool willApply, bool stale)
{
    return willApply || stale ? 1.0 : 0.55;
}

std::optional<QString> ReviewSheetText::firstBoxLabel(const ReviewChange &change)
{
    switch (change.kind()) {
    case ReviewChangeKind::added:
        // With no text before the insertion there is no paragraph to show, so the label is absent.
        return change.beforeText().isEmpty() ? std::nullopt : std::optional(QStringLiteral("After this paragraph"));
    case ReviewChangeKind::removed: return QStringLiteral("Paragraph to cut");
    case ReviewChangeKind::modified: break;
    }
    return QStringLiteral("Your version");
}

QString ReviewSheetText::secondBoxLabel(const ReviewChange &change)
{
    switch (change.kind()) {
    case ReviewChangeKind::added: return QStringLiteral("New paragraph");
    // A cut has no new text, so its second label is empty.
    case ReviewChangeKind::removed: return {};
    case ReviewChangeKind::modified: break;
    }
    return QStringLiteral("Scrivet's revision");
}

std::optional<QString> ReviewSheetText::cutHint(const ReviewChange &change)
{
    if (change.kind() != ReviewChangeKind::removed || change.accepted())
        return std::nullopt;
    return QStringLiteral("Check the box to cut this paragraph. It stays unless you do.");
}

} // namespace scrivet
