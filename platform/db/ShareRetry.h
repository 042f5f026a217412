#pragma once
// A share whose client dropped its connection reconnects by itself: a
// handle opened before answers no more, while a file opened anew by its
// name answers once the share does. A call against it is tried again over a
// few seconds (a wait budget, short sleeps first), never once more at once,
// and no more once the program's end was announced (a shutdown waits for
// nothing).
#include <chrono>
#include <functional>

namespace platform::db {

// Whether `err`, the errno of a failed call on a handle, is what a share's
// client answers on a handle opened before it dropped its connection.
bool handleDropped(int err);

// How long a call against a share that dropped is tried again.
inline constexpr std::chrono::milliseconds kShareRetryBudget{3000};

// Calls `attempt` after each sleep of the budget until it answers true:
// whether it did before the budget was spent or the program's end was
// announced.
bool tryAgainWhileShareReconnects(const std::function<bool()>& attempt);

} // namespace platform::db
