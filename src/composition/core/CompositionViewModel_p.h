#pragma once

#include "model/project/Paragraph.h"

#include <QList>
#include <QStringList>
#include <QUuid>

#include <algorithm>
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

template <typename T, typename Key>
void stableSortBy(QList<T *> &records, Key key)
{
    std::stable_sort(records.begin(), records.end(), [&](const T *a, const T *b) { return key(a) < key(b); });
}

// The paragraphs' texts, in their order.
inline QStringList contentsOf(const QList<Paragraph *> &paragraphs)
{
    QStringList contents;
    contents.reserve(paragraphs.size());
    for (const Paragraph *paragraph : paragraphs)
        contents.append(paragraph->content());
    return contents;
}

} // namespace scrivet::detail
