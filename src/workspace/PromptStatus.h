#pragma once

#include "core/RawEnum.h"

#include <QHashFunctions>

namespace scrivet {

class Prompt;

// How far one prompt of a piece has come, as the prompt sidebar shows it.
enum class PromptStatus {
    notStarted,
    inDiscovery,
    drafted,
    final,
};

template <>
struct RawEnum<PromptStatus> {
    static constexpr RawCase<PromptStatus> cases[] = {
        {PromptStatus::notStarted, "notStarted"},
        {PromptStatus::inDiscovery, "inDiscovery"},
        {PromptStatus::drafted, "drafted"},
        {PromptStatus::final, "final"},
    };
};

inline size_t qHash(PromptStatus status, size_t seed = 0)
{
    return ::qHash(rawValue(status), seed);
}

// Derived afresh from the records that carry the prompt's id; the first rule
// that holds decides: no piece, not started; the piece's current final draft
// of the prompt, final; a live draft of the prompt, drafted; an interview
// turn or a discovery harvest of the prompt, in discovery; else not started.
// Records of no prompt count for none.
PromptStatus promptStatusOf(const Prompt &prompt);

} // namespace scrivet
