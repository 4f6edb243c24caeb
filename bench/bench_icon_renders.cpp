// Times the rendering of a scan's icons on the render threads: BUNDLES
// bundles (400 unless told) holding the real .icns files of tests/data/icns
// in turn, each icon asked at 95 points and PIXEL_RATIO (2 unless told), all
// asked then taken in order as the scan does. Prints the median of RUNS runs
// (5 unless told) with the render threads, then with one thread.
//
//   bench_icon_renders [RUNS] [BUNDLES] [PIXEL_RATIO]
//
// Run it beside busy processes to see how the render threads share the
// processors with Qt's own image work.
#include "catalogue/icon_renders.h"
#include "sample_bundles/sample_bundles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 400;
    const double pixelRatio = argc > 3 ? atof(argv[3]) : 2.0;

    const QDir data(QStringLiteral(MOXEL_TEST_DATA "/icns"));
    std::vector<QByteArray> icons;
    for (const QString& name : data.entryList({QStringLiteral("*.icns")}, QDir::Files, QDir::Name)) {
        QFile file(data.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            icons.push_back(file.readAll());
    }
    QTemporaryDir root;
    QStringList bundles;
    for (int i = 0; i < count; ++i) {
        const QString bundle = root.filePath(QStringLiteral("App%1.app").arg(i));
        sample_bundles::WriteFile(bundle + QStringLiteral("/Contents/Resources/AppIcon.icns"), icons[size_t(i) % icons.size()]);
        bundles.append(bundle);
    }

    const int threads = RenderThreads();
    std::vector<double> parallel, single;
    for (int run = 0; run < runs; ++run) {
        SetRenderThreads(threads);
        parallel.push_back(renderAll(bundles, pixelRatio));
        SetRenderThreads(1);
        single.push_back(renderAll(bundles, pixelRatio));
    }
    std::printf("%d icons at pixel ratio %g: %.1f ms on %d render threads, %.1f ms on one; ratio %.2f\n", count,
                pixelRatio, median(parallel), threads, median(single), median(parallel) / median(single));
    return 0;
}
