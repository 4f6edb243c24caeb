#pragma once

#include "platform/core/service.h"

#include <QString>
#include <QStringList>

namespace platform {

struct CommandResult {
    int exitCode = 0;
    QString output; // standard output followed by standard error, as a shell shows them
};

// Runs a command synchronously as an argument list, never through a shell:
// the first element is the program, each other element one argument.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual CommandResult run(const QStringList& arguments) = 0;
};

template <>
CommandRunner& defaultImplementation<CommandRunner>();

} // namespace platform

// Shorthand for the shell command of the framework.
inline platform::CommandResult RunCommand(const QStringList& arguments)
{
    return platform::use<platform::CommandRunner>().run(arguments);
}
