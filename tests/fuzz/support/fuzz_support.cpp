#include "support/fuzz_support.h"

#include "app/moxel.h"
#include "platform/system/system_log.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace fuzz {

namespace {

class QuietLog final : public platform::SystemLog {
public:
    void write(const QString&) override {}
};

QTemporaryDir* home = nullptr;
Moxel* app = nullptr;

std::vector<std::function<void()>>& cleanups()
{
    static std::vector<std::function<void()>> list;
    return list;
}

void cleanUp()
{
    auto& list = cleanups();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        (*it)();
    list.clear();
    delete app;
    app = nullptr;
    delete home;
    home = nullptr;
}

} // namespace

void StartApplication()
{
    if (home)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/moxel-fuzz-XXXXXX"));
    if (!home->isValid()) {
        std::fprintf(stderr, "fuzz: no temporary folder\n");
        std::abort();
    }
    qputenv("HOME", home->path().toLocal8Bit());
    const QString config = home->path() + QStringLiteral("/.config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());

    static QuietLog log;
    static platform::ScopedService<platform::SystemLog> quiet(log);
    static int argc = 1;
    static char name[] = "moxel-fuzz";
    static char* argv[] = {name, nullptr};
    app = new Moxel(argc, argv);
    cleanups(); // made before the handler is registered, so destroyed after it runs
    std::atexit(cleanUp);
}

void AtExit(std::function<void()> cleanup)
{
    cleanups().push_back(std::move(cleanup));
}

QString Home()
{
    return home ? home->path() : QString();
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

void WriteInput(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Not a QSaveFile: its sync to disk on every input would set the pace.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

} // namespace fuzz
