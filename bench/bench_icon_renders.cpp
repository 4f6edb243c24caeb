// Times the rendering of a scan's icons on the render threads: BUNDLES
// bundles (400 unless told) holding the real .icns files of tests/data/icns
// in turn, each icon asked at 95 points and PIXEL_RATIO (2 unless told), all
// asked then taken in order as the scan does. Prints the median of RUNS runs
// (5 unless told) with the render threads, then with one thread, and the
// most threads the process held meanwhile (Qt's pool's included).
//
//   bench_icon_renders [RUNS] [BUNDLES] [PIXEL_RATIO]
//
// Run it beside busy processes to see how the render threads share the
// processors with Qt's own image work.
#include "bench_tree.h"
#include "catalogue/icon_render_threads.h"
#include "icon_bench_setup.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

namespace {

double renderAll(const QStringList& bundles, double pixelRatio)
{
    QElapsedTimer timer;
    timer.start();
    IconRenders renders;
    std::vector<size_t> tickets;
    for (const QString& bundle : bundles)
        tickets.push_back(renders.ask(bundle, QStringLiteral("AppIcon"), 95, pixelRatio));
    for (const size_t ticket : tickets)
        renders.take(ticket);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The threads of this process now.
int threadCount()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const OffscreenApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 400;
    const double pixelRatio = argc > 3 ? atof(argv[3]) : 2.0;

    const QStringList icons = BenchIconFiles();
    if (icons.isEmpty()) {
        std::fprintf(stderr, "no real icons in %s\n", MOXEL_TEST_DATA "/icns");
        return 1;
    }
    QTemporaryDir root;
    QStringList bundles;
    for (int i = 0; i < count; ++i) {
        const QString bundle = root.filePath(QStringLiteral("App%1.app").arg(i));
        if (!QDir().mkpath(bundle + QStringLiteral("/Contents/Resources")) || !PlaceBenchIcon(bundle, icons[i % icons.size()])) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(bundle));
            return 1;
        }
        bundles.append(bundle);
    }

    const int threads = RenderThreads();
    const int idle = threadCount();
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    std::thread watch([&] { // itself one thread more
        while (!done) {
            most = std::max(most.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<double> parallel, single;
    for (int run = 0; run < runs; ++run) {
        SetRenderThreads(threads);
        parallel.push_back(renderAll(bundles, pixelRatio));
        SetRenderThreads(1);
        single.push_back(renderAll(bundles, pixelRatio));
    }
    done = true;
    watch.join();
    std::printf("%d icons at pixel ratio %g: %.1f ms on %d render threads, %.1f ms on one; ratio %.2f; "
                "threads at most %d (%d before)\n",
                count, pixelRatio, MedianMs(parallel), threads, MedianMs(single), MedianMs(parallel) / MedianMs(single),
                most.load() - 1, idle);
    return 0;
}
