#include "platform/local_auth_availability.h"

#include <QFileInfo>
#include <security/pam_appl.h>
#include <pwd.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int kPolicyDeviceOwnerAuthentication = 2;

// Local authentication is the account password checked through PAM.
class PamAuthAvailability final : public LocalAuthAvailability {
public:
    bool available() override
    {
        return QFileInfo::exists(QStringLiteral("/etc/pam.d")) || QFileInfo::exists(QStringLiteral("/etc/pam.conf"));
    }

    bool canEvaluatePolicy(int policy) override
    {
        if (policy != kPolicyDeviceOwnerAuthentication)
            return false;
        const passwd* account = getpwuid(getuid());
        if (!account || !account->pw_name)
            return false;
        // Starting a transaction for the account tells whether one can be
        // made; nothing is asked of the user here.
        pam_handle_t* handle = nullptr;
        const pam_conv conversation{[](int, const pam_message**, pam_response**, void*) { return int(PAM_CONV_ERR); },
                                    nullptr};
        const int started = pam_start("login", account->pw_name, &conversation, &handle);
        if (handle)
            pam_end(handle, started);
        return started == PAM_SUCCESS;
    }
};

} // namespace

template <>
LocalAuthAvailability& defaultImplementation<LocalAuthAvailability>()
{
    static PamAuthAvailability availability;
    return availability;
}

} // namespace platform
