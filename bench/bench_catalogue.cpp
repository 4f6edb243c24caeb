// Times the start-up catalogue scan (LoadApplicationsGrid) over a generated
// tree of bundles with real icons (bench_tree.h). Each run
// scans with the icons rendered on every processor and then on one thread
// only, side by side, and the ratio of the two is printed.
// Usage: bench_catalogue [RUNS] [BUNDLES]

#include "app/moxel.h"
#include "bench_tree.h"
#include "catalogue/icon_render_threads.h"
#include "launcher/window1.h"
#include "platform/system/system_log.h"
#include "support/test_access.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

constexpr qint64 kCellSide = 95; // the cell side of a 5 × 7 grid on a 1440 × 900 screen

// The scan's log lines are not what is timed; they are counted and dropped.
class QuietLog final : public platform::SystemLog {
public:
    void write(const QString&) override { ++lines; }
    int lines = 0;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Timing {
    std::vector<double> wall, processor;
};

// One scan with the icons rendered on `threads` threads.
void scanOnce(Window1& window, int threads, Timing& timing)
{
    SetRenderThreads(threads);
    QElapsedTimer timer;
    timer.start();
    const std::clock_t started = std::clock();
    window.LoadApplicationsGrid(5, 7);
    timing.processor.push_back(double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC);
    timing.wall.push_back(timer.nsecsElapsed() / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int bundles = argc > 2 ? std::max(1, std::atoi(argv[2])) : 500;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir root;
    if (!root.isValid() || !WriteBenchTree(root.path(), bundles)) {
        std::fprintf(stderr, "bench_catalogue: cannot write the sample tree\n");
        return 1;
    }
    qputenv("MOXEL_SYSTEM_ROOT", root.path().toLocal8Bit());

    Moxel app(argc, argv);
    QuietLog log;
    platform::ScopedService<platform::SystemLog> quiet(log);
    Window1 window;
    TestAccess::tailleIconePoints(window) = kCellSide;
    const int threads = RenderThreads();

    // Side by side: a run with every thread, then one with a single thread,
    // so that both meet the same load from the rest of the machine.
    Timing all, single;
    for (int run = 0; run < runs; ++run) {
        scanOnce(window, threads, all);
        scanOnce(window, 1, single);
        std::printf("run %d: %zu applications in %.1f ms on %d threads (processor %.1f ms), %.1f ms on one "
                    "(processor %.1f ms)\n",
                    run + 1, window.toutesLesApps.size(), all.wall.back(), threads, all.processor.back(),
                    single.wall.back(), single.processor.back());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double wall = median(all.wall), oneThread = median(single.wall);
    std::printf("LoadApplicationsGrid, %d bundles, %lld-point icons, medians of %d runs:\n"
                "  %d threads: %.1f ms (%.2f ms per bundle), processor %.1f ms\n"
                "  1 thread:  %.1f ms (%.2f ms per bundle), processor %.1f ms\n"
                "  ratio %.2f; peak resident memory %.1f MB\n",
                bundles, static_cast<long long>(kCellSide), runs, threads, wall, wall / bundles,
                median(all.processor), oneThread, oneThread / bundles, median(single.processor), wall / oneThread,
                usage.ru_maxrss / 1024.0);
    return 0;
}
