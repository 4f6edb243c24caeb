#include "launcher/window1.h"

#include "app/menu_items.h"

// The menu-item accessors: each looks its item up in the window's menu bar
// at every call and checks the item's kind.

namespace {

QAction* plainItem(const Window1* window, const char* name)
{
    return MenuItemOfWindow(window, QString::fromLatin1(name), MenuItemKind::Plain);
}

QAction* applicationMenuItem(const Window1* window, const char* name)
{
    return MenuItemOfWindow(window, QString::fromLatin1(name), MenuItemKind::ApplicationMenu);
}

} // namespace

QAction* Window1::HelpMenu()
{
    return plainItem(this, "HelpMenu");
}

QAction* Window1::WindowMenu()
{
    return plainItem(this, "WindowMenu");
}

QAction* Window1::FiltersMenu()
{
    return plainItem(this, "FiltersMenu");
}

QAction* Window1::CategorySubItem()
{
    return plainItem(this, "CategorySubItem");
}

QAction* Window1::CategoryMisc()
{
    return plainItem(this, "CategoryMisc");
}

QAction* Window1::CategoryNews()
{
    return plainItem(this, "CategoryNews");
}

QAction* Window1::CategoryEducation()
{
    return plainItem(this, "CategoryEducation");
}

QAction* Window1::CategoryDev()
{
    return plainItem(this, "CategoryDev");
}

QAction* Window1::CategoryBusiness()
{
    return plainItem(this, "CategoryBusiness");
}

QAction* Window1::CategoryUtilities()
{
    return plainItem(this, "CategoryUtilities");
}

QAction* Window1::CategorySocialNetwork()
{
    return plainItem(this, "CategorySocialNetwork");
}

QAction* Window1::CategoryCreativity()
{
    return plainItem(this, "CategoryCreativity");
}

QAction* Window1::CategoryProductivity()
{
    return plainItem(this, "CategoryProductivity");
}

QAction* Window1::CategoryGame()
{
    return plainItem(this, "CategoryGame");
}

QAction* Window1::UntitledSeparator()
{
    return plainItem(this, "UntitledSeparator");
}

QAction* Window1::mnuFilterMaskedApps()
{
    return plainItem(this, "mnuFilterMaskedApps");
}

QAction* Window1::FilterRecentsApps()
{
    return plainItem(this, "FilterRecentsApps");
}

QAction* Window1::FilterPopularApps()
{
    return plainItem(this, "FilterPopularApps");
}

QAction* Window1::FilterOthers()
{
    return plainItem(this, "FilterOthers");
}

QAction* Window1::FilterMASApps()
{
    return plainItem(this, "FilterMASApps");
}

QAction* Window1::FilterSysAppleApps()
{
    return plainItem(this, "FilterSysAppleApps");
}

QAction* Window1::FilterAllApps()
{
    return plainItem(this, "FilterAllApps");
}

QAction* Window1::EditMenu()
{
    return plainItem(this, "EditMenu");
}

QAction* Window1::EditSelectAll()
{
    return plainItem(this, "EditSelectAll");
}

QAction* Window1::EditSeparator2()
{
    return plainItem(this, "EditSeparator2");
}

QAction* Window1::EditClear()
{
    return plainItem(this, "EditClear");
}

QAction* Window1::EditPaste()
{
    return plainItem(this, "EditPaste");
}

QAction* Window1::EditCopy()
{
    return plainItem(this, "EditCopy");
}

QAction* Window1::EditCut()
{
    return plainItem(this, "EditCut");
}

QAction* Window1::EditSeparator1()
{
    return plainItem(this, "EditSeparator1");
}

QAction* Window1::EditUndo()
{
    return plainItem(this, "EditUndo");
}

QAction* Window1::FileMenu()
{
    return plainItem(this, "FileMenu");
}

QAction* Window1::FileQuit()
{
    return MenuItemOfWindow(this, QStringLiteral("FileQuit"), MenuItemKind::Quit);
}

QAction* Window1::UntitledSeparator1()
{
    return plainItem(this, "UntitledSeparator1");
}

QAction* Window1::mnuCheckUpdate()
{
    return applicationMenuItem(this, "mnuCheckUpdate");
}

QAction* Window1::UntitledSeparator2()
{
    return plainItem(this, "UntitledSeparator2");
}

QAction* Window1::mnuReglages()
{
    return applicationMenuItem(this, "mnuReglages");
}

QAction* Window1::UntitledSeparator0()
{
    return applicationMenuItem(this, "UntitledSeparator0");
}

QAction* Window1::mnuAbout()
{
    return applicationMenuItem(this, "mnuAbout");
}
