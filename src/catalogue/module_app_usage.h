#pragma once

#include "launcher/app_info.h"

#include <QHash>
#include <QString>

// Launch counts from the system's usage database, and the most-used view.
namespace ModuleAppUsage {

// Usage events per bundle identifier (identifiers holding a ".").
using UsageCounts = QHash<QString, qint64>;

// Counts the application-usage events of the last `days` days in
// $HOME/Library/Application Support/Knowledge/knowledgeC.db. Database
// failures are logged and give the counts read so far (none at all when the
// database cannot be opened).
UsageCounts GetAppUsageStats(qint64 days);

// Sets launchCount on the catalogue records that were used and shows them,
// most launched first, as the launcher's view; explains in a dialog when
// there is nothing to show.
void DisplayPopularApps();

// -1 when a was launched more often than b, 1 when less, 0 when as often.
int CompareAppsByLaunchCount(const AppInfoRef& a, const AppInfoRef& b);

// The moment `days` days before `nowSince1970` in the database's time base
// (seconds since 2001-01-01 UTC).
double UsageCutoff(qint64 days, double nowSince1970);

// The counting statement for events strictly after `cutoff`, the cutoff
// written as a number.
QString UsageQuery(double cutoff);

// The counting query on an existing database file, for events strictly after
// `cutoff`.
UsageCounts ReadUsageCounts(const QString& databasePath, double cutoff);

} // namespace ModuleAppUsage
