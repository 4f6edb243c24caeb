#pragma once

// Timed runs of the launcher and of the least it could do, each in a child
// process of the benchmark (the benchmark's own program started again with a
// flag), so that each run's peak resident memory is its own:
//
// - the launcher: what the Moxel program does (application object, launcher
//   window, event loop), offscreen on a 1440 × 900-point screen at a pixel
//   ratio, until the canvas has painted a page of applications;
// - the least work: one thread, no window: each bundle's Info.plist read and
//   parsed, its icon file read and its best entry decoded at the size the
//   launcher draws it (95-point cells), through the same decoders;
// - an empty window: the least a Qt Widgets program showing a window like the
//   launcher's does (a menu bar, the whole screen, one paint), with no
//   launcher code: the part of the launcher's start that is Qt's;
// - a view: the launcher as above, then one of its views opened from its
//   menu action once the first page is painted.
//
// Each is timed from the child's start to its report, by the parent; a view
// from its menu action to its first paint (or to the dialog that answers
// instead), by the child.
#include "app/moxel.h"
#include "catalogue/icon_render_threads.h"
#include "launcher/window1.h"
#include "platform/linux/icons/icns_file.h"
#include "platform/linux/property_lists/bundle_declarations.h"
#include "platform/desktop/message_dialogs.h"
#include "support/private_session_bus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace launcher_runs {

inline constexpr char kLauncherFlag[] = "--launcher";
inline constexpr char kLeastWorkFlag[] = "--least-work";
inline constexpr char kSpinFlag[] = "--spin";
inline constexpr char kEmptyWindowFlag[] = "--empty-window";
inline constexpr char kViewFlag[] = "--view";
// The views a view child opens.
inline constexpr char kHiddenView[] = "hidden";
inline constexpr char kMostUsedView[] = "most-used";
inline constexpr qint64 kCellPoints = 95; // the cell side of a 5 × 7 grid on 1440 × 900 points
inline constexpr int kChildSeconds = 900;  // a child that takes longer has failed

// The process's peak resident memory (VmHWM). Not getrusage's ru_maxrss: that
// one survives execve, so a child would report its parent's peak as well.
inline long PeakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// ---- The children -----------------------------------------------------------

// A window child's report, once the paint under way has ended; then it exits.
inline void ReportPaintedOnceDone()
{
    QTimer::singleShot(0, [] {
        std::printf("painted, peak %ld kB\n", PeakKb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

class FirstPageWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Canvas1")) {
            Window1* window = Window1::SharedIfOpen();
            if (window && !window->toutesLesApps.empty() && !seen_) {
                seen_ = true;
                ReportPaintedOnceDone();
            }
        }
        return false;
    }
    bool seen() const { return seen_; }

private:
    bool seen_ = false;
};

// The launcher, its events seen first by `watch`, until the watch has
// reported (`reported`) or for kChildSeconds; `failure` printed when it did not.
inline int RunWatchedLauncher(int argc, char** argv, QObject& watch, const std::function<bool()>& reported,
                              const char* failure)
{
    Moxel app(argc, argv);
    app.installEventFilter(&watch);
    QTimer::singleShot(kChildSeconds * 1000, [] { QCoreApplication::exit(1); });
    app.Run();
    if (!reported()) {
        std::printf("%s\n", failure);
        return 1;
    }
    return 0;
}

inline int RunLauncherChild(int argc, char** argv)
{
    FirstPageWatch watch;
    return RunWatchedLauncher(argc, argv, watch, [&] { return watch.seen(); }, "no page painted");
}

// Opens a view of the launcher once its first page is painted, and reports
// the time from the view's menu action to the view's first paint, or to the
// dialog that answers instead (answered at once).
class ViewWatch : public QObject, public platform::MessageDialogs {
public:
    explicit ViewWatch(QString view) : view_(std::move(view)), dialogs_(*this) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || watched->objectName() != QLatin1String("Canvas1"))
            return false;
        if (!asked_) {
            asked_ = true;
            QTimer::singleShot(0, [this] { open(); });
        } else if (opened_) {
            report("shown");
        }
        return false;
    }
    platform::DialogButton showModal(const platform::MessageDialogRequest& request) override
    {
        report(qPrintable(QStringLiteral("answered by \"%1\"").arg(request.title)));
        return platform::DialogButton::Action;
    }
    void messageBox(const QString&) override { report("answered by a message"); }
    bool reported() const { return reported_; }

private:
    void open()
    {
        Window1* window = Window1::SharedIfOpen();
        if (!window)
            return;
        clock_.start();
        if (view_ == QLatin1String(kHiddenView))
            window->_mnuFilterMaskedApps_Action();
        else
            window->_FilterPopularApps_Action();
        opened_ = true;
    }
    void report(const char* how)
    {
        if (reported_)
            return;
        reported_ = true;
        std::printf("view %s in %lld ms, ", how, static_cast<long long>(clock_.elapsed()));
        ReportPaintedOnceDone();
    }

    QString view_;
    platform::ScopedService<platform::MessageDialogs> dialogs_;
    QElapsedTimer clock_;
    bool asked_ = false;
    bool opened_ = false;
    bool reported_ = false;
};

// argv: --view NAME
inline int RunViewChild(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    ViewWatch watch(QString::fromLatin1(argv[2]));
    return RunWatchedLauncher(argc, argv, watch, [&] { return watch.reported(); }, "no view");
}

inline QStringList BundlesUnder(const QString& root)
{
    QStringList bundles;
    for (const QString& folder : {QStringLiteral("/System/Applications"), QStringLiteral("/Applications")}) {
        const QDir dir(root + folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.app")}, QDir::Dirs, QDir::Name))
            bundles.append(dir.filePath(name));
    }
    return bundles;
}

// argv: --least-work ROOT PIXELS
inline int RunLeastWorkChild(int argc, char** argv)
{
    using namespace platform::linux_impl;
    if (argc < 4)
        return 2;
    QCoreApplication app(argc, argv);
    const QString root = QString::fromLocal8Bit(argv[2]);
    const int pixels = QString::fromLatin1(argv[3]).toInt();
    int decoded = 0;
    const QStringList bundles = BundlesUnder(root);
    for (const QString& bundle : bundles) {
        QString icon = ParseBundleDeclarations(ReadBundleInfoPlist(bundle)).iconFile;
        if (icon.isEmpty())
            continue;
        if (!icon.contains(QLatin1Char('.')))
            icon += QStringLiteral(".icns");
        QFile file(bundle + QStringLiteral("/Contents/Resources/") + icon);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray icns = file.readAll();
        const std::vector<IcnsEntry> entries = ReadIcnsEntries(icns);
        if (const IcnsEntry* best = BestIcnsEntry(entries, pixels))
            decoded += DecodeIcnsEntry(icns, *best, pixels).isNull() ? 0 : 1;
    }
    std::printf("decoded %d of %lld, peak %ld kB\n", decoded, static_cast<long long>(bundles.size()), PeakKb());
    std::fflush(stdout);
    return 0;
}

// Reports its first paint.
class WhitePage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        if (painted_)
            return;
        painted_ = true;
        ReportPaintedOnceDone();
    }

private:
    bool painted_ = false;
};

inline int RunEmptyWindowChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("Fichier"))->addAction(QStringLiteral("Quitter"));
    window.setCentralWidget(new WhitePage);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    QTimer::singleShot(kChildSeconds * 1000, [] { QCoreApplication::exit(1); });
    return app.exec();
}

// Busy on one processor until killed, or for a quarter of an hour at most.
inline int RunSpinChild()
{
    QElapsedTimer clock;
    clock.start();
    volatile std::uint64_t sink = 0;
    while (clock.elapsed() < 15 * 60 * 1000) {
        for (int i = 0; i < 1000000; ++i)
            sink = sink + std::uint64_t(i) * 2654435761u;
    }
    return 0;
}

// The child's work when this process is one; -1 when it is the benchmark.
inline int RunChildIfAsked(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kLauncherFlag) == 0)
        return RunLauncherChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kLeastWorkFlag) == 0)
        return RunLeastWorkChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kEmptyWindowFlag) == 0)
        return RunEmptyWindowChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kViewFlag) == 0)
        return RunViewChild(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kSpinFlag) == 0)
        return RunSpinChild();
    return -1;
}

// ---- The parent --------------------------------------------------------------

struct Run {
    qint64 ms = -1;    // from the child's start to its report; -1: it failed
    qint64 peakKb = 0; // the child's peak resident memory then
    QByteArray report; // the child's report, from its first word to "peak"
};

// The child started with `arguments`, timed until it prints `report` and
// a line after it that begins with "peak N kB".
inline Run TimeChild(const QStringList& arguments, const QProcessEnvironment& environment, const char* report,
                     int limitSeconds = kChildSeconds)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Run run;
    QByteArray output;
    while (run.ms < 0 && clock.elapsed() < limitSeconds * 1000LL
           && child.waitForReadyRead(int(std::max<qint64>(1, limitSeconds * 1000LL - clock.elapsed())))) {
        output += child.readAll();
        const qsizetype at = output.indexOf(report);
        const qsizetype peak = at < 0 ? -1 : output.indexOf("peak ", at);
        if (peak >= 0 && output.indexOf('\n', peak) > peak) {
            run.ms = clock.elapsed();
            run.peakKb = output.mid(peak + 5).split(' ').first().toLongLong();
            run.report = output.mid(at, peak - at);
        }
    }
    const bool ended = run.ms >= 0 && child.waitForFinished(30000) && child.exitCode() == 0;
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(5000);
    }
    if (!ended)
        run.ms = -1;
    return run;
}

// A folder for the launcher's home and screens: HOME, its configuration
// folder, and a screen description per pixel ratio; no session bus.
struct LauncherHome {
    QString path;

    QProcessEnvironment environment(const QString& root, double pixelRatio) const
    {
        const QString screen = path + QStringLiteral("/screen-%1.json").arg(pixelRatio);
        if (!QFile::exists(screen)) {
            QFile file(screen);
            if (file.open(QIODevice::WriteOnly))
                file.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": 1440, "
                                          "\"height\": 900, \"dpr\": %1}]}\n")
                               .arg(pixelRatio)
                               .toUtf8());
        }
        QDir().mkpath(path + QStringLiteral("/.config"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("MOXEL_SYSTEM_ROOT"), root);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
        environment.remove(QStringLiteral("QT_SCALE_FACTOR"));
        environment.insert(QStringLiteral("HOME"), path);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path + QStringLiteral("/.config"));
        // No session bus: each run is a first start, whatever else runs.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), NoSessionBusIn(path));
        return environment;
    }
};

// The launcher over the tree, its first page painted at the pixel ratio.
inline Run TimeLauncher(const QString& root, const LauncherHome& home, double pixelRatio,
                        int limitSeconds = kChildSeconds)
{
    return TimeChild({QString::fromLatin1(kLauncherFlag)}, home.environment(root, pixelRatio), "painted, ",
                     limitSeconds);
}

// The least work over the tree: each best icon entry decoded at the size the
// launcher draws it at the pixel ratio.
inline Run TimeLeastWork(const QString& root, const LauncherHome& home, double pixelRatio)
{
    const int pixels = int(std::lround(kCellPoints * pixelRatio));
    return TimeChild({QString::fromLatin1(kLeastWorkFlag), root, QString::number(pixels)},
                     home.environment(root, pixelRatio), "decoded ");
}

// The empty window on the screen at the pixel ratio.
inline Run TimeEmptyWindow(const LauncherHome& home, double pixelRatio)
{
    return TimeChild({QString::fromLatin1(kEmptyWindowFlag)}, home.environment(QString(), pixelRatio), "painted, ");
}

// A view of the launcher over the tree, from its menu action to its answer:
// `ms` is the child's own time for the view, -1 when it gave none; the
// report says how the view answered.
inline Run TimeView(const char* view, const QString& root, const LauncherHome& home, double pixelRatio,
                    int limitSeconds = kChildSeconds)
{
    Run run = TimeChild({QString::fromLatin1(kViewFlag), QString::fromLatin1(view)},
                        home.environment(root, pixelRatio), "view ", limitSeconds);
    const qsizetype in = run.report.indexOf(" in ");
    run.ms = run.ms < 0 || in < 0 ? -1 : run.report.mid(in + 4).split(' ').first().toLongLong();
    return run;
}

// Processes busy on one processor each while this lives.
class BusyProcesses {
public:
    explicit BusyProcesses(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto spinner = std::make_unique<QProcess>();
            spinner->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSpinFlag)});
            if (spinner->waitForStarted(5000))
                spinners_.push_back(std::move(spinner));
        }
    }
    ~BusyProcesses()
    {
        for (auto& spinner : spinners_) {
            spinner->kill();
            spinner->waitForFinished(5000);
        }
    }
    int count() const { return int(spinners_.size()); }

private:
    std::vector<std::unique_ptr<QProcess>> spinners_;
};

inline qint64 Median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// A comma-separated list of numbers ("500,5000"); `fallback` when empty.
inline std::vector<double> NumberList(const char* text, std::vector<double> fallback)
{
    if (!text)
        return fallback;
    std::vector<double> numbers;
    for (const QString& part : QString::fromLocal8Bit(text).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (ok && value > 0)
            numbers.push_back(value);
    }
    return numbers.empty() ? fallback : numbers;
}

} // namespace launcher_runs
