#pragma once

#include "core/Json.h"

#include <QJsonValue>
#include <QString>

namespace scrivet {

// The section of a paper that a critique reading was limited to: its title
// and its first and last draft paragraph.
struct CritiqueSectionScope {
    QString title;
    qint64 firstParagraph = 0;
    qint64 lastParagraph = 0;

    Json toJson() const;
    // All three keys are required. Throws JsonError otherwise.
    static CritiqueSectionScope fromJson(const QJsonValue &value);

    friend bool operator==(const CritiqueSectionScope &, const CritiqueSectionScope &) = default;
};

} // namespace scrivet
