// Times the launcher from the start of its process to the first page painted,
// over trees of application bundles with real icons (bench_tree.h), on a
// 1440 × 900-point screen at each pixel ratio, beside the least work a single
// core could do over the same tree (launcher_runs.h): each run starts both,
// one after the other, so that both meet the same load. Prints their times,
// their ratio and each one's peak resident memory, and the time of an empty
// Qt window like the launcher's, the part of the start that is Qt's; with two
// sizes or more, the law of growth of time and memory against the number of
// bundles, and the memory each application takes.
//
//   bench_startup [RUNS] [BUNDLES,...] [PIXEL_RATIO,...] [BUSY_PROCESSES]
//
// Defaults: 3 runs, 500 bundles, pixel ratios 1 and 2, nothing else busy.
// The figures at scale: bench_startup 3 500,5000,20000 1,2 (20,000 bundles
// take minutes). BUSY_PROCESSES starts that many processes spinning on a
// processor each for the whole benchmark.
#include "bench_tree.h"
#include "launcher_runs.h"

#include <QTemporaryDir>
#include <QThread>
#include <map>

using namespace launcher_runs;

namespace {

struct Point {
    double bundles = 0;
    double ms = 0;
    double peakKb = 0;
};

// y = a + b·x by least squares.
std::pair<double, double> LineThrough(const std::vector<std::pair<double, double>>& xy)
{
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : xy) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = double(xy.size());
    const double b = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return {(sy - b * sx) / n, b};
}

void PrintGrowth(const char* who, double pixelRatio, const std::vector<Point>& points)
{
    if (points.size() < 2)
        return;
    std::vector<std::pair<double, double>> logTime, memory;
    for (const Point& p : points) {
        logTime.emplace_back(std::log(p.bundles), std::log(p.ms));
        memory.emplace_back(p.bundles, p.peakKb / 1024.0);
    }
    const auto [logA, exponent] = LineThrough(logTime);
    const auto [fixedMb, mbPerBundle] = LineThrough(memory);
    std::printf("  %s at ratio %g: time ≈ %.3g ms × N^%.2f; peak memory ≈ %.0f MB + %.1f kB × N\n", who, pixelRatio,
                std::exp(logA), exponent, fixedMb, mbPerBundle * 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (const int child = RunChildIfAsked(argc, argv); child >= 0)
        return child;

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const std::vector<double> sizes = NumberList(argc > 2 ? argv[2] : nullptr, {500});
    const std::vector<double> ratios = NumberList(argc > 3 ? argv[3] : nullptr, {1, 2});
    const int busyCount = argc > 4 ? std::max(0, QString::fromLocal8Bit(argv[4]).toInt()) : 0;
    if (BenchIconFiles().isEmpty()) {
        std::printf("no real icons in %s\n", MOXEL_TEST_DATA "/icns");
        return 1;
    }

    const BusyProcesses busy(busyCount);
    std::printf("%d processors; %d other processes busy; %d runs each, the launcher, the least "
                "work and an empty window side by side; icons: the %lld real .icns files in turn\n",
                QThread::idealThreadCount(), busy.count(), runs, static_cast<long long>(BenchIconFiles().size()));

    std::map<double, std::vector<Point>> launcherPoints, leastPoints;
    bool failed = false;
    for (const double size : sizes) {
        const int bundles = int(size);
        QTemporaryDir tree;
        QTemporaryDir homeFolder;
        if (!WriteBenchTree(tree.path(), bundles)) {
            std::printf("cannot write the tree of %d bundles\n", bundles);
            return 1;
        }
        const LauncherHome home{homeFolder.path()};
        for (const double ratio : ratios) {
            std::vector<qint64> times, leastTimes, peaks, leastPeaks, emptyTimes;
            for (int n = 1; n <= runs; ++n) {
                const Run launcher = TimeLauncher(tree.path(), home, ratio);
                const Run least = TimeLeastWork(tree.path(), home, ratio);
                const Run empty = TimeEmptyWindow(home, ratio);
                if (launcher.ms < 0 || least.ms < 0 || empty.ms < 0) {
                    const char* late = launcher.ms < 0 ? "the launcher"
                                       : least.ms < 0  ? "the least work"
                                                       : "the empty window";
                    std::printf("%d bundles, ratio %g, run %d: %s did not finish\n", bundles, ratio, n, late);
                    failed = true;
                    break;
                }
                times.push_back(launcher.ms);
                leastTimes.push_back(least.ms);
                peaks.push_back(launcher.peakKb);
                leastPeaks.push_back(least.peakKb);
                emptyTimes.push_back(empty.ms);
            }
            if (times.empty())
                continue;
            const qint64 t = Median(times), l = Median(leastTimes);
            const double peakMb = Median(peaks) / 1024.0, leastMb = Median(leastPeaks) / 1024.0;
            std::printf("%6d bundles, ratio %g (%lld-px icons): first page %lld ms, peak %.1f MB (%.1f kB a bundle) | "
                        "least work on one core %lld ms, peak %.1f MB | time ratio %.2f | "
                        "an empty Qt window %lld ms\n",
                        bundles, ratio, static_cast<long long>(std::lround(kCellPoints * ratio)),
                        static_cast<long long>(t), peakMb, peakMb * 1024.0 / bundles, static_cast<long long>(l),
                        leastMb, double(t) / double(l), static_cast<long long>(Median(emptyTimes)));
            launcherPoints[ratio].push_back({size, double(t), double(Median(peaks))});
            leastPoints[ratio].push_back({size, double(l), double(Median(leastPeaks))});
        }
    }
    if (sizes.size() > 1) {
        std::printf("growth against the number of bundles N (least squares over the sizes above):\n");
        for (const double ratio : ratios) {
            PrintGrowth("launcher  ", ratio, launcherPoints[ratio]);
            PrintGrowth("least work", ratio, leastPoints[ratio]);
        }
    }
    std::printf("targets at 500 bundles and ratio 2: first page within 0.20 × the least work, peak under 150 MB\n");
    return failed ? 1 : 0;
}
