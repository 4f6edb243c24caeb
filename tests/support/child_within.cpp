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
    return WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::optional(128 + WTERMSIG(status));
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
