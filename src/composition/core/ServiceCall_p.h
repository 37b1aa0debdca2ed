#pragma once

#include "core/WhenFinished.h"
#include "llm/LLMError.h"

#include <QFuture>
#include <QObject>
#include <exception>
#include <optional>
#include <variant>

namespace scrivet::detail {

// What a finished model call gave: its value, or the failure it ended with
// (a call cancelled before it gave anything fails with LLMError cancelled).
template <typename T>
std::variant<T, std::exception_ptr> outcomeOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
        if (future.resultCount() == 0)
            throw LLMError::cancelled();
        return future.result();
    } catch (...) {
        return std::current_exception();
    }
}

// Runs `done` with the call's outcome on `context`'s thread once the call has
// finished, however it finished; never when `context` is gone first.
template <typename T, typename Done>
void whenFinished(QObject *context, QFuture<T> future, Done done)
{
    scrivet::whenFinished(context, std::move(future),
                          [done = std::move(done)](QFuture<T> finished) mutable { done(outcomeOf(finished)); });
}

// The sentence for a failure: an LLMError's short sentence, the
// description of the room's own errors, or a general sentence.
QString compositionFailureSentence(std::exception_ptr failure);

} // namespace scrivet::detail
