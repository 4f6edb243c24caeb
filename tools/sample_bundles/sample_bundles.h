#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

// Writes application bundles laid out as on macOS, for the sample tree, the
// benchmark and the tests.
namespace sample_bundles {

enum class Shape { Circle, Square, Triangle, Diamond, Ring, Bars, Star, Cross };

// A sample icon: a coloured rounded tile holding a white shape, on a
// transparent ground.
QImage DrawIcon(const QColor& colour, Shape shape, int pixels);

// An .icns file holding the icon as PNG pictures of 128, 256 and 512 pixels
// (chunks ic07, ic08 and ic09).
QByteArray MakeIcns(const QColor& colour, Shape shape);

// An .icns container of the given chunks, each a four-character type and its data.
QByteArray IcnsContainer(const QList<QPair<QByteArray, QByteArray>>& chunks);

struct BundleSpec {
    QString fileName;        // "Calculatrice.app"
    QString identifier;      // CFBundleIdentifier; empty: none
    QString category;        // LSApplicationCategoryType; empty: none
    bool binaryPlist = false;
    bool storeReceipt = false; // a Contents/_MASReceipt folder
    QByteArray icns;           // Contents/Resources/AppIcon.icns; empty: no icon
};

// The bundle's Info.plist, XML or binary.
QByteArray InfoPlist(const BundleSpec& bundle);

// The Contents/MacOS executable: a shell script that appends the
// application's name to the file named by MOXEL_LAUNCH_LOG, else to
// /tmp/moxel-launches.txt.
QByteArray LaunchScript(const QString& name);

// Writes the bundle into the folder (made when missing) and returns its path;
// empty when a file could not be written.
QString WriteBundle(const QString& folder, const BundleSpec& bundle);

// Writes a file, making its folder; false on failure.
bool WriteFile(const QString& path, const QByteArray& bytes, bool executable = false);

} // namespace sample_bundles
