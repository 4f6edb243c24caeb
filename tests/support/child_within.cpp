#include "support/child_within.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

pid_t ForkRunning(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        int code = kChildThrew;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    return child;
}

ChildEnd ChildEndOf(int waitStatus)
{
    ChildEnd end;
    end.exited = WIFEXITED(waitStatus);
    end.code = end.exited ? WEXITSTATUS(waitStatus) : -1;
    end.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    return end;
}

std::vector<ChildEnd> RunInChildrenAtOnce(const std::vector<std::function<int()>>& bodies)
{
    std::vector<pid_t> children;
    for (const auto& body : bodies)
        children.push_back(ForkRunning(body));
    std::vector<ChildEnd> ends;
    for (const pid_t child : children) {
        int status = 0;
        ends.push_back(child > 0 && waitpid(child, &status, 0) == child ? ChildEndOf(status) : ChildEnd{});
    }
    return ends;
}

ChildEnd RunInChild(const std::function<int()>& body)
{
    return RunInChildrenAtOnce({body}).front();
}

std::optional<int> RunInChildWithin(const std::function<int()>& body, std::chrono::milliseconds limit)
{
    const pid_t child = ForkRunning(body);
    if (child < 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const ChildEnd end = ChildEndOf(status);
    return end.exited ? end.code : 128 + end.signal;
}

bool ComesBackWithin(const std::function<void()>& body, std::chrono::milliseconds limit)
{
    return RunInChildWithin(
               [&body] {
                   body();
                   return 0;
               },
               limit)
        .has_value();
}
