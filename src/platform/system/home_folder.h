#pragma once

#include <QString>

namespace platform {

// The home folder of the account: $HOME, or when it is unset or empty the
// home the password database gives the account, as the C library's own
// lookups do. Empty when neither names one.
QString HomeFolder();

// The path of `relative` inside the home folder; empty when there is no home
// folder, so that nothing is ever looked for from the root instead.
QString InHomeFolder(const QString& relative);

} // namespace platform
