#include "catalogue_fixtures.h"

#include <QDir>
#include <gtest/gtest.h>

ScanFixture::ScanFixture()
{
    QDir().mkpath(system());
    QDir().mkpath(applications());
    folders_ = std::make_unique<FakeApplicationFolders>(system(), applications());
    window = std::make_unique<Window1>();
    TestAccess::tailleIconePoints(*window) = 48;
}

QString ScanFixture::addBundle(const QString& folder, const QString& fileName, const QString& category,
                               const QString& identifier)
{
    sample_bundles::BundleSpec sample;
    sample.fileName = fileName;
    sample.category = category;
    sample.identifier = identifier;
    const QString path = sample_bundles::WriteBundle(folder, sample);
    EXPECT_FALSE(path.isEmpty()) << qPrintable(fileName);
    return path;
}

QString ScanFixture::addBundleWithInfo(const QString& folder, const QString& fileName, const QByteArray& info)
{
    const QString path = QDir(folder).filePath(fileName);
    EXPECT_TRUE(sample_bundles::WriteFile(path + QStringLiteral("/Contents/Info.plist"), info));
    return path;
}

QStringList ScanFixture::names() const
{
    QStringList names;
    for (const AppInfoRef& app : window->toutesLesApps)
        names.append(app->nom);
    return names;
}

AppInfoRef ScanFixture::app(const QString& name) const
{
    for (const AppInfoRef& app : window->toutesLesApps)
        if (app->nom == name)
            return app;
    ADD_FAILURE() << "no application named " << qPrintable(name);
    return std::make_shared<AppInfo>();
}
