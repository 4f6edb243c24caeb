#include "platform/linux/in_process_tools.h"

namespace platform::linux_impl {

CommandResult ReadDefaultsKey(const QString& path, const QString& key)
{
    return {1, QStringLiteral("\nThe domain/default pair of (%1, %2) does not exist\n").arg(path, key)};
}

} // namespace platform::linux_impl
