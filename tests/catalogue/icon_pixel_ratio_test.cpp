/*
 * Checks that, on a screen of two device pixels per point, catalogue icons are kept at twice their
 * point size and painted with a single downscale. DoubleDensityScreen stands in for the Screens
 * service while it lives and reports one 1440 by 900 screen at ratio 2. Each test builds a
 * ScanFixture, writes a Sloth bundle from real test data, then loads icons by scanning or
 * regridding. It then compares the canvas's painted cell with the best icns entry scaled once to
 * the pixel size. The screen is declared before the scan or regrid so that its service is in place
 * while icons load.
 */
#include "catalogue_fixtures.h"

#include "catalogue/icon_rendering.h"
#include "platform/desktop/screen.h"
#include "platform/linux/icons/icns_file.h"
#include "widgets/canvas.h"

#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using platform::linux_impl::BestIcnsEntry;
using platform::linux_impl::DecodeIcnsEntry;
using platform::linux_impl::ReadIcnsEntries;

// A main screen with two device pixels per point.
class DoubleDensityScreen : public platform::Screens {
public:
    DoubleDensityScreen() : scope_(*this) {}
    QRectF mainScreenFrame() override { return QRectF(0, 0, 1440, 900); }
    QList<QRect> screens() override { return {QRect(0, 0, 1440, 900)}; }
    double mainScreenPixelRatio() override { return 2.0; }

private:
    // Registers this object as the Screens service for its lifetime, so the fixture reads ratio 2
    // until the test body ends.
    platform::ScopedService<platform::Screens> scope_;
};

QByteArray realIcns(const char* name)
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/icns/") + name);
    // EXPECT rather than ASSERT, so a missing file still returns, with an empty array, and the
    // test carries on to fail at its later checks.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The file's picture that suits `pixels`, scaled straight to that size.
QImage bestPictureAt(const QByteArray& icns, int pixels)
{
    const auto entries = ReadIcnsEntries(icns);
    // Dereferences BestIcnsEntry's result unchecked, so the file must hold an entry it accepts for
    // this size.
    const QImage best = DecodeIcnsEntry(icns, *BestIcnsEntry(entries, pixels));
    // Converts to the surface's premultiplied format before one smooth scale to a square, so the
    // reference goes through the same single downscale the canvas should use.
    return best.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Sloth's bundle, with its real Info.plist and the icon `sloth`.
QString addSloth(ScanFixture& f, const QByteArray& sloth)
{
    QFile info(QStringLiteral(MOXEL_TEST_DATA "/plists/Sloth-Info.plist"));
    EXPECT_TRUE(info.open(QIODevice::ReadOnly));
    const QString bundle = f.addBundleWithInfo(f.applications(), "Sloth.app", info.readAll());
    EXPECT_TRUE(sample_bundles::WriteFile(bundle + "/Contents/Resources/sloth.icns", sloth));
    return bundle;
}

// The first item's 95-point cell as the canvas paints it on a surface of two
// pixels per point, over a clear ground, without a title whose letters would
// rise into the cell.
QImage firstIconDrawn(ScanFixture& f)
{
    f.window->mAlphaFond = 255;
    TestAccess::apps(*f.window).front()->nom.clear();
    // 2880 by 1800 is the 1440 by 900 window at two pixels per point; with the ratio set, the
    // canvas paints in points.
    QImage surface(2880, 1800, QImage::Format_ARGB32_Premultiplied);
    surface.setDevicePixelRatio(2.0);
    surface.fill(Qt::transparent);
    QPainter painter(&surface);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    f.window->Canvas1_Paint(painter);
    painter.end();
    const AppInfo& shown = *TestAccess::apps(*f.window).front();
    // The cell's origin is in points, truncated and then doubled to pixels, and 190 is the
    // 95-point cell at ratio 2; for example, x = 12.7 gives int 12, which gives pixel 24.
    return surface.copy(int(shown.x) * 2, int(shown.y) * 2, 190, 190);
}

// The largest difference between the channels of two pictures.
int largestDifference(const QImage& a, const QImage& b)
{
    // Assumes b is at least as large as a, since only a's size bounds the loops.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}

TEST(IconPixelRatio, OnADoubleDensityScreenIconsAreKeptAndPaintedAtTwiceTheirPoints)
{
    ScanFixture f;
    // 95-point cells at ratio 2 call for 190-pixel icons.
    TestAccess::tailleIconePoints(*f.window) = 95;
    f.window->resize(1440, 900);
    f.window->Canvas1()->setGeometry(0, 0, 1440, 900);
    const QByteArray sloth = realIcns("Sloth-sloth.icns");
    const QString bundle = addSloth(f, sloth);
    DoubleDensityScreen screen;
    f.scan();

    const Picture icon = f.app("Sloth")->icone;
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(190, 190));
    // The ratio lets painting treat the 190 pixels as 95 points without rescaling.
    EXPECT_EQ(icon->devicePixelRatio(), 2.0);

    const QImage drawn = firstIconDrawn(f);
    // A tolerance of 2 covers rounding between painting the stored picture and scaling the decoded
    // entry directly; a second scaling step would exceed it.
    EXPECT_LE(largestDifference(drawn, bestPictureAt(sloth, 190)), 2) << "the best picture, downscaled once";

    // The hidden view's icons too.
    TestAccess::AfficherAppsDepuisChemins(*f.window, {bundle});
    // AfficherAppsDepuisChemins fills toutesLesApps from the bundle path, and its icons must
    // follow the same pixel ratio rule as the scan.
    ASSERT_EQ(f.window->toutesLesApps.size(), 1u);
    EXPECT_EQ(f.window->toutesLesApps[0]->icone->size(), QSize(190, 190));
    EXPECT_EQ(f.window->toutesLesApps[0]->icone->deviceIndependentSize(), QSizeF(95, 95));
}

TEST(IconPixelRatio, AGridOfLargerCellsRendersTheIconsAgainForThem)
{
    ScanFixture f;
    f.window->resize(1440, 900);
    f.window->Canvas1()->setGeometry(0, 0, 1440, 900);
    const QByteArray sloth = realIcns("Sloth-sloth.icns");
    const QString bundle = addSloth(f, sloth);
    DoubleDensityScreen screen;
    // Started on a 7 x 9 grid, then back to 5 x 7 from the settings.
    f.window->mNombreLignes = 7;
    f.window->mNombreColonnes = 9;
    f.window->ReafficherGrille();
    ASSERT_LT(TestAccess::tailleIconePoints(*f.window), 95);
    f.window->LoadApplicationsGrid(7, 9);
    f.window->mNombreLignes = 5;
    f.window->mNombreColonnes = 7;
    f.window->ReafficherGrille();
    ASSERT_EQ(TestAccess::tailleIconePoints(*f.window), 95);

    // Matching the 190-pixel best picture shows the icons were loaded again for the larger cells
    // rather than enlarged from the smaller ones.
    const QImage drawn = firstIconDrawn(f);
    EXPECT_LE(largestDifference(drawn, bestPictureAt(sloth, 190)), 2) << "the best picture for the new cells";

    // Smaller cells again keep the icons they have.
    const Picture large = f.app("Sloth")->icone;
    f.window->mNombreLignes = 7;
    f.window->mNombreColonnes = 9;
    f.window->ReafficherGrille();
    // The same Picture comes back after shrinking the grid, so smaller cells do not cause a new
    // load.
    EXPECT_EQ(f.app("Sloth")->icone, large);
}

TEST(IconPixelRatio, AnIconWhoseLargePicturesAreJpeg2000UsesThem)
{
    ScanFixture f;
    const QByteArray wezterm = realIcns("wezterm-terminal.icns"); // 128 run-length coded; 256, 512, 1024 JPEG 2000
    const QString bundle = sample_bundles::WriteBundle(f.applications(), {"WezTerm.app", "org.wezfurlong.wezterm", "",
                                                                          false, false, wezterm});
    const auto entries = ReadIcnsEntries(wezterm);
    const struct {
        int points;
        double pixelRatio;
        QByteArray type; // the picture it comes from
    } rows[] = {{256, 1.0, "ic08"}, {95, 2.0, "ic08"}, {300, 1.0, "ic09"}};
    for (const auto& row : rows) {
        const int pixels = int(row.points * row.pixelRatio);
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.type == row.type; });
        ASSERT_NE(entry, entries.end()) << row.type.constData() << " can be decoded";
        const QImage expected = DecodeIcnsEntry(wezterm, *entry)
                                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                    .scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const Picture icon = ModuleIcones::ChargerIconeOriginale(bundle, row.points, row.pixelRatio);
        ASSERT_TRUE(icon);
        // Exact equality requires loading to decode the same entry and scale it once in the same
        // way.
        EXPECT_EQ(*icon, expected) << pixels << " pixels from " << row.type.constData();
    }
    // The empty log shows the JPEG 2000 entries decode without errors.
    EXPECT_TRUE(f.log.lines.isEmpty());
}

} // namespace
