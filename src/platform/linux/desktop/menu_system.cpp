#include "platform/desktop/menu_system.h"

namespace platform {
namespace {

// Linux desktops have no application menu: the application-menu items stay
// in the menu that holds them.
class LinuxMenuSystem final : public MenuSystem {
public:
    bool hasApplicationMenu() override { return false; }
};

} // namespace

template <>
MenuSystem& defaultImplementation<MenuSystem>()
{
    static LinuxMenuSystem menus;
    return menus;
}

} // namespace platform
