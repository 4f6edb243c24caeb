#pragma once

#include "platform/property_lists/command_runner.h"

#include <QStringList>

namespace platform::linux_impl {

// Stand-ins, built on libplist, for macOS tools that this system lacks. Each
// takes the argument list after the program name and answers with the exit
// status and output the real tool gives.
CommandResult RunDefaultsTool(const QStringList& arguments);
CommandResult RunPlutilTool(const QStringList& arguments);

// "plutil -extract KEYPATH xml1 -o - PATH" for a file at PATH whose bytes
// have been read already.
CommandResult PlutilExtractAsXml(const QString& keyPath, const QString& path, const QByteArray& bytes);

// "defaults read PATH KEY": the value of KEY in the property list at PATH.
CommandResult ReadDefaultsKey(const QString& path, const QString& key);

// The system locale's name (fr_FR) from the standard locale variables;
// empty when none names a language.
QString SystemLocaleName();

} // namespace platform::linux_impl
