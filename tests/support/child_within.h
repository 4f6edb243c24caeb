#pragma once

#include <chrono>
#include <functional>
#include <optional>

// Runs `body` in a forked child and waits for it at most `limit`: the
// child's exit status (what `body` returned), or nothing when it was still
// running and has been killed. A read that blocks for good then fails its
// test instead of hanging the suite. The child has only the calling thread.
std::optional<int> RunInChildWithin(const std::function<int()>& body, std::chrono::milliseconds limit);
