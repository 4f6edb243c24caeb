#pragma once

// What the icon benchmarks share: an offscreen application, the bytes of the
// real icon files of tests/data/icns, and the median of timed runs.
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// A GUI application on the offscreen platform, whatever the environment says.
class OffscreenApplication : public QGuiApplication {
public:
    OffscreenApplication(int& argc, char** argv) : QGuiApplication(offscreen(argc), argv) {}

private:
    static int& offscreen(int& argc)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

// The bytes of a real icon file, by its name in tests/data/icns; the
// benchmark ends when it is missing rather than time nothing.
inline QByteArray RealIcns(const QString& name)
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/icns/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "missing %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
    return file.readAll();
}

inline double MedianMs(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
