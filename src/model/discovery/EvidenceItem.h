#pragma once

#include "core/Json.h"
#include "core/RawEnum.h"

#include <QJsonValue>
#include <QString>

namespace scrivet {

// One piece of evidence the writer produced for an analytical piece.
struct EvidenceItem {
    enum class EvidenceType { anecdote, reasoning, observation, data, expertOpinion, textualEvidence };

    EvidenceType type = EvidenceType::anecdote;
    // One sentence, quoting the writer where possible.
    QString content;
    // True when it argues for the claim, false when it only illustrates it.
    bool arguesFor = false;

    friend bool operator==(const EvidenceItem &, const EvidenceItem &) = default;

    Json toJson() const;
    static EvidenceItem fromJson(const QJsonValue &value);
};

template <>
struct RawEnum<EvidenceItem::EvidenceType> {
    static constexpr RawCase<EvidenceItem::EvidenceType> cases[] = {
        {EvidenceItem::EvidenceType::anecdote, "anecdote"},
        {EvidenceItem::EvidenceType::reasoning, "reasoning"},
        {EvidenceItem::EvidenceType::observation, "observation"},
        {EvidenceItem::EvidenceType::data, "data"},
        {EvidenceItem::EvidenceType::expertOpinion, "expertOpinion"},
        {EvidenceItem::EvidenceType::textualEvidence, "textualEvidence"},
    };
};

} // namespace scrivet
