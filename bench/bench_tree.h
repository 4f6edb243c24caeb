#pragma once

// The tree of application bundles that the benchmarks time the launcher
// over: every bundle takes in turn one of the icon files of real
// applications in tests/data/icns. Drawn shapes would flatter the decoders:
// they compress to a fraction of a real icon and never take the old formats'
// or JPEG 2000's paths.

#include "sample_bundles/sample_bundles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

// The real icon files, sorted by name; empty when the test data is missing.
inline QStringList BenchIconFiles()
{
    const QDir real(QStringLiteral(MOXEL_TEST_DATA "/icns"));
    QStringList paths;
    for (const QString& name : real.entryList({QStringLiteral("*.icns")}, QDir::Files, QDir::Name))
        paths.append(real.filePath(name));
    return paths;
}

// A bundle's icon file, hard linked to `icon` (copied when the tree is on
// another file system): 20,000 bundles would otherwise write gigabytes, and
// a link reads exactly as a copy does.
inline bool PlaceBenchIcon(const QString& bundle, const QString& icon)
{
    const QString target = bundle + QStringLiteral("/Contents/Resources/AppIcon.icns");
    QFile::remove(target);
    if (::link(QFile::encodeName(icon).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    return QFile::copy(icon, target);
}

// Writes `bundles` bundles under root: one in five in the system folder,
// one in five with a binary Info.plist, one in six from the store, every
// category, the real icons in turn; false when a file could not be written
// or there is no real icon to give them.
inline bool WriteBenchTree(const QString& root, int bundles)
{
    static const char* const categories[] = {"utilities", "productivity", "games", "puzzle-games", "music",
                                             "developer-tools", "news", "lifestyle", ""};
    const QStringList icons = BenchIconFiles();
    if (icons.isEmpty())
        return false;
    for (int i = 0; i < bundles; ++i) {
        sample_bundles::BundleSpec sample;
        sample.fileName = QStringLiteral("Application %1.app").arg(i, 5, 10, QLatin1Char('0'));
        sample.identifier = QStringLiteral("org.moxel.bench.%1").arg(i);
        const QString category = QString::fromLatin1(categories[i % std::size(categories)]);
        if (!category.isEmpty())
            sample.category = QStringLiteral("public.app-category.") + category;
        sample.binaryPlist = i % 5 == 0;
        sample.storeReceipt = i % 6 == 0;
        sample.icns = QByteArray("icns"); // replaced by the link below
        const QString folder = i < bundles / 5 ? root + QStringLiteral("/System/Applications")
                                               : root + QStringLiteral("/Applications");
        const QString bundle = sample_bundles::WriteBundle(folder, sample);
        if (bundle.isEmpty() || !PlaceBenchIcon(bundle, icons[i % icons.size()]))
            return false;
    }
    return true;
}
