#include "support/other_accounts.h"

#include "support/child_within.h"

#include <QFile>
#include <cstdlib>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

QString AccountHome(uid_t uid)
{
    const passwd* entry = getpwuid(uid);
    return entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
}

std::optional<uid_t> NobodyUid()
{
    const passwd* entry = getpwnam("nobody");
    return entry ? std::optional(entry->pw_uid) : std::nullopt;
}

uid_t UidWithoutAccount()
{
    uid_t uid = 47000;
    while (getpwuid(uid))
        ++uid;
    return uid;
}

std::optional<int> RunAsAccountWithin(uid_t uid, const std::function<int()>& body, std::chrono::milliseconds limit)
{
    return RunInChildWithin(
        [uid, &body] {
            if (!BecomeAccount(uid, gid_t(uid)))
                return kCannotBecome;
            unsetenv("HOME");
            return body();
        },
        limit);
}

bool CanGiveFilesAway()
{
    return geteuid() == 0;
}

bool BecomeAccount(uid_t uid, gid_t gid, const std::vector<gid_t>& groups)
{
    // Groups first: once the account is changed, nothing else may be.
    return setgroups(groups.size(), groups.data()) == 0 && setgid(gid) == 0 && setuid(uid) == 0
           && geteuid() == uid && getegid() == gid;
}
