// Times the launcher from the start of its process to the first page painted,
// with 500 application bundles in its folders.
//
//   bench_startup [runs]
//
// The tree comes from build/tools/make_sample_apps when it has been built (its
// bundles copied under new names up to 500); without it, from plain bundles
// written here. Each run starts this program again as a child that does what
// the Moxel program does (application object, launcher window, event loop),
// offscreen, and reports once the canvas has painted a page of applications.
#include "app/moxel.h"
#include "launcher/window1.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kBundles = 500;
const char kChildFlag[] = "--child";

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
                    std::printf("painted\n");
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

bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    if (!QDir().mkpath(to))
        return false;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + source.mid(from.size());
        const QFileInfo info = it.fileInfo();
        const bool copied = info.isDir() ? QDir().mkpath(target) : QFile::copy(source, target);
        if (!copied)
            return false;
    }
    return true;
}

QStringList bundlesIn(const QString& folder)
{
    QStringList bundles;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) == 0)
            bundles.append(entry.absoluteFilePath());
    return bundles;
}

void writePlainBundle(const QString& path, int number)
{
    QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
    QFile plist(path + QStringLiteral("/Contents/Info.plist"));
    if (!plist.open(QIODevice::WriteOnly))
        return;
    plist.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>CFBundleIdentifier</key><string>org.example.bench%1</string>"
                               "<key>LSApplicationCategoryType</key>"
                               "<string>public.app-category.utilities</string></dict></plist>\n")
                    .arg(number)
                    .toUtf8());
}

// Fills root with a tree of kBundles bundles; says where they came from.
QString makeTree(const QString& root)
{
    const QString applications = root + QStringLiteral("/Applications");
    QDir().mkpath(root + QStringLiteral("/System/Applications"));
    QDir().mkpath(applications);
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/make_sample_apps");

    QStringList samples;
    if (QFileInfo(tool).isExecutable()) {
        QProcess make;
        make.start(tool, {root});
        make.waitForFinished(120000);
        samples = bundlesIn(applications) + bundlesIn(root + QStringLiteral("/System/Applications"));
    }
    const int present = static_cast<int>(samples.size());
    for (int n = present; n < kBundles; ++n) {
        const QString target = applications + QStringLiteral("/Bench %1.app").arg(n, 3, 10, QLatin1Char('0'));
        if (samples.isEmpty())
            writePlainBundle(target, n);
        else
            copyFolder(samples[n % present], target);
    }
    return samples.isEmpty() ? QStringLiteral("plain bundles without icons (make_sample_apps not built)")
                             : QStringLiteral("copies of the %1 sample bundles of make_sample_apps").arg(present);
}

// One run: milliseconds from the child's start to its report, or -1.
qint64 timeOneRun(const QString& root, const QString& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MOXEL_SYSTEM_ROOT"), root);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
    while (child.waitForReadyRead(60000)) {
        if (child.readAll().contains("painted\n"))
            break;
    }
    const qint64 elapsed = clock.elapsed();
    const bool painted = child.waitForFinished(10000) && child.exitCode() == 0;
    if (child.state() != QProcess::NotRunning)
        child.kill();
    return painted ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0)
        return runChild(argc, argv);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir tree;
    QTemporaryDir home;
    QDir().mkpath(home.path() + QStringLiteral("/.config"));
    const QString origin = makeTree(tree.path());
    std::printf("tree: %d bundles, %s\n", kBundles, qPrintable(origin));

    QList<qint64> times;
    for (int run = 1; run <= runs; ++run) {
        const qint64 ms = timeOneRun(tree.path(), home.path());
        if (ms < 0) {
            std::printf("run %d: no page painted (the program stopped before showing a page)\n", run);
            return 1;
        }
        std::printf("run %d: first page painted %lld ms after the process started\n", run, ms);
        times.append(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("median: %lld ms\n", times[times.size() / 2]);
    return 0;
}
