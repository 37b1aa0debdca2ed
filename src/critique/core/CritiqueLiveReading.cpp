/*
 * Collects a running reading's partials for later replay, joining text deltas that follow one
 * another into one entry.
 */
#include "critique/core/CritiqueLiveReading.h"

namespace scrivet {

CritiqueLiveReading::CritiqueLiveReading(Setup setup, QDateTime startedAt)
    : m_setup(std::move(setup))
    , m_startedAt(std::move(startedAt))
{
}

void CritiqueLiveReading::add(const CritiquePartial &partial)
{
    const auto *delta = partial.as<CritiquePartial::TextDelta>();
    auto *last =
        (delta && !m_partials.isEmpty()) ? std::get_if<CritiquePartial::TextDelta>(&m_partials.last().value) : nullptr;
    if (last)
        last->text.append(delta->text);
    else
        m_partials.append(partial);
    // Listeners get the partial as it came, not the joined text, since they already have what went
    // before.
    emit arrived(partial);
}

} // namespace scrivet
