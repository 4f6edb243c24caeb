#include "launcher/window1.h"

#include "app/menu_handlers.h"
#include "app/window_menu_action.h"
#include "platform/core/errors.h"

namespace {

struct MenuBinding {
    const char* itemName;
    bool (Window1::*handler)();
};

// Registered in this order.
constexpr MenuBinding kMenuBindings[] = {
    {"FilterAllApps", &Window1::_FilterAllApps_Action},
    {"FilterSysAppleApps", &Window1::_FilterSysAppleApps_Action},
    {"FilterMASApps", &Window1::_FilterMASApps_Action},
    {"FilterOthers", &Window1::_FilterOthers_Action},
    {"CategoryGame", &Window1::_CategoryGame_Action},
    {"CategoryProductivity", &Window1::_CategoryProductivity_Action},
    {"CategorySocialNetwork", &Window1::_CategorySocialNetwork_Action},
    {"CategoryUtilities", &Window1::_CategoryUtilities_Action},
    {"CategoryBusiness", &Window1::_CategoryBusiness_Action},
    {"CategoryDev", &Window1::_CategoryDev_Action},
    {"CategoryEducation", &Window1::_CategoryEducation_Action},
    {"CategoryMisc", &Window1::_CategoryMisc_Action},
    {"mnuFilterMaskedApps", &Window1::_mnuFilterMaskedApps_Action},
    {"CategoryNews", &Window1::_CategoryNews_Action},
    {"mnuAbout", &Window1::_mnuAbout_Action},
    {"mnuCheckUpdate", &Window1::_mnuCheckUpdate_Action},
    {"mnuReglages", &Window1::_mnuReglages_Action},
    {"FilterRecentsApps", &Window1::_FilterRecentsApps_Action},
    {"FilterPopularApps", &Window1::_FilterPopularApps_Action},
    {"CategoryCreativity", &Window1::_CategoryCreativity_Action},
};

} // namespace

void Window1::AddMenuHandlers(QObject* target)
{
    auto* window = qobject_cast<Window1*>(target);
    if (!window)
        throw IllegalCastError(QStringLiteral("Menu handlers bind to a launcher window only"));
    MenuHandlers* handlers = MenuHandlers::Of(this, true);
    for (const MenuBinding& binding : kMenuBindings)
        handlers->Register(QString::fromLatin1(binding.itemName), WindowMenuAction{window, binding.handler});
}
