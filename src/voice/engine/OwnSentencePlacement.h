#pragma once

#include <QString>

namespace scrivet {

// Where the model placed a sentence the writer wrote instead of choosing
// either sentence of a sitting pair.
struct OwnSentencePlacement {
    QString pairID;
    // 0 at the pair's left sentence, 100 at its right.
    double position = 0;
    QString observation;

    friend bool operator==(const OwnSentencePlacement &, const OwnSentencePlacement &) = default;
};

} // namespace scrivet
