#pragma once

#include "launcher/window1.h"
#include "platform/system/application_folders.h"
#include "sample_bundles/sample_bundles.h"
#include "support/doubles.h"

#include <QTemporaryDir>
#include <memory>

// Points the two application folders at folders of a temporary tree.
class FakeApplicationFolders : public platform::ApplicationFolders {
public:
    FakeApplicationFolders(QString system, QString applications)
        : system_(std::move(system)), applications_(std::move(applications)), scope_(*this) {}
    QString systemApplicationsFolder() override { return system_; }
    QString applicationsFolder() override { return applications_; }

private:
    QString system_;
    QString applications_;
    platform::ScopedService<platform::ApplicationFolders> scope_;
};

// A temporary tree with a system folder and an Applications folder, the
// application-folders service pointed at it, the log captured, and a launcher
// window whose cell side is set.
class ScanFixture {
public:
    ScanFixture();
    QString system() const { return root_.path() + QStringLiteral("/System/Applications/"); }
    QString applications() const { return root_.path() + QStringLiteral("/Applications"); }
    QString root() const { return root_.path(); }

    // Writes a bundle with an XML Info.plist; the category and identifier are optional.
    QString addBundle(const QString& folder, const QString& fileName, const QString& category = QString(),
                      const QString& identifier = QString());
    // Writes a bundle whose Contents/Info.plist holds exactly these bytes.
    QString addBundleWithInfo(const QString& folder, const QString& fileName, const QByteArray& info);

    // Runs the build on a 5 × 7 grid.
    void scan() { window->LoadApplicationsGrid(5, 7); }
    // Names of the active view, in order.
    QStringList names() const;
    // The record with this display name; fails the test when there is none.
    AppInfoRef app(const QString& name) const;

    QTemporaryDir root_;
    LogCapture log;
    std::unique_ptr<Window1> window;

private:
    std::unique_ptr<FakeApplicationFolders> folders_;
};
