#pragma once

#include "model/JsonForms.h"
#include "model/discovery/SurpriseThread.h"

namespace scrivet::detail {

// The fields every kind of harvest ends with: the summary in prose, the
// directions ruled out and the surprise threads. Written last, in this order.
template <typename Harvest>
void insertHarvestClosing(Json &o, const Harvest &h)
{
    o.insert(QStringLiteral("narrativeSummary"), Json(h.narrativeSummary));
    o.insert(QStringLiteral("ruledOutDirections"), json::stringArray(h.ruledOutDirections));
    o.insert(QStringLiteral("surpriseThreads"), json::objectArray(h.surpriseThreads));
}

template <typename Harvest>
void readHarvestClosing(const QJsonObject &o, Harvest &h)
{
    h.narrativeSummary = json::requireString(o, QStringLiteral("narrativeSummary"));
    h.ruledOutDirections = json::asStringArray(json::required(o, QStringLiteral("ruledOutDirections")));
    h.surpriseThreads =
        json::arrayOf<SurpriseThread>(json::required(o, QStringLiteral("surpriseThreads")), SurpriseThread::fromJson);
}

} // namespace scrivet::detail
