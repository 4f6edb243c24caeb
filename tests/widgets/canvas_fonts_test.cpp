#include "widgets/canvas_fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(CanvasFonts, NamedFamilyFallsBackToTheSystemFont)
{
    QImage device(10, 10, QImage::Format_ARGB32);
    const QFont title = CanvasFont(QStringLiteral("SF Pro Text"), 14, device);
    const QString expected = QFontDatabase::hasFamily(QStringLiteral("SF Pro Text"))
                                 ? QStringLiteral("SF Pro Text")
                                 : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    EXPECT_EQ(title.family(), expected);
    EXPECT_EQ(CanvasFont(QStringLiteral("System"), 10, device).family(),
              QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    EXPECT_NEAR(QFontInfo(title).pixelSize(), 14, 1) << "canvas points are pixels";
}

} // namespace
