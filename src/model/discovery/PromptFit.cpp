/*
 * Converts a note's prompt fits to and from JSON, one at a time or as the list that WorkingNote
 * stores as bytes, and judges whether a note suits several prompts at once. The list functions
 * reuse the single-fit ones, so both forms share the same keys.
 */
#include "model/discovery/PromptFit.h"

#include "core/JsonRead.h"
#include "core/Uuid.h"

#include <algorithm>

namespace scrivet {

Json PromptFit::toJson() const
{
    return Json::object({
        {QStringLiteral("promptID"), Json(uuidText(promptID))},
        {QStringLiteral("score"), Json(score)},
        {QStringLiteral("rationale"), Json(rationale)},
    });
}

PromptFit PromptFit::fromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    return PromptFit{json::requireUuid(object, QStringLiteral("promptID")),
                     json::requireDouble(object, QStringLiteral("score")),
                     json::requireString(object, QStringLiteral("rationale"))};
}

QByteArray PromptFit::encodeList(const std::vector<PromptFit> &fits)
{
    Json::Array items;
    for (const PromptFit &fit : fits)
        items.push_back(fit.toJson());
    return writeJson(Json::array(std::move(items)));
}

std::optional<std::vector<PromptFit>> PromptFit::decodeList(const QByteArray &bytes)
{
    // Each element goes through the same fromJson as a lone fit, and a failed read comes back as
    // none rather than as a shortened list.
    return json::tryDecode<std::vector<PromptFit>>(
        bytes, [](const QJsonValue &v) { return json::arrayOf<PromptFit>(v, fromJson); });
}

bool PromptFit::isSplitDecision(const std::vector<PromptFit> &fits)
{
    // The bound is inclusive: scores 0.6, 0.75 and 0.2 give two strong fits and a split, while 0.9
    // and 0.59 give one and no split.
    constexpr double strongFit = 0.6;
    const auto strong =
        std::count_if(fits.begin(), fits.end(), [](const PromptFit &fit) { return fit.score >= strongFit; });
    return strong >= 2;
}

} // namespace scrivet
