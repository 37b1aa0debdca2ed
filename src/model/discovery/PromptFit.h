#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

// How well one working note fits one prompt of its project.
struct PromptFit {
    QUuid promptID;
    // From 0.0 (not at all) to 1.0 (fully).
    double score = 0.0;
    QString rationale;

    // A score that is not a number equals nothing, not even itself.
    friend bool operator==(const PromptFit &, const PromptFit &) = default;

    // {"promptID", "score", "rationale"}, all required.
    Json toJson() const;
    static PromptFit fromJson(const QJsonValue &value);

    // A note's fits as a JSON array; one bad element fails the whole list.
    // Encoding throws JsonError for a score that is not finite.
    static QByteArray encodeList(const std::vector<PromptFit> &fits);
    static std::optional<std::vector<PromptFit>> decodeList(const QByteArray &bytes);

    // True when at least two fits score 0.6 or more.
    static bool isSplitDecision(const std::vector<PromptFit> &fits);
};

} // namespace scrivet
