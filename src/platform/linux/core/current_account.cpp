#include "platform/linux/core/current_account.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_impl {

std::optional<Account> CurrentAccount()
{
    // An entry's strings are held in a buffer of the caller's: the size the
    // system suggests, grown while it is too small, up to a bound no real
    // entry reaches.
    constexpr size_t kMaxBufferBytes = 1024 * 1024;
    const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? size_t(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int status = 0;
    while ((status = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < kMaxBufferBytes)
        buffer.resize(buffer.size() * 2);
    if (status != 0 || !found)
        return std::nullopt;
    return Account{QByteArray(found->pw_name ? found->pw_name : ""), QByteArray(found->pw_dir ? found->pw_dir : "")};
}

} // namespace platform::linux_impl
