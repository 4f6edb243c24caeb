#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

// Forks a child that runs `body` and ends with _exit(body()), or with
// kChildThrew when `body` throws: an exception must not unwind into the test
// framework, or the child would go on to run the rest of the suite beside
// its parent. Buffered output is flushed first, so it is not printed twice.
// The child's pid, or -1 when the fork failed.
constexpr int kChildThrew = 125;
pid_t ForkRunning(const std::function<int()>& body);

// How a child ended.
struct ChildEnd {
    bool exited = false; // ended by _exit, with `code`
    int code = -1;
    int signal = 0; // the signal that ended it otherwise
};

// The end a wait status (of waitpid) tells of.
ChildEnd ChildEndOf(int waitStatus);

// Runs `body` in a forked child (see ForkRunning) and waits for its end.
ChildEnd RunInChild(const std::function<int()>& body);

// Runs every one of `bodies` at once, each in a forked child of its own (see
// ForkRunning), and waits for them all: how each ended, in order.
std::vector<ChildEnd> RunInChildrenAtOnce(const std::vector<std::function<int()>>& bodies);

// Runs `body` in a forked child and waits for it at most `limit`: the
// child's exit status (what `body` returned), or nothing when it was still
// running and has been killed. A read that blocks for good then fails its
// test instead of hanging the suite. The child has only the calling thread.
std::optional<int> RunInChildWithin(const std::function<int()>& body, std::chrono::milliseconds limit);

// Whether `body` comes back within `limit`, run apart in a forked child,
// whatever it returns or throws. A test tries this way first a call that
// could wait on a pipe for good, then makes it itself: a regression then
// fails the test instead of holding its program until ctest's time-out.
bool ComesBackWithin(const std::function<void()>& body, std::chrono::milliseconds limit);
