#pragma once

#include <QByteArray>
#include <optional>

namespace platform::linux_impl {

// The password database's entry of the account the process runs as.
struct Account {
    QByteArray name;
    QByteArray home; // its home folder, as the database spells it
};

// None when the database has no entry for the account.
std::optional<Account> CurrentAccount();

} // namespace platform::linux_impl
