#pragma once

#include "platform/recent_items/shared_file_list.h"

#include <QList>
#include <QMap>
#include <QString>

// The system's list of recently used applications.
namespace RecentAppsHelper {

// One application of the list: "Name" (display name without ".app") and
// "Path" (POSIX path of the item's resolved location).
using RecentEntry = QMap<QString, QString>;

// The list read afresh, in the system list's order; items that do not resolve
// or give an empty name or path are left out. Empty when the list cannot be
// read. An error raised by the platform releases what was made and goes on.
QList<RecentEntry> GetRecentApplicationsNative();

// The string's UTF-8 text; "" for none, or when the text is not available
// directly and needs more than the 1024-byte conversion buffer.
QString CFStringToString(platform::SharedFileList::Ref string);

// The display name of the bundle at `path`, every ".app" removed in any case.
QString ExtractAppName(const QString& path);

} // namespace RecentAppsHelper
