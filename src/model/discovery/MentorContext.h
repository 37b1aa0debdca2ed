#pragma once

#include "core/Clock.h"
#include "model/discovery/BeatMap.h"
#include "model/discovery/PendingProposal.h"
#include "model/discovery/RuledOutHypothesis.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>
#include <vector>

namespace scrivet {

// The mentor's stored memory of one project: recent turns, the beat map, the
// beat in focus, a pending reclassification offer and the offers the writer
// turned down, the register baseline and the voice fingerprint.
class MentorContext final : public store::Record {
    SCRIVET_RECORD(MentorContext)

public:
    // As read from the store.
    MentorContext();
    // A fresh context of the project: no turns, no facts, version 0, updated now.
    MentorContext(Project *project, const Clock &clock);

    // JSON array of the mentor's turns, oldest first.
    store::Field<QByteArray> recentTurnsJSON{this};
    // JSON array of strings; only ever counted.
    store::Field<QByteArray> durableFactsJSON{this};
    store::Field<std::optional<double>> registerBaseline{this};
    // Added to by every write of the mentor context store and every fingerprint refresh.
    store::Field<qint64> version{this};
    store::Field<QDateTime> updatedAt{this};
    store::ToOne<Project> project{this};
    store::Field<QByteArray> beatSatisfactionMapJSON{this, QByteArrayLiteral("{}")};
    store::Field<std::optional<QString>> currentFocusRaw{this};
    store::Field<std::optional<QByteArray>> pendingProposalJSON{this};
    store::Field<QByteArray> ruledOutHypothesesJSON{this, QByteArrayLiteral("[]")};
    store::Field<bool> modeRoutingPending{this, false};
    store::Field<std::optional<QByteArray>> voiceFingerprintJSON{this};

    // The setters below first keep undecodable stored bytes beside the store;
    // when they cannot be kept, nothing is written.

    // Undecodable text reads as the empty map.
    BeatMap beatSatisfactionMap() const;
    void setBeatSatisfactionMap(const BeatMap &map);

    // None when absent or undecodable.
    std::optional<PendingProposal> pendingProposal() const;
    void setPendingProposal(const std::optional<PendingProposal> &proposal);

    // Undecodable text reads as the empty list.
    std::vector<RuledOutHypothesis> ruledOutHypotheses() const;
    void setRuledOutHypotheses(const std::vector<RuledOutHypothesis> &hypotheses);

    // None, or a string that names no beat, is no focus.
    std::optional<BeatID> currentFocus() const;
    // Elements of durableFactsJSON; zero when it does not decode.
    qint64 durableFactCount() const;
};

} // namespace scrivet
