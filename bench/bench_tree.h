#pragma once

// The tree of application bundles that the benchmarks time the launcher
// over: icons of our own making (PNG pictures of 128, 256 and 512 pixels)
// and, when the shared data folder is there, the icon files of real
// applications, each bundle taking one in turn.

#include "sample_bundles/sample_bundles.h"

#include <QColor>
#include <QDir>
#include <QFile>

// The icon files the bundles take in turn.
inline QList<QByteArray> BenchIconFiles()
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

// Writes `bundles` bundles under root: one in five in the system folder,
// one in five with a binary Info.plist, one in six from the store, every
// category; false when a file could not be written.
inline bool WriteBenchTree(const QString& root, int bundles)
{
    static const char* const categories[] = {"utilities", "productivity", "games", "puzzle-games", "music",
                                             "developer-tools", "news", "lifestyle", ""};
    const QList<QByteArray> icons = BenchIconFiles();
    for (int i = 0; i < bundles; ++i) {
        sample_bundles::BundleSpec sample;
        sample.fileName = QStringLiteral("Application %1.app").arg(i, 4, 10, QLatin1Char('0'));
        sample.identifier = QStringLiteral("org.moxel.bench.%1").arg(i);
        const QString category = QString::fromLatin1(categories[i % std::size(categories)]);
        if (!category.isEmpty())
            sample.category = QStringLiteral("public.app-category.") + category;
        sample.binaryPlist = i % 5 == 0;
        sample.storeReceipt = i % 6 == 0;
        sample.icns = icons[i % icons.size()];
        const QString folder = i < bundles / 5 ? root + QStringLiteral("/System/Applications")
                                               : root + QStringLiteral("/Applications");
        if (sample_bundles::WriteBundle(folder, sample).isEmpty())
            return false;
    }
    return true;
}
