#pragma once

#include "core/Json.h"

#include <QJsonValue>
#include <QString>

namespace scrivet {

// The writer's most surprising material, as the harvest lifts it.
struct SurpriseThread {
    // Quoting the writer where possible.
    QString element;
    // Relative to the rest, from 0.0 to 1.0.
    double score = 0.0;
    QString rationale;

    friend bool operator==(const SurpriseThread &, const SurpriseThread &) = default;

    Json toJson() const;
    static SurpriseThread fromJson(const QJsonValue &value);
};

} // namespace scrivet
