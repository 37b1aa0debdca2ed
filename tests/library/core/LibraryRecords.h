#pragma once

// Records the library's tests build on top of a workspace fixture: drafts
// with a body and a trigger, critiques with findings, interview turns, review
// notes and tags.

#include "WorkspaceFixture.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ReviewNote.h"
#include "model/project/Tag.h"

namespace scrivet::test {

template <typename Base>
class LibraryRecordsOf : public Base {
public:
    Draft *version(Project *project, qint64 number, const QString &body, std::optional<QUuid> promptID = std::nullopt,
                   std::optional<MintTrigger> trigger = std::nullopt)
    {
        auto *d = this->context().insert(std::make_unique<Draft>(DraftKind::fullDraft, body, number, this->clock()));
        d->project.set(project);
        d->promptID.set(promptID);
        if (trigger)
            d->mintTriggerRaw.set(rawValue(*trigger));
        return d;
    }

    // A whole-paper reading of the draft with `findings` findings, the first
    // `dismissed` of them dismissed.
    CritiqueResult *critique(Draft *draft, int findings, int dismissed)
    {
        auto *result = this->context().insert(std::make_unique<CritiqueResult>(
            QUuid::createUuid(), CritiqueResult::Reading{}, this->clock().now(), QStringLiteral("r.json")));
        result->draft.set(draft);
        for (int i = 0; i < findings; ++i) {
            CritiqueFinding::Observation observation;
            observation.number = i + 1;
            auto *finding = this->context().insert(
                std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, this->clock().now()));
            finding->critique.set(result);
            if (i < dismissed)
                finding->dismissedAt.set(this->clock().now());
        }
        return result;
    }

    void turn(Project *project, InterviewSpeaker speaker)
    {
        auto *t = this->context().insert(std::make_unique<InterviewTurn>(
            speaker, QStringLiteral("Words"), project->interviewTurns.size(), std::nullopt, this->clock()));
        t->project.set(project);
    }

    void reviewNote(Project *project)
    {
        auto *n = this->context().insert(std::make_unique<ReviewNote>(std::nullopt, QStringLiteral("Note"),
                                                                      std::nullopt, std::nullopt, this->clock()));
        n->project.set(project);
    }

    Tag *tag(const QString &name)
    {
        return this->context().insert(
            std::make_unique<Tag>(QUuid::createUuid(), name, TagColor::neutral, this->clock().now()));
    }

    // A piece dated at a moment, in the library.
    Project *pieceAt(const QString &title, const QDateTime &updatedAt)
    {
        Project *p = this->project(title);
        p->updatedAt.set(updatedAt);
        return p;
    }
};

using LibraryRecords = LibraryRecordsOf<WorkspaceFixture>;

} // namespace scrivet::test
