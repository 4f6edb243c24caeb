// Times the launcher from the start of its process to the first page painted,
// with its folders holding a number of application bundles (500 unless told),
// on a 1440 × 900 screen of the given pixel ratio (1 unless told). Each run
// starts the launcher twice, side by side: with its icons rendered on every
// processor, then on one thread only; the ratio of the two is printed, with
// the peak resident memory of each at its first page.
//
//   bench_startup [RUNS] [BUNDLES] [PIXEL_RATIO]
//
// The bundles are those of bench_catalogue (bench_tree.h). Each launcher is
// this program started again as a child that does what the Moxel program
// does (application object, launcher window, event loop), offscreen, and
// reports once the canvas has painted a page of applications.
#include "app/moxel.h"
#include "bench_tree.h"
#include "catalogue/icon_renders.h"
#include "launcher/window1.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

const char kChildFlag[] = "--child";
const char kOneThreadFlag[] = "--one-thread";

// ---- The child: the program up to its first painted page -------------------

class FirstPageWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Canvas1")) {
            Window1* window = Window1::SharedIfOpen();
            if (window && !window->toutesLesApps.empty() && !seen_) {
                seen_ = true;
                // Runs once this paint has ended.
                QTimer::singleShot(0, [] {
                    rusage usage{};
                    getrusage(RUSAGE_SELF, &usage);
                    std::printf("painted, peak %ld kB\n", usage.ru_maxrss);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            }
        }
        return false;
    }
    bool seen() const { return seen_; }

private:
    bool seen_ = false;
};

int runChild(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[2], kOneThreadFlag) == 0)
        SetRenderThreads(1);
    Moxel app(argc, argv);
    FirstPageWatch watch;
    app.installEventFilter(&watch);
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
    app.Run();
    if (!watch.seen()) {
        std::printf("no page painted\n");
        return 1;
    }
    return 0;
}

// ---- The parent: the tree and the timed runs --------------------------------

// A screen of 1440 × 900 points at the pixel ratio, for the offscreen platform.
bool writeScreen(const QString& path, double pixelRatio)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"bench\", \"x\": 0, \"y\": 0, \"width\": 1440, "
                              "\"height\": 900, \"dpr\": %1}]}\n")
                   .arg(pixelRatio)
                   .toUtf8());
    return true;
}

struct Run {
    qint64 ms = -1;       // from the child's start to its report; -1: no page painted
    qint64 peakKb = 0;    // the child's peak resident memory then
};

Run timeOneRun(const QString& root, const QString& home, const QString& screen, bool oneThread)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MOXEL_SYSTEM_ROOT"), root);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    QStringList arguments{QString::fromLatin1(kChildFlag)};
    if (oneThread)
        arguments.append(QString::fromLatin1(kOneThreadFlag));
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Run run;
    QByteArray output;
    while (child.waitForReadyRead(60000)) {
        output += child.readAll();
        const qsizetype at = output.indexOf("painted, peak ");
        if (at >= 0 && output.indexOf('\n', at) > at) {
            run.ms = clock.elapsed();
            run.peakKb = output.mid(at + 14).split(' ').first().toLongLong();
            break;
        }
    }
    const bool ended = child.waitForFinished(10000) && child.exitCode() == 0;
    if (child.state() != QProcess::NotRunning)
        child.kill();
    if (!ended)
        run.ms = -1;
    return run;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const int bundles = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 500;
    const double pixelRatio = argc > 3 ? std::max(1.0, QString::fromLocal8Bit(argv[3]).toDouble()) : 1.0;
    QTemporaryDir tree;
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/.config"));
    const QString screen = home.filePath(QStringLiteral("screen.json"));
    if (!writeScreen(screen, pixelRatio)) {
        std::printf("cannot write the screen's description\n");
        return 1;
    }
    if (!WriteBenchTree(tree.path(), bundles)) {
        std::printf("cannot write the sample tree\n");
        return 1;
    }
    std::printf("tree: %d bundles; screen 1440 x 900 points at pixel ratio %g\n", bundles, pixelRatio);

    // Side by side, so that both meet the same load from the rest of the machine.
    QList<qint64> times, oneThreadTimes, peaks, oneThreadPeaks;
    for (int n = 1; n <= runs; ++n) {
        const Run all = timeOneRun(tree.path(), home.path(), screen, false);
        const Run one = timeOneRun(tree.path(), home.path(), screen, true);
        if (all.ms < 0 || one.ms < 0) {
            std::printf("run %d: no page painted (the program stopped before showing a page)\n", n);
            return 1;
        }
        std::printf("run %d: first page painted %lld ms after the process started (peak %lld kB); "
                    "one thread %lld ms (peak %lld kB)\n",
                    n, all.ms, all.peakKb, one.ms, one.peakKb);
        times.append(all.ms);
        oneThreadTimes.append(one.ms);
        peaks.append(all.peakKb);
        oneThreadPeaks.append(one.peakKb);
    }
    const qint64 all = median(times), one = median(oneThreadTimes);
    std::printf("median: %lld ms, one thread %lld ms, ratio %.2f; peak resident memory %.1f MB, one thread %.1f MB\n",
                all, one, double(all) / double(one), median(peaks) / 1024.0, median(oneThreadPeaks) / 1024.0);
    return 0;
}
