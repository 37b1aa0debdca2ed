/*
 * Words the proposal card and decides when its main button works. Two conditions steer most of it:
 * a guess with several candidates, which asks the writer to choose, and a whole piece too long for
 * one pass, which offers sections instead. The candidates come first where both could apply. The
 * length check reads the model's open proposal while the wording reads the one passed in, so
 * callers should pass the model's own proposal.
 */
#include "composition/core/DraftProposalCardText.h"

#include "composition/core/CompositionMargin.h"
#include "core/Text.h"

namespace scrivet {

namespace {

bool isWholePiece(const CompositionViewModel &model)
{
    return model.draftProposal() && model.draftProposal()->scope.kind() == DraftScope::Kind::wholePiece;
}

QString grouped(qsizetype number, const QLocale &locale)
{
    // Grouping is switched on in a copy, leaving the caller's locale alone. The C locale omits
    // separators by default, yet 2501 still comes out as 2,501.
    QLocale withGroups = locale;
    withGroups.setNumberOptions(withGroups.numberOptions() & ~QLocale::OmitGroupSeparator);
    return withGroups.toString(qint64(number));
}

} // namespace

bool DraftProposalCardText::wholePieceTooLong(const CompositionViewModel &model)
{
    return isWholePiece(model) && !CompositionMargin::canRedraftWholePiece(model);
}

QString DraftProposalCardText::aimSuffix(const CompositionViewModel &model, const Proposal &proposal)
{
    // Loading wins over an intent already present, so an older aim isn't shown while a new one is
    // read.
    if (proposal.intentLoading)
        return QStringLiteral(" \u2014 reading our conversation for what you want\u2026");
    // The full stop is added here, so the intent is expected without one.
    if (proposal.intent && !proposal.intent->isEmpty())
        return QStringLiteral(" \u2014 ") + *proposal.intent + QStringLiteral(".");
    // A bare full stop ends the headline, since tooLongText goes on to explain and ask for a
    // section; the invitation to draft would contradict it.
    if (wholePieceTooLong(model))
        return QStringLiteral(".");
    return QStringLiteral(" \u2014 a revision in your voice. Add a note if you want something specific.");
}

DraftProposalCardText::Headline DraftProposalCardText::headline(const CompositionViewModel &model,
                                                                const Proposal &proposal, const QLocale &locale)
{
    // No scope is settled yet, so neither label nor aim is given.
    if (showsCandidates(proposal))
        return {QStringLiteral("Which section do you mean? A few fit what we discussed:"), std::nullopt, QString()};
    // With the intent "tighten the opening" the suffix reads " — is that right? — tighten the
    // opening."
    if (proposal.isGuess)
        return {QStringLiteral("I think you mean "), proposal.scope.summary(locale),
                QStringLiteral(" \u2014 is that right?") + aimSuffix(model, proposal)};
    return {QStringLiteral("Here\u2019s what I\u2019ll draft: "), proposal.scope.summary(locale),
            aimSuffix(model, proposal)};
}

std::optional<QString> DraftProposalCardText::noteLine(const Proposal &proposal)
{
    if (!proposal.note || proposal.note->isEmpty())
        return std::nullopt;
    return QStringLiteral("Your note: ") + *proposal.note;
}

std::optional<QString> DraftProposalCardText::flaggedNotesLine(const CompositionViewModel &model,
                                                               const Proposal &proposal)
{
    const qsizetype notes = model.pendingReviewNotes().size();
    // Notes are mentioned only for a whole-piece scope, and zero notes give no line. Three give
    // "your 3 flagged notes".
    if (proposal.scope.kind() != DraftScope::Kind::wholePiece || notes == 0)
        return std::nullopt;
    return QStringLiteral("Scrivet also works from your %1 flagged note%2, and changes only what they need.")
        .arg(QString::number(notes), notes == 1 ? QString() : QStringLiteral("s"));
}

std::optional<QString> DraftProposalCardText::notePrompt(const Proposal &proposal)
{
    if (!proposal.awaitingNote)
        return std::nullopt;
    return QStringLiteral("Type your note below and press Return.");
}

std::optional<QString> DraftProposalCardText::tooLongText(const CompositionViewModel &model, const Proposal &proposal,
                                                          const QLocale &locale)
{
    // With candidates showing, the card already asks for a section, so a second request is held
    // back.
    if (showsCandidates(proposal) || !wholePieceTooLong(model))
        return std::nullopt;
    return QStringLiteral("At ") + grouped(proposal.scope.words(), locale) +
        QStringLiteral(" words it\u2019s too long to redraft in one pass without specific notes. I\u2019ll go section "
                       "by section \u2014 pick one:");
}

QString DraftProposalCardText::sectionButtonLabel(const DraftScopeInference::Section &section)
{
    return section.title + QStringLiteral(" (") + paragraphRangeLabel(section.paragraphs) + QStringLiteral(", ") +
        QString::number(section.words) + QStringLiteral(" words)");
}

bool DraftProposalCardText::showsCandidates(const Proposal &proposal)
{
    // A guess with one candidate or none is a plain yes-or-no question, not a choice.
    return proposal.isGuess && proposal.candidates.size() > 1;
}

QString DraftProposalCardText::primaryLabel(const Proposal &proposal)
{
    // A guess with two or more candidates reads "Draft it", but primaryEnabled keeps that button
    // off until a section is chosen.
    return proposal.isGuess && proposal.candidates.size() < 2 ? QStringLiteral("Yes, draft it")
                                                              : QStringLiteral("Draft it");
}

bool DraftProposalCardText::primaryEnabled(const CompositionViewModel &model, const Proposal &proposal)
{
    if (showsCandidates(proposal))
        return false;
    if (wholePieceTooLong(model))
        return false;
    return !model.conversationStreaming();
}

QString DraftProposalCardText::passageItem(const CompositionViewModel &model)
{
    // Wording and enabled state rest on the same test, so the hint to highlight text appears
    // exactly when the item is off.
    return passageItemEnabled(model) ? QStringLiteral("The highlighted passage")
                                     : QStringLiteral("The highlighted passage (highlight text in the draft first)");
}

bool DraftProposalCardText::passageItemEnabled(const CompositionViewModel &model)
{
    return CompositionMargin::draftProposalPassageScope(model).has_value();
}

QString DraftProposalCardText::sectionItem(const DraftScopeInference::Section &section)
{
    return section.title + QStringLiteral("  \u00B7  ") + paragraphRangeLabel(section.paragraphs);
}

QString DraftProposalCardText::paragraphItem(int number, const QString &preview)
{
    // The preview goes in as given; any shortening has to be done by the caller.
    return QStringLiteral("\u00B6") + QString::number(number) + QStringLiteral("  \u201C") + preview +
        QStringLiteral("\u201D");
}

} // namespace scrivet
