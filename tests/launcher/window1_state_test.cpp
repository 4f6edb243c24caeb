#include "launcher/window1.h"
#include "support/test_access.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

TEST(LauncherWindow, StartsWithTheStateOfItsTables)
{
    auto window = std::make_unique<Window1>();
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1);
    EXPECT_EQ(window->mCategorieSelectionnee, -1);
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(TestAccess::nombrePages(*window), 0);
    EXPECT_TRUE(TestAccess::apps(*window).empty());
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_TRUE(window->toutesLesAppsOriginales.empty());
    EXPECT_TRUE(TestAccess::appsMasquees(*window).isEmpty());
    EXPECT_FALSE(TestAccess::appSurvolActuelle(*window));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(window->mNombreLignes, 5);
    EXPECT_EQ(window->mNombreColonnes, 7);
    EXPECT_EQ(window->mTaillePolice, 12);
    EXPECT_EQ(window->mAlphaFond, 180);
    EXPECT_EQ(window->mCouleurFond, Color{});
    EXPECT_EQ(window->mPeriodePopularApps, 30);
    EXPECT_DOUBLE_EQ(window->RATIO_OR_HAUT, 0.25);
    EXPECT_FALSE(window->mFermetureEnCours);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Moxel"));
}

TEST(LauncherWindow, HasItsFiveControls)
{
    auto window = std::make_unique<Window1>();
    ASSERT_NE(window->Canvas1(), nullptr);
    ASSERT_NE(window->TextField1(), nullptr);
    ASSERT_NE(window->findChild<Canvas*>(QStringLiteral("CanvasBadge")), nullptr);
    ASSERT_NE(window->Timer1(), nullptr);
    ASSERT_NE(window->findChild<QTimer*>(QStringLiteral("TimerOptionKey")), nullptr);
    EXPECT_EQ(window->TextField1()->parentWidget(), window->Canvas1());
    EXPECT_TRUE(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->isHidden());
    EXPECT_EQ(window->Canvas1()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(window->Timer1()->isSingleShot());
    EXPECT_EQ(window->Timer1()->interval(), 200);
    EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->isSingleShot());
    EXPECT_EQ(window->findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->interval(), 200);
}

} // namespace
