#include "platform/linux/in_process_tools.h"

namespace platform::linux_impl {

CommandResult RunPlutilTool(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return {1, QStringLiteral("plutil: not available\n")};
}

} // namespace platform::linux_impl
