#pragma once

#include "composition/core/CompositionTask.h"
#include "composition/text/DraftScope.h"
#include "composition/text/DraftScopeInference.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class Paragraph;

// The Composition room's redraft proposal: the part of the draft to redraft,
// guessed from the selection and the conversation or chosen by the writer,
// and the one-line intent asked of the model for it. Owned by the room's view
// model, which forwards here and tells its readers when a setter reports a
// change. Main thread only.
class CompositionDraftProposal final {
public:
    // The proposal being prepared.
    struct Proposal {
        QUuid id;
        DraftScope scope = DraftScope::wholePiece(0);
        std::optional<QString> intent;
        bool intentLoading = false;
        std::optional<QString> note;
        bool awaitingNote = false;
        bool isGuess = false;
        QList<DraftScopeInference::Section> candidates;
        friend bool operator==(const Proposal &, const Proposal &) = default;
    };

    explicit CompositionDraftProposal(CompositionViewModel &model);
    CompositionDraftProposal(const CompositionDraftProposal &) = delete;
    CompositionDraftProposal &operator=(const CompositionDraftProposal &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const std::optional<Proposal> &draftProposal() const { return m_draftProposal; }
    bool setDraftProposal(const std::optional<Proposal> &value);
    // The intent being asked for; not observed.
    const std::optional<CompositionTask> &draftIntentTask() const { return m_draftIntentTask; }
    void setDraftIntentTask(const std::optional<CompositionTask> &task) { m_draftIntentTask = task; }

    // ---- Operations ------------------------------------------------------

    // Opens a proposal on the scope inferred from the selection, the
    // conversation and the draft, and asks for its intent.
    void startDraftProposal();
    // Asks again for the open proposal's intent from the recent turns.
    void refreshDraftProposalIntent();
    // Stops asking for the intent.
    void cancelIntent();
    // The stored paragraphs that are not blank, in their order.
    QList<Paragraph *> draftProposalParagraphChoices() const;
    // Scopes counted on the buffer's paragraphs.
    DraftScope paragraphScope(int paragraphNumber) const;
    DraftScope wholePieceScope() const;

private:
    CompositionViewModel &m_model;
    std::optional<Proposal> m_draftProposal;
    std::optional<CompositionTask> m_draftIntentTask;
};

} // namespace scrivet
