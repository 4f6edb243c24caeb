#include "support/other_account.h"

#include <grp.h>
#include <unistd.h>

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
