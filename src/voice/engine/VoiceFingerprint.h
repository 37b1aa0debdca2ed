#pragma once

#include "core/Json.h"

#include <QByteArray>

namespace scrivet {

// How elevated the writer's own register is across their material: the mean
// and spread of the composite elevation over their texts, and what it rests on.
struct VoiceFingerprint {
    qint64 schemaVersion = 1;
    double compositeMean = 0;
    double compositeStdDev = 0;
    qint64 sampleContentWordCount = 0;
    qint64 sourceCount = 0;
    qint64 crossProjectSourceCount = 0;

    // One object with the six field names as keys.
    Json toJson() const;
    QByteArray encoded() const;
    // Throws JsonError unless all six keys are there with the right types.
    static VoiceFingerprint fromJson(const QJsonValue &value);

    friend bool operator==(const VoiceFingerprint &, const VoiceFingerprint &) = default;
};

} // namespace scrivet
