#include "launcher_fixture.h"

#include "widgets/canvas.h"

namespace {

using BadgeTest = LauncherTest;

TEST_F(BadgeTest, BothPicturesAreMadeFromTheBuiltInDrawing)
{
    open(1440, 900);
    TestAccess::ChargerBadgeSuppression(*window);
    ASSERT_TRUE(TestAccess::badgeSuppressionBlanc(*window));
    ASSERT_TRUE(TestAccess::badgeSuppressionPicture(*window));
    EXPECT_NE(TestAccess::badgeSuppressionBlanc(*window), TestAccess::badgeSuppressionPicture(*window)) << "two pictures";
    const QImage& badge = *TestAccess::badgeSuppressionBlanc(*window);
    EXPECT_EQ(badge.width(), badge.height());
    const int unit = badge.width() / 24; // the drawing is 24 x 24
    EXPECT_EQ(QColor(badge.pixel(12 * unit, 5 * unit)), QColor(Qt::white)) << "the disc";
    EXPECT_LT(qRed(badge.pixel(12 * unit, 12 * unit)), 0x70) << "the cross at the centre";
    EXPECT_EQ(qAlpha(badge.pixel(unit / 2, unit / 2)), 0) << "transparent outside the disc";
    EXPECT_FALSE(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->isVisible());
}

TEST_F(BadgeTest, PicturesThatCannotBeMadeLeaveBothEmptyWithOneLine)
{
    open(1440, 900);
    TestAccess::ChargerBadgeSuppression(*window);
    TestAccess::ChargerBadgeSuppression(*window, QByteArray("<svg"));
    EXPECT_FALSE(TestAccess::badgeSuppressionBlanc(*window));
    EXPECT_FALSE(TestAccess::badgeSuppressionPicture(*window));
    EXPECT_EQ(log.count(QStringLiteral("Erreur lors du chargement du badge: ")), 1);
}

TEST_F(BadgeTest, ClearBadgeShowsAndHides)
{
    open(1440, 900);
    TestAccess::AfficherBadgeSuppression(*window);
    EXPECT_TRUE(TestAccess::badgeVisible(*window));
    EXPECT_TRUE(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->isVisible());
    TestAccess::CacherBadgeSuppression(*window);
    EXPECT_FALSE(TestAccess::badgeVisible(*window));
    EXPECT_FALSE(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->isVisible());
}

TEST_F(BadgeTest, HoverGrowsTheBadgeAroundItsCentre)
{
    open(1440, 900);
    Canvas* badge = window->findChild<Canvas*>(QStringLiteral("CanvasBadge"));
    badge->setGeometry(700, 53, 18, 18);
    TestAccess::AnimerBadgeHover(*window, true);
    EXPECT_EQ(badge->geometry(), QRect(699, 52, 20, 20));
    TestAccess::AnimerBadgeHover(*window, false);
    EXPECT_EQ(badge->geometry(), QRect(700, 53, 18, 18));

    TestAccess::AnimerBadgeHover(*window, true);
    TestAccess::AnimerBadgeHover(*window, true);
    EXPECT_EQ(badge->geometry(), QRect(698, 51, 20, 20)) << "two enters move two points";
    TestAccess::AnimerBadgeHover(*window, false);
    TestAccess::AnimerBadgeHover(*window, false);
    EXPECT_EQ(badge->geometry(), QRect(700, 53, 18, 18));
}

} // namespace
