#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <vector>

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

// Accounts and groups of the tests' own: numbers no account of this machine
// uses, given to files with chown, which only root may do.
inline constexpr uid_t kOtherOwner = 4201;
inline constexpr gid_t kSharedGroup = 4202;
inline constexpr uid_t kUser = 4203;
inline constexpr gid_t kUserGroup = 4204;

// Whether this process may give files to other accounts.
bool CanGiveFilesAway();

// In a forked child: the process becomes the account `uid`, of the group
// `gid` and of the other groups `groups`, and keeps no privilege. False when
// the system refuses.
bool BecomeAccount(uid_t uid, gid_t gid, const std::vector<gid_t>& groups = {});
