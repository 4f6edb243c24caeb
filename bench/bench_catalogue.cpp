// Times the start-up catalogue scan (LoadApplicationsGrid) over a generated
// tree of 500 bundles with real icons: icons of our own making and, when the
// shared data folder is there, icon files of real applications.
// Usage: bench_catalogue [RUNS]

#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/system_log.h"
#include "sample_bundles/sample_bundles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kBundles = 500;
constexpr int kSystemBundles = 100;
constexpr qint64 kCellSide = 95; // the cell side of a 5 × 7 grid on a 1440 × 900 screen

// The scan's log lines are not what is timed; they are counted and dropped.
class QuietLog final : public platform::SystemLog {
public:
    void write(const QString&) override { ++lines; }
    int lines = 0;
};

QList<QByteArray> iconFiles()
{
    using sample_bundles::Shape;
    QList<QByteArray> icons;
    const Shape shapes[] = {Shape::Circle, Shape::Square, Shape::Triangle, Shape::Diamond,
                            Shape::Ring, Shape::Bars, Shape::Star, Shape::Cross};
    for (int i = 0; i < 12; ++i)
        icons.append(sample_bundles::MakeIcns(QColor::fromHsv(i * 30, 180, 220), shapes[i % 8]));
    const QDir real(QStringLiteral(MOXEL_TEST_DATA "/icns"));
    for (const QString& name : real.entryList({QStringLiteral("*.icns")}, QDir::Files, QDir::Name)) {
        QFile file(real.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            icons.append(file.readAll());
    }
    return icons;
}

bool writeTree(const QString& root)
{
    static const char* const categories[] = {"utilities", "productivity", "games", "puzzle-games", "music",
                                             "developer-tools", "news", "lifestyle", ""};
    const QList<QByteArray> icons = iconFiles();
    for (int i = 0; i < kBundles; ++i) {
        sample_bundles::BundleSpec sample;
        sample.fileName = QStringLiteral("Application %1.app").arg(i, 3, 10, QLatin1Char('0'));
        sample.identifier = QStringLiteral("org.moxel.bench.%1").arg(i);
        const QString category = QString::fromLatin1(categories[i % std::size(categories)]);
        if (!category.isEmpty())
            sample.category = QStringLiteral("public.app-category.") + category;
        sample.binaryPlist = i % 5 == 0;
        sample.storeReceipt = i % 6 == 0;
        sample.icns = icons[i % icons.size()];
        const QString folder = i < kSystemBundles ? root + QStringLiteral("/System/Applications")
                                                  : root + QStringLiteral("/Applications");
        if (sample_bundles::WriteBundle(folder, sample).isEmpty())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir root;
    if (!root.isValid() || !writeTree(root.path())) {
        std::fprintf(stderr, "bench_catalogue: cannot write the sample tree\n");
        return 1;
    }
    qputenv("MOXEL_SYSTEM_ROOT", root.path().toLocal8Bit());

    Moxel app(argc, argv);
    QuietLog log;
    platform::ScopedService<platform::SystemLog> quiet(log);
    Window1 window;
    window.tailleIconePoints = kCellSide;

    // Wall time, and the processor time of this process (steadier on a busy machine).
    std::vector<double> wall, processor;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const std::clock_t started = std::clock();
        window.LoadApplicationsGrid(5, 7);
        processor.push_back(double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC);
        wall.push_back(timer.nsecsElapsed() / 1e6);
        std::printf("run %d: %zu applications in %.1f ms (processor %.1f ms)\n", run + 1, window.toutesLesApps.size(),
                    wall.back(), processor.back());
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("LoadApplicationsGrid, %d bundles, %lld-point icons: median %.1f ms (%.2f ms per bundle), "
                "processor %.1f ms (%.2f ms per bundle)\n",
                kBundles, static_cast<long long>(kCellSide), median(wall), median(wall) / kBundles, median(processor),
                median(processor) / kBundles);
    return 0;
}
