#pragma once

#include <QFuture>
#include <QString>
#include <optional>

namespace scrivet {

// Writes the one- or two-sentence summary of what changed between a draft
// version and its parent.
class DiffSummarizing {
public:
    virtual ~DiffSummarizing() = default;

    // `mintTrigger` is the raw value of the version's mint trigger, absent
    // for a first version; `parentText` is absent when there is no parent.
    // Gives the summary already trimmed, or nothing when the model wrote
    // none. Fails with the model client's LLMError unchanged; cancelling the
    // returned future cancels the model call. Stores nothing.
    virtual QFuture<std::optional<QString>> summarizeVersionChange(const std::optional<QString> &mintTrigger,
                                                                   const std::optional<QString> &parentText,
                                                                   const QString &childText) = 0;
};

} // namespace scrivet
