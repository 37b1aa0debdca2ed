#pragma once

#include "core/Preferences.h"
#include "core/RawEnum.h"

namespace scrivet {

// The route a model call takes: the command-line tool (the default) or the
// Messages API over HTTPS, which only the exact preference value "api" selects.
enum class LLMTransport { claudeCLI, api };

template <>
struct RawEnum<LLMTransport> {
    static constexpr RawCase<LLMTransport> cases[] = {
        {LLMTransport::claudeCLI, "claudeCLI"},
        {LLMTransport::api, "api"},
    };
};

inline constexpr const char *llmTransportPreferenceKey = "debug.llmTransport";

// Read afresh at the start of every call.
inline LLMTransport currentLLMTransport(const Preferences &preferences)
{
    const QVariant value = preferences.value(QString::fromLatin1(llmTransportPreferenceKey));
    if (value.typeId() == QMetaType::QString && value.toString() == rawValue(LLMTransport::api))
        return LLMTransport::api;
    return LLMTransport::claudeCLI;
}

} // namespace scrivet
