#pragma once

#include "composition/core/CompositionViewModel.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace scrivet {

// The words and enable rules of the draft proposal card, read from the
// proposal and the view model. Pure, or reading the view model only.
namespace DraftProposalCardText {

using Proposal = CompositionViewModel::DraftProposal;

// The headline: `lead`, then the scope's label in semibold when present,
// then `suffix`.
struct Headline {
    QString lead;
    std::optional<QString> label;
    QString suffix;
    QString text() const { return lead + label.value_or(QString()) + suffix; }
    friend bool operator==(const Headline &, const Headline &) = default;
};

// Whether the open proposal covers the whole piece and that is too long to
// redraft in one pass.
bool wholePieceTooLong(const CompositionViewModel &model);
QString aimSuffix(const CompositionViewModel &model, const Proposal &proposal);
Headline headline(const CompositionViewModel &model, const Proposal &proposal, const QLocale &locale = QLocale());
std::optional<QString> noteLine(const Proposal &proposal);
// "Scrivet also works from your 1 flagged note, and changes only what they need."
std::optional<QString> flaggedNotesLine(const CompositionViewModel &model, const Proposal &proposal);
std::optional<QString> notePrompt(const Proposal &proposal);
// "At 2,501 words it’s too long to redraft in one pass without specific
// notes. I’ll go section by section — pick one:" while that holds.
std::optional<QString> tooLongText(const CompositionViewModel &model, const Proposal &proposal,
                                   const QLocale &locale = QLocale());
// "2.1. Methods (¶4–¶9, 812 words)": always "words", no grouping.
QString sectionButtonLabel(const DraftScopeInference::Section &section);
bool showsCandidates(const Proposal &proposal);
// "Yes, draft it" for a single guess, else "Draft it".
QString primaryLabel(const Proposal &proposal);
bool primaryEnabled(const CompositionViewModel &model, const Proposal &proposal);
// The scope menu's items.
QString passageItem(const CompositionViewModel &model);
bool passageItemEnabled(const CompositionViewModel &model);
QString sectionItem(const DraftScopeInference::Section &section);
// "¶2  “The storm came…”", numbered as the buffer is.
QString paragraphItem(int number, const QString &preview);

inline const QString closeToolTip = QStringLiteral("Never mind");

} // namespace DraftProposalCardText

} // namespace scrivet
