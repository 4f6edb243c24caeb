#pragma once

#include "platform/core/service.h"
#include "platform/property_lists/command_runner.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Real Info.plist files weigh a few kilobytes, the largest known some 60 KB
// of about 2,100 elements. One past these bounds is taken as unreadable: a
// folder of thousands of lists just inside looser bounds would take minutes
// to parse at start-up.
constexpr qint64 kMaxInfoPlistBytes = 512 * 1024;
constexpr qint64 kMaxInfoPlistNodes = 20'000;

// What a bundle's Info.plist declares for the catalogue.
struct BundleDeclarations {
    QString identifier; // CFBundleIdentifier; empty when it declares none
    QString iconFile;   // CFBundleIconFile as written; empty when it names none
};

// Facts an application bundle declares about itself.
class BundleInfo {
public:
    virtual ~BundleInfo() = default;
    // The bundle's identifier (com.example.App); empty when it declares none.
    virtual QString bundleIdentifier(const QString& bundlePath) = 0;
    // What the bundle's Info.plist declares, from its bytes read once by
    // the caller; nothing when they are not a property list.
    virtual BundleDeclarations declarations(const QString& bundlePath, const QByteArray& infoPlist) = 0;
    // What "plutil -extract LSApplicationCategoryType xml1 -o - Contents/Info.plist"
    // answers for the bundle, its Info.plist holding these bytes.
    virtual CommandResult extractCategory(const QString& bundlePath, const QByteArray& infoPlist) = 0;
};

template <>
BundleInfo& defaultImplementation<BundleInfo>();

} // namespace platform
