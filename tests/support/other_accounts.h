#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

// The home folder the password database gives the account; empty when it
// has no entry.
QString AccountHome(uid_t uid);

// The unprivileged account "nobody", or nothing when the system has none.
std::optional<uid_t> NobodyUid();

// A user number the password database has no entry for.
uid_t UidWithoutAccount();

// Runs `body` as RunInChildWithin does, in a child that first becomes the
// account `uid` (with the group of the same number, and no other), as only
// root can, and unsets HOME there. The child ends with kCannotBecome when it
// could not become that account.
constexpr int kCannotBecome = 124;
std::optional<int> RunAsAccountWithin(uid_t uid, const std::function<int()>& body, std::chrono::milliseconds limit);
