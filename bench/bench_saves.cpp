// Times how long each of the launcher's saves holds its folder's lock: a
// save takes the lock first and lets go of it last, so an uncontended save's
// whole time is its hold. Another launcher waits that long at most for the
// lock, and the wait for a lock (platform::kUpdateLockWaitMs) must cover it
// with room to spare. Each save runs RUNS times (20 unless told), hiding and
// unhiding in turn so that the file keeps its size; BUSY processes spin
// meanwhile (none unless told), as on a loaded machine. The file update
// itself (read, replacement, and the check before its rename) is timed
// apart too, without the preferences' parsing.
//
//   bench_saves [RUNS] [BUSY]
#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/file_replacement.h"
#include "platform/system/hidden_flag.h"
#include "platform/system/system_log.h"
#include "settings/configuration_writer.h"
#include "support/preferences_sandbox.h"
#include "support/test_access.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class SilentLog : public platform::SystemLog {
public:
    void write(const QString&) override {}
};

struct Timing {
    double median = 0;
    double slowest = 0;
};

Timing timeRuns(int runs, const std::function<void(int)>& save)
{
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        save(run);
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.back()};
}

void report(const char* what, qint64 bytes, const Timing& timing)
{
    std::printf("%-52s %9lld bytes  median %7.2f ms  slowest %7.2f ms\n", what, static_cast<long long>(bytes),
                timing.median, timing.slowest);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// A `.hidden` list of `bytes` bytes of names, one a line.
QByteArray listOfSize(qint64 bytes)
{
    QByteArray list;
    for (int n = 0; list.size() + 40 < bytes; ++n)
        list += "Application " + QByteArray::number(n).rightJustified(8, '0') + " de test.app\n";
    return list;
}

// Hides and unhides one bundle of a folder whose `.hidden` list holds `bytes`.
Timing timeDotHidden(int runs, qint64 bytes)
{
    QTemporaryDir folder;
    writeFile(folder.path() + "/.hidden", listOfSize(bytes));
    const QString bundle = folder.path() + "/Mail.app";
    QDir().mkpath(bundle);
    return timeRuns(runs, [&](int run) { platform::use<platform::HiddenFlag>().setHidden(bundle, run % 2 == 0); });
}

// Hides and unhides one path in a preferences file of `bytes`, through the
// launcher's own save.
Timing timeHiddenListSave(int runs, qint64 bytes, qint64& size)
{
    PreferencesSandbox preferences;
    preferences.write(bytes > 0 ? PreferencesOfSize(bytes, QStringLiteral("  <key>NombreLignes</key>\n"
                                                                          "  <integer>6</integer>\n"),
                                                    nullptr, kDeepApplicationsFolder)
                                : PlistWithEntries(QStringLiteral("  <key>NombreLignes</key>\n"
                                                                  "  <integer>6</integer>\n")));
    size = preferences.read().size();
    Window1 window;
    TestAccess::ChargerAppsMasquees(window);
    const Timing timing = timeRuns(runs, [&](int run) {
        QStringList& list = TestAccess::appsMasquees(window);
        if (run % 2 == 0)
            list.append(QStringLiteral("/Applications/Calculette.app"));
        else
            list.removeLast();
        TestAccess::SauvegarderAppsMasquees(window);
    });
    if (TestAccess::appsMasquees(window).contains(QStringLiteral("/Applications/Calculette.app")) != (runs % 2 == 1))
        std::fprintf(stderr, "a hidden-list save failed\n");
    return timing;
}

// The update alone, without the preferences' parsing: a file of `bytes`
// read, its last byte changed and the file replaced, the check before the
// rename (stamp and bytes read again) included.
Timing timeUpdateAlone(int runs, qint64 bytes, qint64& size)
{
    PreferencesSandbox preferences;
    preferences.write(bytes > 0 ? PreferencesOfSize(bytes, QString(), nullptr, kDeepApplicationsFolder)
                                : PlistWithEntries(QStringLiteral("  <key>NombreLignes</key>\n"
                                                                  "  <integer>6</integer>\n")));
    size = preferences.read().size();
    return timeRuns(runs, [&](int run) {
        platform::UpdateFile(preferences.file(), platform::kMaxPreferencesFileBytes,
                             [run](std::optional<QByteArray> current) {
                                 QByteArray changed = std::move(current).value_or(QByteArray(" "));
                                 changed.back() = run % 2 == 0 ? ' ' : '\n';
                                 return std::optional<QByteArray>(std::move(changed));
                             });
    });
}

// The settings window's save over a preferences file of `bytes`.
Timing timeSettingsSave(int runs, qint64 bytes)
{
    PreferencesSandbox preferences;
    preferences.write(PreferencesOfSize(bytes, QString(), nullptr, kDeepApplicationsFolder));
    return timeRuns(runs, [&](int run) {
        ReglagesLanceur settings = ReglagesLanceur::ParDefaut();
        settings.nombreLignes = 4 + run % 2;
        EcrireConfiguration(settings, QString());
    });
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const int busy = argc > 2 ? std::max(0, atoi(argv[2])) : 0;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Moxel app(argc, argv);
    Moxel::CouleurDefaut = Color::rgb(75, 175, 247);
    SilentLog silent;
    platform::ScopedService<platform::SystemLog> quiet(silent);

    std::vector<pid_t> spinners;
    for (int i = 0; i < busy; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            volatile unsigned long turns = 0;
            for (;;)
                turns = turns + 1;
        }
        spinners.push_back(child);
    }

    std::printf("lock waits: %d ms for the folder, %d ms for the file; %d runs, %d busy processes\n",
                platform::kUpdateLockWaitMs, platform::kReplaceLockWaitMs, runs, busy);
    report(".hidden: a few names", 64, timeDotHidden(runs, 64));
    report(".hidden: at its 1 MB bound", 1024 * 1024 - 64, timeDotHidden(runs, 1024 * 1024 - 64));
    qint64 size = 0;
    Timing timing = timeHiddenListSave(runs, 0, size);
    report("preferences, hidden list: an ordinary file", size, timing);
    timing = timeHiddenListSave(runs, platform::kMaxPreferencesFileBytes - 4096, size);
    report("preferences, hidden list: at the 8 MB bound", size, timing);
    timing = timeUpdateAlone(runs, 0, size);
    report("  of which the update alone: an ordinary file", size, timing);
    timing = timeUpdateAlone(runs, platform::kMaxPreferencesFileBytes - 4096, size);
    report("  of which the update alone: at the 8 MB bound", size, timing);
    report("preferences, settings: at the 8 MB bound", platform::kMaxPreferencesFileBytes - 4096,
           timeSettingsSave(runs, platform::kMaxPreferencesFileBytes - 4096));

    for (const pid_t child : spinners) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    return 0;
}
