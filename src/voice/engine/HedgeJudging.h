#pragma once

#include "model/voice/VoiceDecisions.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <vector>

namespace scrivet {

// Tells honest hedges from reflexive ones in a draft. Fails with LLMError.
class HedgeJudging {
public:
    virtual ~HedgeJudging() = default;
    // The justified hedges among `sentences`, each with the reason; the
    // others are absent.
    virtual QFuture<std::vector<VoiceDecisions::JustifiedNote>> judgeHedges(const QStringList &sentences,
                                                                            const QString &draft) = 0;
};

} // namespace scrivet
