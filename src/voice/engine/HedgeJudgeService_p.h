#pragma once

#include "llm/AnthropicRequest.h"
#include "voice/engine/HedgeJudging.h"

#include <QString>
#include <QStringList>
#include <vector>

// The request and reply reading of HedgeJudgeService, for its tests.
namespace scrivet::detail::hedgeJudge {

const QString &systemPrompt();
QString userMessage(const QStringList &sentences, const QString &draft);
AnthropicRequest request(const QStringList &sentences, const QString &draft);
// Well-formed justified tags with a reason, numbered within the list, in
// reply order; anything else is ignored.
std::vector<VoiceDecisions::JustifiedNote> parseVerdicts(const QString &reply, const QStringList &sentences);

} // namespace scrivet::detail::hedgeJudge
