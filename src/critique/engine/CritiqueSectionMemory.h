#pragma once

#include "critique/engine/CritiqueSection.h"

#include <QHash>
#include <QSet>
#include <QUuid>
#include <memory>

namespace scrivet {

// The section last chosen per project and the readings stored since the
// application started; held in memory only. Main thread only.
class CritiqueSectionMemory {
public:
    QHash<QUuid, CritiqueSection> lastSection;
    QSet<QUuid> seenReadings;

    // The one instance of the process, created empty on first use.
    static const std::shared_ptr<CritiqueSectionMemory> &shared();
};

} // namespace scrivet
