/*
 * Tests on the launcher's one menu bar. MainMenu::Instance(), App().MenuBar() and a new Window1
 * must all give the same bar, and its flattened tree must match kBar row by row. Roles for the
 * macOS application menu must be set by the code, and the File menu must show when the desktop has
 * no application menu. A build that fails on a picture must leave no half-built bar behind. Tests
 * that need a fresh bar set MainMenu::instance_ aside and restore it at the end, so the program's
 * bar outlives them.
 */
#include "app/main_menu.h"
#include "app/menu_items.h"
#include "app/moxel.h"
#include "app/named_picture.h"
#include "app/named_pictures.h"
#include "menu_test_support.h"
#include "platform/core/errors.h"

#include <QApplication>
#include <QKeySequence>
#include <gtest/gtest.h>

namespace {

// Short aliases so each kBar row fits on one line.
constexpr auto Plain = MenuItemKind::Plain;
constexpr auto AppMenu = MenuItemKind::ApplicationMenu;
constexpr auto Quit = MenuItemKind::Quit;

// One expected row of the bar. depth uses MenuTree's numbering, so a row at depth 3 belongs to the
// nearest row above it at depth 2 that opens a submenu (CategorySubItem).
struct ItemDefinition {
    const char* name;
    int depth;
    MenuItemKind kind;
    const char* text;
    const char* shortcut; // portable text, "" for none
    // True when the item's icon is not null.
    bool icon;
    // The expected isVisible() when an application menu exists; FileMenu, EditMenu and WindowMenu
    // are the hidden rows.
    bool visible;
};

// The whole bar, in bar order.
const ItemDefinition kBar[] = {
    {"FileMenu", 1, Plain, "&Fichier", "", false, false},
    {"mnuAbout", 2, AppMenu, "À propos de Moxel", "Ctrl+I", true, true},
    {"UntitledSeparator0", 2, AppMenu, "-", "", false, true},
    {"mnuReglages", 2, AppMenu, "Réglages...", "Ctrl+,", true, true},
    {"UntitledSeparator2", 2, Plain, "-", "", false, true},
    {"mnuCheckUpdate", 2, AppMenu, "Rechercher une mise à jour...", "", false, true},
    {"UntitledSeparator1", 2, Plain, "-", "", false, true},
    {"FileQuit", 2, Quit, "&Quitter", "Ctrl+Q", false, true},
    {"EditMenu", 1, Plain, "&Édition", "", false, false},
    {"EditUndo", 2, Plain, "Ann&uler", "Ctrl+Z", false, true},
    {"EditSeparator1", 2, Plain, "-", "", false, true},
    {"EditCut", 2, Plain, "Couper", "Ctrl+X", false, true},
    {"EditCopy", 2, Plain, "&Copier", "Ctrl+C", false, true},
    {"EditPaste", 2, Plain, "Coller", "Ctrl+V", false, true},
    {"EditClear", 2, Plain, "Supprimer", "", false, true},
    {"EditSeparator2", 2, Plain, "-", "", false, true},
    {"EditSelectAll", 2, Plain, "Tout sélectionner", "Ctrl+A", false, true},
    {"FiltersMenu", 1, Plain, "Affichage", "", false, true},
    {"FilterAllApps", 2, Plain, "Toutes les applications", "Ctrl+A", false, true},
    {"FilterSysAppleApps", 2, Plain, "Applications système Apple", "Ctrl+L", false, true},
    {"FilterMASApps", 2, Plain, "Applications du Mac App Store", "Ctrl+M", false, true},
    {"FilterOthers", 2, Plain, "Applications tierces", "Ctrl+T", false, true},
    {"FilterPopularApps", 2, Plain, "Applications populaires", "Ctrl+P", false, true},
    {"FilterRecentsApps", 2, Plain, "Applications récentes", "Ctrl+R", false, true},
    {"mnuFilterMaskedApps", 2, Plain, "Applications masquées", "", false, true},
    {"UntitledSeparator", 2, Plain, "-", "", false, true},
    {"CategorySubItem", 2, Plain, "Par catégories...", "", false, true},
    {"CategoryGame", 3, Plain, "Divertissement et jeux", "Ctrl+G", true, true},
    {"CategoryProductivity", 3, Plain, "Productivité", "Ctrl+D", true, true},
    {"CategoryCreativity", 3, Plain, "Créativité", "Ctrl+C", true, true},
    {"CategorySocialNetwork", 3, Plain, "Réseaux sociaux", "Ctrl+S", true, true},
    {"CategoryUtilities", 3, Plain, "Utilitaires", "Ctrl+U", true, true},
    {"CategoryBusiness", 3, Plain, "Business et finance", "Ctrl+B", true, true},
    {"CategoryDev", 3, Plain, "Développement", "Ctrl+V", true, true},
    {"CategoryEducation", 3, Plain, "Education", "Ctrl+K", true, true},
    {"CategoryNews", 3, Plain, "Informations et lecture", "Ctrl+N", true, true},
    {"CategoryMisc", 3, Plain, "Autres", "Ctrl+O", true, true},
    {"WindowMenu", 1, Plain, "Fenêtre", "", false, false},
    {"HelpMenu", 1, Plain, "&Aide", "", false, true},
};

TEST(MenuBar, IsOneInstanceSharedByTheApplicationAndTheLauncherWindow)
{
    // Two calls must return the same pointer, so Instance() builds once and then hands out the
    // stored bar.
    MainMenu* first = MainMenu::Instance();
    EXPECT_EQ(MainMenu::Instance(), first);
    EXPECT_EQ(App().MenuBar(), first);
    WindowWithMenuBar fixture;
    EXPECT_EQ(fixture.bar, MainMenu::Instance());
    EXPECT_EQ(fixture.bar, App().MenuBar());
    // The table has 39 rows; a second build, or items added twice to the shared bar, would push
    // the count above that.
    EXPECT_EQ(MenuTree(fixture.bar->actions()).size(), std::size(kBar)) << "nothing was built twice";
}

TEST(MenuBar, HoldsEveryNameOnceAtItsPlaceWithItsFrenchDefinition)
{
    // As a desktop with an application menu has it: the File menu hidden.
    WindowWithFreshMenuBar macOS(true);
    // The tree is flattened in bar order, so index i pairs with kBar[i]; the size is asserted
    // first so the loop never reads past the table.
    const std::vector<MenuNode> tree = MenuTree(macOS.fixture.bar->actions());
    ASSERT_EQ(tree.size(), std::size(kBar));
    for (size_t i = 0; i < tree.size(); ++i) {
        const ItemDefinition& expected = kBar[i];
        const QAction* item = tree[i].item;
        SCOPED_TRACE(expected.name);
        EXPECT_EQ(item->objectName(), QString::fromLatin1(expected.name));
        EXPECT_EQ(tree[i].depth, expected.depth);
        // A row counts as a separator exactly when its expected text is "-".
        EXPECT_EQ(item->isSeparator(), QString::fromUtf8(expected.text) == QStringLiteral("-"));
        // A separator shows no label of its own.
        EXPECT_EQ(item->isSeparator() ? QStringLiteral("-") : item->text(), QString::fromUtf8(expected.text));
        if (item->isSeparator())
            EXPECT_TRUE(item->text().isEmpty());
        // KindOf is compared per row, so a wrong role on any item shows here under its
        // SCOPED_TRACE name.
        EXPECT_EQ(KindOf(item), expected.kind);
        // Shortcuts are compared as portable text, e.g. "Ctrl+," for mnuReglages, and an empty
        // string for items with none.
        EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), QString::fromLatin1(expected.shortcut));
        EXPECT_EQ(!item->icon().isNull(), expected.icon);
        EXPECT_EQ(item->isVisible(), expected.visible);
        // No item starts checked; check marks appear only after the window's opening.
        EXPECT_FALSE(item->isChecked());
    }
}

TEST(MenuBar, TheApplicationMenuItemsTakeTheRolesMacOSPlacesInTheApplicationMenu)
{
    WindowWithMenuBar fixture;
    // These four items are the ones kBar marks as ApplicationMenu or Quit kind, and each has its
    // own role.
    EXPECT_EQ(FindMenuItem(fixture.bar, "mnuAbout")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(FindMenuItem(fixture.bar, "mnuReglages")->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(FindMenuItem(fixture.bar, "mnuCheckUpdate")->menuRole(), QAction::ApplicationSpecificRole);
    EXPECT_EQ(FindMenuItem(fixture.bar, "FileQuit")->menuRole(), QAction::QuitRole);
    // Qt's default would guess roles from the French texts.
    EXPECT_EQ(FindMenuItem(fixture.bar, "FilterPopularApps")->menuRole(), QAction::NoRole);
    // Even a menu's own item carries NoRole.
    EXPECT_EQ(FindMenuItem(fixture.bar, "FiltersMenu")->menuRole(), QAction::NoRole);
}

TEST(MenuBar, WithoutAnApplicationMenuTheFileMenuShowsItsItemsInTheBar)
{
    // The fresh bar below is built under a MenuSystemAnswer set to false, and this line also
    // checks that the default menu system of the test host reports no application menu.
    EXPECT_FALSE(platform::defaultImplementation<platform::MenuSystem>().hasApplicationMenu())
        << "Linux desktops have none";
    WindowWithFreshMenuBar linuxDesktop(false);
    MainMenu* bar = linuxDesktop.fixture.bar;
    QAction* fileMenu = FindMenuItem(bar, "FileMenu");
    EXPECT_TRUE(fileMenu->isVisible());
    for (const char* name : {"mnuAbout", "mnuReglages", "mnuCheckUpdate", "FileQuit"})
        EXPECT_TRUE(FindMenuItem(bar, name)->isVisible()) << name;
    EXPECT_EQ(fileMenu->text(), QStringLiteral("&Fichier"));
    // Edit and Window stay hidden even when the File menu shows.
    EXPECT_FALSE(FindMenuItem(bar, "EditMenu")->isVisible());
    EXPECT_FALSE(FindMenuItem(bar, "WindowMenu")->isVisible());

    // actionGeometry only gives a real rectangle once the bar is shown and has a width, hence the
    // resize and show first.
    linuxDesktop.fixture.window->resize(800, 500);
    bar->show();
    EXPECT_FALSE(bar->actionGeometry(fileMenu).isEmpty()) << "the bar has a place for it";
}

// Counts the MainMenu widgets still alive, whether or not anything points at them; a leaked
// half-built bar would raise the count.
int LiveMenuBars()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<MainMenu*>(widget) != nullptr;
    return count;
}

TEST(MenuBar, AFailedBuildKeepsNothingAndTheNextRequestBuildsAfresh)
{
    WindowWithMenuBar fixture; // keeps the program's bar out of the way
    // Saves the program's bar and clears instance_ so Instance() has to build; the saved bar is
    // put back at the end.
    MainMenu* const programBar = MainMenu::instance_;
    MainMenu::instance_ = nullptr;
    const int barsBefore = LiveMenuBars();

    // A View-menu icon fails to load: the File and Edit menus are built by then.
    named_picture_caches::gamecontroller.cached_ = nullptr;
    {
        // The cache was cleared just above, so this loader is asked for "gamecontroller"
        // (CategoryGame's icon); every other name loads from resources.
        ScopedPictureLoader failing([](const QString& name) -> Picture {
            if (name == QStringLiteral("gamecontroller"))
                throw IOError(QStringLiteral("unreadable picture"));
            return LoadPictureResource(name);
        });
        // Instance() lets the IOError through, leaves instance_ null and deletes the partial bar,
        // so the widget count is back to where it started.
        EXPECT_THROW(MainMenu::Instance(), IOError);
        EXPECT_EQ(MainMenu::instance_, nullptr);
        EXPECT_EQ(LiveMenuBars(), barsBefore) << "the half-built bar was dropped";
    }

    // With the failing loader gone, the same call builds a complete 39-row bar, and this time
    // CategoryGame has its icon.
    MainMenu* rebuilt = MainMenu::Instance();
    EXPECT_EQ(MenuTree(rebuilt->actions()).size(), std::size(kBar));
    EXPECT_FALSE(FindMenuItem(rebuilt, "CategoryGame")->icon().isNull());
    // The rebuilt bar is not the program's, so it is deleted before the saved pointer goes back.
    delete rebuilt;
    MainMenu::instance_ = programBar;
}

TEST(MenuBar, APictureThatLoadsAsNothingLeavesItsItemWithoutAnIcon)
{
    WindowWithMenuBar fixture;
    MainMenu* const programBar = MainMenu::instance_;
    MainMenu::instance_ = nullptr;
    // Clearing the book cache makes the loader below run for CategoryNews's icon.
    named_picture_caches::book.cached_ = nullptr;
    {
        ScopedPictureLoader missingBook([](const QString& name) -> Picture {
            return name == QStringLiteral("book") ? nullptr : LoadPictureResource(name);
        });
        MainMenu* bar = MainMenu::Instance();
        // A null picture gives an item with no icon, and the build still finishes with
        // CategoryMisc's icon loaded.
        EXPECT_TRUE(FindMenuItem(bar, "CategoryNews")->icon().isNull());
        EXPECT_FALSE(FindMenuItem(bar, "CategoryMisc")->icon().isNull()) << "the building went on";
        delete bar;
    }
    MainMenu::instance_ = programBar;
    // The loader is gone by now, so book() loads a real picture, which shows the null result was
    // not kept in the cache.
    EXPECT_TRUE(book()) << "the absence was not remembered";
}

} // namespace
