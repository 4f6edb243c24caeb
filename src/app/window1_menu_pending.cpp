#include "launcher/window1.h"

// Operations whose work is not built yet: each logs that it was asked for
// and does nothing. The work that builds one moves it out of this file.

void Window1::SetEnglishMenuTexts()
{
    notAvailableYet("SetEnglishMenuTexts");
}

void Window1::AddMenuHandlers()
{
    notAvailableYet("AddMenuHandlers");
}

QAction* Window1::HelpMenu()
{
    notAvailableYet("HelpMenu");
    return nullptr;
}

QAction* Window1::WindowMenu()
{
    notAvailableYet("WindowMenu");
    return nullptr;
}

QAction* Window1::FiltersMenu()
{
    notAvailableYet("FiltersMenu");
    return nullptr;
}

QAction* Window1::CategorySubItem()
{
    notAvailableYet("CategorySubItem");
    return nullptr;
}

QAction* Window1::CategoryMisc()
{
    notAvailableYet("CategoryMisc");
    return nullptr;
}

QAction* Window1::CategoryNews()
{
    notAvailableYet("CategoryNews");
    return nullptr;
}

QAction* Window1::CategoryEducation()
{
    notAvailableYet("CategoryEducation");
    return nullptr;
}

QAction* Window1::CategoryDev()
{
    notAvailableYet("CategoryDev");
    return nullptr;
}

QAction* Window1::CategoryBusiness()
{
    notAvailableYet("CategoryBusiness");
    return nullptr;
}

QAction* Window1::CategoryUtilities()
{
    notAvailableYet("CategoryUtilities");
    return nullptr;
}

QAction* Window1::CategorySocialNetwork()
{
    notAvailableYet("CategorySocialNetwork");
    return nullptr;
}

QAction* Window1::CategoryCreativity()
{
    notAvailableYet("CategoryCreativity");
    return nullptr;
}

QAction* Window1::CategoryProductivity()
{
    notAvailableYet("CategoryProductivity");
    return nullptr;
}

QAction* Window1::CategoryGame()
{
    notAvailableYet("CategoryGame");
    return nullptr;
}

QAction* Window1::UntitledSeparator()
{
    notAvailableYet("UntitledSeparator");
    return nullptr;
}

QAction* Window1::mnuFilterMaskedApps()
{
    notAvailableYet("mnuFilterMaskedApps");
    return nullptr;
}

QAction* Window1::FilterRecentsApps()
{
    notAvailableYet("FilterRecentsApps");
    return nullptr;
}

QAction* Window1::FilterPopularApps()
{
    notAvailableYet("FilterPopularApps");
    return nullptr;
}

QAction* Window1::FilterOthers()
{
    notAvailableYet("FilterOthers");
    return nullptr;
}

QAction* Window1::FilterMASApps()
{
    notAvailableYet("FilterMASApps");
    return nullptr;
}

QAction* Window1::FilterSysAppleApps()
{
    notAvailableYet("FilterSysAppleApps");
    return nullptr;
}

QAction* Window1::FilterAllApps()
{
    notAvailableYet("FilterAllApps");
    return nullptr;
}

QAction* Window1::EditMenu()
{
    notAvailableYet("EditMenu");
    return nullptr;
}

QAction* Window1::EditSelectAll()
{
    notAvailableYet("EditSelectAll");
    return nullptr;
}

QAction* Window1::EditSeparator2()
{
    notAvailableYet("EditSeparator2");
    return nullptr;
}

QAction* Window1::EditClear()
{
    notAvailableYet("EditClear");
    return nullptr;
}

QAction* Window1::EditPaste()
{
    notAvailableYet("EditPaste");
    return nullptr;
}

QAction* Window1::EditCopy()
{
    notAvailableYet("EditCopy");
    return nullptr;
}

QAction* Window1::EditCut()
{
    notAvailableYet("EditCut");
    return nullptr;
}

QAction* Window1::EditSeparator1()
{
    notAvailableYet("EditSeparator1");
    return nullptr;
}

QAction* Window1::EditUndo()
{
    notAvailableYet("EditUndo");
    return nullptr;
}

QAction* Window1::FileMenu()
{
    notAvailableYet("FileMenu");
    return nullptr;
}

QAction* Window1::FileQuit()
{
    notAvailableYet("FileQuit");
    return nullptr;
}

QAction* Window1::UntitledSeparator1()
{
    notAvailableYet("UntitledSeparator1");
    return nullptr;
}

QAction* Window1::mnuCheckUpdate()
{
    notAvailableYet("mnuCheckUpdate");
    return nullptr;
}

QAction* Window1::UntitledSeparator2()
{
    notAvailableYet("UntitledSeparator2");
    return nullptr;
}

QAction* Window1::mnuReglages()
{
    notAvailableYet("mnuReglages");
    return nullptr;
}

QAction* Window1::UntitledSeparator0()
{
    notAvailableYet("UntitledSeparator0");
    return nullptr;
}

QAction* Window1::mnuAbout()
{
    notAvailableYet("mnuAbout");
    return nullptr;
}
