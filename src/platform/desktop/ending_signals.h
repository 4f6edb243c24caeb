#pragma once

#include <functional>

namespace platform {

// The requests to end that reach a program from outside it, SIGTERM (a
// logout, `systemctl stop`, `kill`), SIGINT (Ctrl+C in its terminal) and
// SIGHUP (its terminal closed), end it as its Quit item does: `quit` runs
// from the calling thread's event loop, so that the loop ends and what
// runs at its end runs. A second one while that runs ends the program at
// once, by that signal, as it would have without this. Called once, just
// before the event loop starts: a `quit` that came before the loop would
// end nothing. Signals are not blocked, and nothing of this passes to the
// programs started: the descriptors close on exec, and the handlers go back
// to their defaults there.
void QuitOnEndingSignals(std::function<void()> quit);

} // namespace platform
