#pragma once

#include <QList>
#include <QUuid>
#include <concepts>
#include <optional>

namespace scrivet {

// Records that belong to one prompt of their project through their own
// `promptID` field declare `static constexpr bool promptScoped = true;`.
// (A Draft carries a `promptID` too but is matched to a prompt exactly.)
template <typename T>
concept PromptScoped = T::promptScoped && requires(const T &record)
{
    {
        record.promptID()
        } -> std::convertible_to<std::optional<QUuid>>;
};

// A record with no prompt belongs to every prompt.
inline bool belongsToPrompt(const std::optional<QUuid> &recordPromptID, const QUuid &promptID)
{
    return !recordPromptID || *recordPromptID == promptID;
}

template <PromptScoped T>
bool belongsToPrompt(const T &record, const QUuid &promptID)
{
    return belongsToPrompt(record.promptID(), promptID);
}

// The records of a list that belong to the prompt, in list order.
template <PromptScoped T>
QList<T *> recordsOfPrompt(const QList<T *> &records, const QUuid &promptID)
{
    QList<T *> found;
    for (T *record : records) {
        if (belongsToPrompt(*record, promptID))
            found.append(record);
    }
    return found;
}

} // namespace scrivet
