#include "catalogue/module_app_usage.h"

#include "catalogue/usage_database_guard.h"
#include "launcher/window1.h"
#include "platform/desktop/message_dialogs.h"
#include "platform/system/clock.h"
#include "platform/system/file_access.h"
#include "platform/system/home_folder.h"
#include "platform/system/system_log.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ModuleAppUsage {

namespace {

constexpr double kSecondsPerDay = 86400.0;
// Seconds from 1970-01-01 to 2001-01-01, the database's epoch.
constexpr double kDatabaseEpochOffset = 978307200.0;

// Seventeen significant digits: SQLite reads the text back as the very
// double computed, so an event exactly at the cutoff stays out.
constexpr int kCutoffDigits = 17;

QString errorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

int columnIndex(sqlite3_stmt* statement, const char* name)
{
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (qstricmp(sqlite3_column_name(statement, i), name) == 0)
            return i;
    }
    return -1;
}

// A database is anyone's file: a view may make the query run for ever or
// return rows without end. The query is stopped by the work it has done,
// in steps of SQLite's machine, rather than by the time it took: a cold or
// busy disk slows a real history down, never adds to its steps. Counting a
// history takes under 20 steps an event and an event holds 50 bytes at the
// least, so one step a byte of the file is several times what a real
// database needs (a million events, 600 MB: 4.5 million steps; the tests'
// real databases take 23 steps for 348 KB without a usage event and 345
// for 245 KB with eleven), while a small hostile file stops within the
// base, a few hundredths of a second of work. A byte counts when the file
// holds it on the disk: a sparse file declares gigabytes it never wrote,
// for nothing (384 KB of table pages each pointing hundreds of times at the
// next, declared 20 GB, were allowed twenty billion steps and stopped only
// by the clock), whereas its blocks are had only by writing them. The holes
// SQLite might read are zeros, pages it finds empty or corrupt at once. A
// file system that compresses counts fewer blocks than bytes: a tenth of a
// real history's bytes is still ten times the steps it takes. The clock
// bound, in microseconds, only meets a file whose pages come slowly: a real
// million events over 90 days took 10.4 s from a cold page cache, so a disk
// several times slower still reads them whole. The query also stops past
// this many rows. What one step may cost is bounded apart
// (usage_database_guard.h).
constexpr qint64 kBaseSteps = 1'000'000;
constexpr qint64 kStepsPerHeldByte = 1;
constexpr qint64 kQueryBudget = 60'000'000;
constexpr int kProgressSteps = 10'000;
constexpr qint64 kMaxRows = 10'000;
// A step may also read pages, which no limit of SQLite bounds: to read a
// row's first columns it loads the row's whole header, up to 98 KB, when the
// header runs on into overflow pages, and it walks a value's overflow chain,
// which may loop, to the value. The pages SQLite fetches, from its cache or
// the file, are counted too, between the same turns: a real history fetches
// 2.6 for each 4 KB it holds (381,000 for a million events in 605 MB, 90
// days, a quarter of them launches, each looked up apart; 0.44 were they
// all launches, read in a row); rows of 98 KB headers walked without end
// 90,000 (17.6 million, 2.2 s, for 794 KB that held their steps). A fetch is
// allowed for each 256 bytes held, 16 for each 4 KB, six times a real
// history's, and 20,000 more (the tests' real databases fetch 9 and 21
// pages): such rows written to 100 MB answer in 55 ms (190 ms with a fetch
// for each 64 bytes), the ordinary view in 15.
constexpr qint64 kBaseFetches = 20'000;
constexpr qint64 kBytesHeldPerFetch = 256;
// Before the first row (the schema loaded, ZOBJECT checked, the write-ahead
// log recovered) the read has a budget of its own, looked at every 100
// steps: the schema is loaded by a statement of SQLite's on the same
// connection, some seven steps a schema row, each row parsed between two.
// The real schemas take 1,724 steps and 12 pages in a few milliseconds; a
// ZOBJECT of 1,990 columns 25,933 steps. Past 100,000 steps (some 14,000
// schema rows), 1,000 pages or a second the read stops: a schema of
// thousands of rows costs its load, hashed into 64 buckets under Debian's
// SQLITE_MALLOC_SOFT_LIMIT, in a quadratic time. A schema statement of 100 KB
// parses in up to 6.5 ms (an IN list; 2,000 columns in 27 KB, 2 ms), so the
// parsing between two looks stays under a tenth of a second, and the clock
// meets a schema of such statements that the pages do not: a page may hold
// 64 KB.
constexpr int kPreparationInterval = 100;
constexpr qint64 kPreparationSteps = 100'000;
constexpr qint64 kPreparationFetches = 1'000;
constexpr qint64 kPreparationTime = 1'000'000;
// A record may also declare a value of any size, which SQLite sets aside
// before reading it (64 MB from a 1 KB file). SQLite serves this reader
// only, so its whole heap is bounded: past the bound the read fails.
constexpr sqlite3_int64 kMaxHeapBytes = 32 * 1024 * 1024;

// What SQLite opened during one read: a write-ahead log beside the database
// is read whole, inside one step, when SQLite recovers it.
struct OpenedFiles {
    int opens = 0;
    qint64 journalHeld = 0;     // bytes the write-ahead log holds
    qint64 journalRefused = 0;  // bytes of a log refused, 0 when none was
};

// The read's files while it runs; null the rest of the time.
thread_local OpenedFiles* openedFiles = nullptr;

// Notes what SQLite opens for as long as it lives.
struct NotedOpens {
    NotedOpens() { openedFiles = &files; }
    ~NotedOpens() { openedFiles = nullptr; }
    NotedOpens(const NotedOpens&) = delete;
    NotedOpens& operator=(const NotedOpens&) = delete;
    OpenedFiles files;
};

// The bytes a file holds: its size, or its allocated blocks when fewer (a
// sparse tail costs nothing to declare, and reads as zeros SQLite finds
// empty or corrupt at once).
qint64 heldBytes(const struct stat& status)
{
    return std::min(qint64(status.st_size), qint64(status.st_blocks) * 512);
}

// A write-ahead log that SQLite's auto-checkpoint keeps runs to about 4 MB
// (1,000 pages of 4 KB); recovering one reads every byte of it in one step,
// 0.84 s for 1 GB. Sixteen times that is read in about 50 ms.
constexpr qint64 kMaxJournalBytes = 64 * 1024 * 1024;

// SQLite opens its files itself and would wait for good on a pipe put where
// the database, its journal or its write-ahead log should be. Its opens go
// through this one, which never waits and keeps only regular files, so no
// earlier check of the path can be outrun. Locks never wait either: SQLite
// only tries them. A refused journal is taken as one to roll back, which a
// read-only connection cannot do: the read fails rather than trusting pages
// a writer may have left half done. The write-ahead log is bounded here,
// from the very file SQLite will read.
int openWithoutWaiting(const char* path, int flags, int mode)
{
    const int fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0)
        return fd;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    OpenedFiles* opened = openedFiles;
    if (opened && opened->opens++ > 0 && QByteArray(path).endsWith("-wal")) {
        // By its size: recovery reads it to its first frame that does not
        // check, and a file system that compresses holds fewer blocks.
        if (qint64(status.st_size) > kMaxJournalBytes) {
            opened->journalRefused = qint64(status.st_size);
            ::close(fd);
            errno = EFBIG;
            return -1;
        }
        opened->journalHeld = std::max(opened->journalHeld, heldBytes(status));
    }
    return fd;
}

// Where the fstat SQLite makes while sizing the main database is copied;
// null the rest of the time.
thread_local struct stat* sizedFile = nullptr;

// Every fstat of SQLite: the file size SQLite reads comes with the blocks
// of the very file it opened, which no look at the path could promise.
int fstatNoted(int fd, struct stat* status)
{
    const int result = ::fstat(fd, status);
    if (result == 0 && sizedFile)
        *sizedFile = *status;
    return result;
}

// Once, before the first database is opened.
bool useOwnSystemCalls()
{
    static const bool installed = [] {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        return vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall
               && vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openWithoutWaiting))
                      == SQLITE_OK
               && vfs->xSetSystemCall(vfs, "fstat", reinterpret_cast<sqlite3_syscall_ptr>(&fstatNoted)) == SQLITE_OK;
    }();
    return installed;
}

qint64 pagesFetched(sqlite3* db);
int pastBounds(void* state);

// The bound that stopped a read.
enum class Bound { None, Steps, Fetches, Clock };

// One phase's budget, looked at between steps.
struct QueryBounds {
    sqlite3* db;
    int interval;      // steps between two looks
    qint64 steps;      // steps allowed
    qint64 fetches;    // pages fetched allowed, counted from the phase's start
    qint64 time;       // microseconds allowed
    qint64 turnsLeft = steps / interval;
    qint64 fetchesAtStart = 0;
    qint64 deadline = 0; // on the program's clock
    Bound stopped = Bound::None;

    void install()
    {
        fetchesAtStart = pagesFetched(db);
        deadline = platform::use<platform::Clock>().microseconds() + time;
        sqlite3_progress_handler(db, interval, pastBounds, this);
    }
};

// Pages the connection has fetched, from its cache or the file.
qint64 pagesFetched(sqlite3* db)
{
    qint64 fetched = 0;
    for (const int kind : {SQLITE_DBSTATUS_CACHE_HIT, SQLITE_DBSTATUS_CACHE_MISS}) {
        int count = 0;
        int highest = 0;
        if (sqlite3_db_status(db, kind, &count, &highest, 0) == SQLITE_OK)
            fetched += count;
    }
    return fetched;
}

// Asked every progress interval of SQLite's machine: non-zero stops the query.
int pastBounds(void* state)
{
    auto* bounds = static_cast<QueryBounds*>(state);
    if (--bounds->turnsLeft < 0)
        bounds->stopped = Bound::Steps;
    else if (pagesFetched(bounds->db) - bounds->fetchesAtStart > bounds->fetches)
        bounds->stopped = Bound::Fetches;
    else if (platform::use<platform::Clock>().microseconds() > bounds->deadline)
        bounds->stopped = Bound::Clock;
    return bounds->stopped == Bound::None ? 0 : 1;
}

// The bytes the file SQLite opened as the main database holds: its size,
// or its allocated blocks when fewer; 0 when unknown.
qint64 databaseBytes(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    sqlite3_int64 bytes = 0;
    struct stat status {};
    sizedFile = &status;
    const bool sized = sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
                       && file->pMethods && file->pMethods->xFileSize(file, &bytes) == SQLITE_OK;
    sizedFile = nullptr;
    return sized ? std::min(qint64(bytes), heldBytes(status)) : 0;
}

bool begin(sqlite3* db, QString& failure)
{
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    failure = errorText(db);
    return false;
}

// Runs the query and stores its rows; false with the database's message on
// the first failure, keeping the rows stored until then.
bool readRows(sqlite3* db, double cutoff, UsageCounts& counts, QString& failure)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, UsageQuery(cutoff).toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        failure = errorText(db);
        sqlite3_finalize(statement);
        return false;
    }
    const int bundleColumn = columnIndex(statement, "bundle_id");
    const int countColumn = columnIndex(statement, "launch_count");
    int step = SQLITE_ROW;
    qint64 rows = 0;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (++rows > kMaxRows) {
            failure = QStringLiteral("plus de %1 lignes").arg(kMaxRows);
            break;
        }
        const QString bundleId = QString::fromUtf8(ColumnBytes(statement, bundleColumn));
        if (bundleId.contains(QLatin1Char('.')))
            counts.insert(bundleId, sqlite3_column_int64(statement, countColumn));
    }
    if (step != SQLITE_DONE && step != SQLITE_ROW)
        failure = errorText(db);
    sqlite3_finalize(statement);
    return step == SQLITE_DONE;
}

// The bound that stopped a read, named in its phase; none when SQLite's own
// message says it.
std::optional<QString> boundReached(const QueryBounds& bounds, bool counting, const OpenedFiles& opened, int error)
{
    const QString phase = counting ? QString() : QStringLiteral(" avant la première ligne");
    switch (bounds.stopped) {
    case Bound::Steps:
        return QStringLiteral("plus de %1 étapes").arg(bounds.steps) + phase;
    case Bound::Fetches:
        return QStringLiteral("plus de %1 pages lues").arg(bounds.fetches) + phase;
    case Bound::Clock:
        return QStringLiteral("plus de %1 s").arg(bounds.time / 1'000'000) + phase;
    case Bound::None:
        break;
    }
    if (opened.journalRefused > 0)
        return QStringLiteral("journal de %1 octets (%2 au plus)").arg(opened.journalRefused).arg(kMaxJournalBytes);
    if (error == SQLITE_NOMEM)
        return QStringLiteral("plus de %1 Mo de mémoire").arg(kMaxHeapBytes / (1024 * 1024));
    return std::nullopt;
}

void showNote(const QString& title, const QString& message, const QString& explanation)
{
    platform::MessageDialogRequest request;
    request.title = title;
    request.message = message;
    request.explanation = explanation;
    request.iconType = 0;
    platform::use<platform::MessageDialogs>().showModal(request);
}

} // namespace

double UsageCutoff(qint64 days, double nowSince1970)
{
    return nowSince1970 - double(days) * kSecondsPerDay - kDatabaseEpochOffset;
}

QString UsageQuery(double cutoff)
{
    return QStringLiteral("SELECT ZVALUESTRING AS bundle_id, COUNT(*) AS launch_count FROM ZOBJECT "
                          "WHERE ZSTREAMNAME = '/app/usage' AND ZSTARTDATE > ")
           + QString::number(cutoff, 'g', kCutoffDigits) + QLatin1Char(' ')
           + QStringLiteral("AND ZVALUESTRING IS NOT NULL AND ZVALUESTRING != '' "
                            "GROUP BY ZVALUESTRING ORDER BY launch_count DESC");
}

UsageCounts ReadUsageCounts(const QString& databasePath, double cutoff)
{
    UsageCounts counts;
    sqlite3_hard_heap_limit64(kMaxHeapBytes);
    sqlite3* db = nullptr;
    if (!useOwnSystemCalls()) {
        SystemLogWrite(QStringLiteral("⚠️ Erreur connexion: ") + QStringLiteral("appels système de SQLite non remplaçables"));
        return counts;
    }
    const NotedOpens noted;
    const OpenedFiles& opened = noted.files;
    if (sqlite3_open_v2(QFile::encodeName(databasePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        SystemLogWrite(QStringLiteral("⚠️ Erreur connexion: ") + (db ? errorText(db) : QStringLiteral("out of memory")));
        // The handle is freed even when the open failed.
        sqlite3_close(db);
        return counts;
    }
    const qint64 held = databaseBytes(db);
    QueryBounds bounds{db, kPreparationInterval, kPreparationSteps, kPreparationFetches, kPreparationTime};
    bounds.install();
    GuardUsageConnection(db);
    // One read transaction: the count runs on the very schema that was checked.
    QString failure;
    bool read = begin(db, failure) && AcceptEventTable(db, failure);
    const bool counting = read;
    if (read) {
        // The schema is loaded and the write-ahead log, if any, recovered:
        // the count is allowed the bytes of both.
        const qint64 bytes = held + opened.journalHeld;
        bounds = QueryBounds{db, kProgressSteps, kBaseSteps + kStepsPerHeldByte * bytes,
                             kBaseFetches + bytes / kBytesHeldPerFetch, kQueryBudget};
        bounds.install();
        read = readRows(db, cutoff, counts, failure);
    }
    if (!read)
        SystemLogWrite(QStringLiteral("⚠️ Erreur requête: ")
                       + boundReached(bounds, counting, opened, sqlite3_errcode(db)).value_or(failure));
    sqlite3_close(db);
    return counts;
}

UsageCounts GetAppUsageStats(qint64 days)
{
    const QString path = platform::InHomeFolder(QStringLiteral("Library/Application Support/Knowledge/knowledgeC.db"));
    platform::FileAccess& files = platform::use<platform::FileAccess>();
    if (!files.exists(path)) {
        SystemLogWrite(QStringLiteral("⚠️ knowledgeC.db introuvable"));
        return {};
    }
    if (!files.isReadable(path)) {
        SystemLogWrite(QStringLiteral("⚠️ knowledgeC.db non lisible - Full Disk Access requis"));
        return {};
    }
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return ReadUsageCounts(path, UsageCutoff(days, now));
}

int CompareAppsByLaunchCount(const AppInfoRef& a, const AppInfoRef& b)
{
    if (a->launchCount > b->launchCount)
        return -1;
    if (a->launchCount < b->launchCount)
        return 1;
    return 0;
}

void DisplayPopularApps()
{
    Window1* window = Window1::Shared();
    const UsageCounts counts = GetAppUsageStats(window->mPeriodePopularApps);
    if (counts.isEmpty()) {
        showNote(QStringLiteral("Aucune donnée"), QStringLiteral("Aucun historique d'utilisation disponible."),
                 QStringLiteral("Les statistiques se construisent au fil de votre utilisation du Mac."));
        return;
    }

    AppList popular;
    for (const AppInfoRef& app : window->toutesLesAppsOriginales) {
        const auto found = counts.constFind(app->bundleIdentifier);
        if (app->bundleIdentifier.isEmpty() || found == counts.constEnd())
            continue;
        app->launchCount = found.value();
        popular.push_back(app);
    }
    if (popular.empty()) {
        showNote(QStringLiteral("Aucune correspondance"), QStringLiteral("Aucune application populaire trouvée."),
                 QStringLiteral("Les applications installées ne correspondent pas à l'historique d'utilisation."));
        return;
    }

    // Stable, so equally used applications keep their catalogue order.
    std::stable_sort(popular.begin(), popular.end(), [](const AppInfoRef& a, const AppInfoRef& b) {
        return CompareAppsByLaunchCount(a, b) < 0;
    });
    Window1::Shared()->AfficherAppsPopulaires(popular);
}

} // namespace ModuleAppUsage
