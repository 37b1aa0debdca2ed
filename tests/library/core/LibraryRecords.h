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

class LibraryRecords : public WorkspaceFixture {
public:
    Draft *version(Project *project, qint64 number, const QString &body, std::optional<QUuid> promptID = std::nullopt,
                   std::optional<MintTrigger> trigger = std::nullopt)
    {
        auto *d = context().insert(std::make_unique<Draft>(DraftKind::fullDraft, body, number, clock()));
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
        auto *result = context().insert(std::make_unique<CritiqueResult>(QUuid::createUuid(), CritiqueResult::Reading{},
                                                                         clock().now(), QStringLiteral("r.json")));
        result->draft.set(draft);
        for (int i = 0; i < findings; ++i) {
            CritiqueFinding::Observation observation;
            observation.number = i + 1;
            auto *finding =
                context().insert(std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, clock().now()));
            finding->critique.set(result);
            if (i < dismissed)
                finding->dismissedAt.set(clock().now());
        }
        return result;
    }

    void turn(Project *project, InterviewSpeaker speaker)
    {
        auto *t = context().insert(std::make_unique<InterviewTurn>(
            speaker, QStringLiteral("Words"), project->interviewTurns.size(), std::nullopt, clock()));
        t->project.set(project);
    }

    void reviewNote(Project *project)
    {
        auto *n = context().insert(
            std::make_unique<ReviewNote>(std::nullopt, QStringLiteral("Note"), std::nullopt, std::nullopt, clock()));
        n->project.set(project);
    }

    Tag *tag(const QString &name)
    {
        return context().insert(std::make_unique<Tag>(QUuid::createUuid(), name, TagColor::neutral, clock().now()));
    }

    // A piece dated at a moment, in the library.
    Project *pieceAt(const QString &title, const QDateTime &updatedAt)
    {
        Project *p = project(title);
        p->updatedAt.set(updatedAt);
        return p;
    }
};

} // namespace scrivet::test
