#include "platform/system/system_log.h"

#include "platform/linux/system/log_line.h"

#include <QByteArray>
#include <cstdio>
#include <syslog.h>

namespace platform {
namespace {

// Writes each line to syslog under the ident "Moxel" and to standard error.
// Lines quote names and paths that anyone may have chosen: each is written
// as one line, its control characters escaped, so that a name can neither
// forge lines nor reach the terminal that shows them.
class LinuxSystemLog final : public SystemLog {
public:
    LinuxSystemLog() { openlog("Moxel", LOG_PID, LOG_USER); }
    ~LinuxSystemLog() override { closelog(); }

    void write(const QString& line) override
    {
        const QByteArray utf8 = linux_impl::OneLogLine(line).toUtf8();
        syslog(LOG_NOTICE, "%s", utf8.constData());
        std::fprintf(stderr, "%s\n", utf8.constData());
    }
};

} // namespace

template <>
SystemLog& defaultImplementation<SystemLog>()
{
    static LinuxSystemLog log;
    return log;
}

} // namespace platform
