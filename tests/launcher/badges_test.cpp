#include "launcher_fixture.h"

#include "widgets/canvas.h"

namespace {

using BadgeTest = LauncherTest;

TEST_F(BadgeTest, BothPicturesAreMadeFromTheBuiltInDrawing)
{
    open(1440, 900);
    window->ChargerBadgeSuppression();
    ASSERT_TRUE(window->badgeSuppressionBlanc);
    ASSERT_TRUE(window->badgeSuppressionPicture);
    EXPECT_NE(window->badgeSuppressionBlanc, window->badgeSuppressionPicture) << "two pictures";
    const QImage& badge = *window->badgeSuppressionBlanc;
    EXPECT_EQ(badge.width(), badge.height());
    const int unit = badge.width() / 24; // the drawing is 24 x 24
    EXPECT_EQ(QColor(badge.pixel(12 * unit, 5 * unit)), QColor(Qt::white)) << "the disc";
    EXPECT_LT(qRed(badge.pixel(12 * unit, 12 * unit)), 0x70) << "the cross at the centre";
    EXPECT_EQ(qAlpha(badge.pixel(unit / 2, unit / 2)), 0) << "transparent outside the disc";
    EXPECT_FALSE(window->CanvasBadge()->isVisible());
}

TEST_F(BadgeTest, PicturesThatCannotBeMadeLeaveBothEmptyWithOneLine)
{
    open(1440, 900);
    window->ChargerBadgeSuppression();
    window->ChargerBadgeSuppression(QByteArray("<svg"));
    EXPECT_FALSE(window->badgeSuppressionBlanc);
    EXPECT_FALSE(window->badgeSuppressionPicture);
    EXPECT_EQ(log.count(QStringLiteral("Erreur lors du chargement du badge: ")), 1);
}

TEST_F(BadgeTest, ClearBadgeShowsAndHides)
{
    open(1440, 900);
    window->AfficherBadgeSuppression();
    EXPECT_TRUE(window->badgeVisible);
    EXPECT_TRUE(window->CanvasBadge()->isVisible());
    window->CacherBadgeSuppression();
    EXPECT_FALSE(window->badgeVisible);
    EXPECT_FALSE(window->CanvasBadge()->isVisible());
}

TEST_F(BadgeTest, HoverGrowsTheBadgeAroundItsCentre)
{
    open(1440, 900);
    Canvas* badge = window->CanvasBadge();
    badge->setGeometry(700, 53, 18, 18);
    window->AnimerBadgeHover(true);
    EXPECT_EQ(badge->geometry(), QRect(699, 52, 20, 20));
    window->AnimerBadgeHover(false);
    EXPECT_EQ(badge->geometry(), QRect(700, 53, 18, 18));

    window->AnimerBadgeHover(true);
    window->AnimerBadgeHover(true);
    EXPECT_EQ(badge->geometry(), QRect(698, 51, 20, 20)) << "two enters move two points";
    window->AnimerBadgeHover(false);
    window->AnimerBadgeHover(false);
    EXPECT_EQ(badge->geometry(), QRect(700, 53, 18, 18));
}

} // namespace
