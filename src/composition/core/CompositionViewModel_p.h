#pragma once

#include <QList>
#include <QUuid>

#include <atomic>
#include <optional>

namespace scrivet::detail {

// How many draft-analysis computations have started, by kind, in this
// process: lets tests see that a burst of typing starts one run.
struct CompositionAnalysisRuns {
    std::atomic<int> aiTells{0};
    std::atomic<int> paperCheck{0};
    std::atomic<int> outline{0};
};
CompositionAnalysisRuns &compositionAnalysisRuns();

// Records of a prompt: with a prompt, exactly its records; without one, all.
template <typename T>
QList<T *> ofPrompt(const QList<T *> &records, const std::optional<QUuid> &promptID)
{
    if (!promptID)
        return records;
    QList<T *> kept;
    for (T *record : records) {
        if (record->promptID() == promptID)
            kept.append(record);
    }
    return kept;
}

} // namespace scrivet::detail
