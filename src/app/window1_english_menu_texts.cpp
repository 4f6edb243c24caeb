#include "launcher/window1.h"

#include "app/moxel.h"
#include "platform/desktop/menu_system.h"

#include <QAction>

void Window1::SetEnglishMenuTexts()
{
    // The bar is built in French; the hidden menus keep it.
    if (App().LangFR)
        return;
    FilterAllApps()->setText(QStringLiteral("All Applications"));
    FilterSysAppleApps()->setText(QStringLiteral("Apple System Applications"));
    FilterMASApps()->setText(QStringLiteral("Mac App Store Applications"));
    FilterOthers()->setText(QStringLiteral("Third-party Applications"));
    FilterPopularApps()->setText(QStringLiteral("Most Used Applications"));
    FilterRecentsApps()->setText(QStringLiteral("Recent Applications"));
    mnuFilterMaskedApps()->setText(QStringLiteral("Hidden Applications"));
    CategorySubItem()->setText(QStringLiteral("By Categories..."));
    CategoryGame()->setText(QStringLiteral("Entertainment and games"));
    CategoryProductivity()->setText(QStringLiteral("Productivity"));
    CategoryCreativity()->setText(QStringLiteral("Creativity"));
    CategorySocialNetwork()->setText(QStringLiteral("Social media"));
    CategoryUtilities()->setText(QStringLiteral("Utilities"));
    CategoryBusiness()->setText(QStringLiteral("Business and finance"));
    CategoryDev()->setText(QStringLiteral("Development"));
    CategoryEducation()->setText(QStringLiteral("Education"));
    CategoryNews()->setText(QStringLiteral("News and reading"));
    CategoryMisc()->setText(QStringLiteral("Others"));
    mnuAbout()->setText(QStringLiteral("About Moxel"));
    mnuReglages()->setText(QStringLiteral("Settings"));
    mnuCheckUpdate()->setText(QStringLiteral("Check for Updates..."));
    FiltersMenu()->setText(QStringLiteral("View"));
    HelpMenu()->setText(QStringLiteral("Help"));
    // Where the application menu holds the quit item, the system names it in
    // the user's language; without one the File menu shows and holds it.
    if (!platform::use<platform::MenuSystem>().hasApplicationMenu()) {
        FileMenu()->setText(QStringLiteral("&File"));
        FileQuit()->setText(QStringLiteral("&Quit"));
    }
}
