#include "launcher/app_info.h"
#include "launcher/window1.h"

#include <gtest/gtest.h>

namespace {

AppInfoRef named(const QString& name)
{
    auto app = std::make_shared<AppInfo>();
    app->nom = name;
    return app;
}

TEST(AppRecord, NewRecordIsEmpty)
{
    const AppInfo app;
    EXPECT_FALSE(app.icone);
    EXPECT_TRUE(app.nom.isEmpty());
    EXPECT_TRUE(app.chemin.isEmpty());
    EXPECT_TRUE(app.categorieString.isEmpty());
    EXPECT_TRUE(app.bundleIdentifier.isEmpty());
    EXPECT_EQ(app.x + app.y + app.largeur + app.hauteur + app.typeApp + app.categorieApp + app.launchCount, 0);
    EXPECT_FALSE(app.estSysteme);
}

TEST(AppRecord, NameOrderIgnoresCaseOnly)
{
    Window1 window;
    EXPECT_EQ(window.ComparerAppsParNom(named("Safari"), named("safari")), 0);
    EXPECT_LT(window.ComparerAppsParNom(named("apple"), named("Banana")), 0);
    EXPECT_GT(window.ComparerAppsParNom(named("Zoom"), named("alpha")), 0);
    EXPECT_NE(window.ComparerAppsParNom(named("Écran"), named("Ecran")), 0);
}

} // namespace
