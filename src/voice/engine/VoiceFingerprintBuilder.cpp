/*
 * Condenses the writer's texts into one fingerprint: each source is scored by the composite
 * scorer, short ones are dropped, and the mean and spread of the remaining elevations are
 * returned.
 */
#include "voice/engine/VoiceFingerprintBuilder.h"

#include <cmath>

namespace scrivet::VoiceFingerprintBuilder {

std::optional<VoiceFingerprint> build(const QList<Source> &sources, qint64 minimumContentWords,
                                      const VoiceCeiling::Scorer *scorer)
{
    if (!scorer)
        return std::nullopt;
    QList<double> values;
    qint64 totalWords = 0;
    qint64 crossProject = 0;
    for (const Source &source : sources) {
        const VoiceCeiling::Composite composite = scorer->composite(source.text);
        if (composite.contentWordCount < minimumSourceContentWords)
            continue;
        values.append(composite.elevation);
        totalWords += composite.contentWordCount;
        if (source.isCrossProject)
            ++crossProject;
    }
    // The empty check also protects the division by k when the minimum is 0.
    if (values.isEmpty() || totalWords < minimumContentWords)
        return std::nullopt;

    const double k = double(values.size());
    double total = 0;
    for (double x : values)
        total += x;
    const double mean = total / k;
    double squares = 0;
    for (double x : values)
        squares += (x - mean) * (x - mean);
    // Each kept source weighs the same, whatever its length. The spread divides by k, not k - 1,
    // so elevations 40 and 60 give mean 50 and deviation 10, and a single source gives 0.
    return VoiceFingerprint{1, mean, std::sqrt(squares / k), totalWords, values.size(), crossProject};
}

} // namespace scrivet::VoiceFingerprintBuilder
