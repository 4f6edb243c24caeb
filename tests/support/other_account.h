#pragma once

#include <sys/types.h>
#include <vector>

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
