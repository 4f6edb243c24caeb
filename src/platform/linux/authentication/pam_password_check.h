#pragma once

#include "platform/system/text_language.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::linux_pam {

// The PAM service that checks the password: "login" is present on every
// Linux system and, on Debian, runs the common-auth stack (pam_unix).
inline constexpr char kServiceName[] = "login";

// The current user's login name; empty when the account cannot be found.
QByteArray CurrentUserName();

// Checks `password` for `user` through PAM. Blocks (PAM may wait a few
// seconds after a wrong password), so it runs off the main thread. Gives no
// text on success, else the failure's text in `language`. The password is
// wiped before this returns.
std::optional<QString> CheckAccountPassword(const QByteArray& user, QByteArray& password, TextLanguage language);

// Overwrites the bytes in place, in a way the compiler keeps.
void Wipe(QByteArray& secret);

} // namespace platform::linux_pam
