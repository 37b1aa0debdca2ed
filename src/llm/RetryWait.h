#pragma once

#include <QFuture>
#include <functional>

namespace scrivet {

// The wait between HTTP retries: completes after the given number of seconds.
// Cancelling the returned future ends the wait at once; a wait that ends
// cancelled or failed cancels the call that was waiting.
using RetryWait = std::function<QFuture<void>(double seconds)>;

// Waits on the event loop with a timer.
RetryWait timerRetryWait();

} // namespace scrivet
