#pragma once

#include "platform/core/service.h"

namespace platform {

// What the desktop's menu system offers beyond plain menus.
class MenuSystem {
public:
    virtual ~MenuSystem() = default;
    // Whether there is an application menu (macOS's first menu, named after
    // the application) that takes the application-menu items out of the
    // menus that hold them.
    virtual bool hasApplicationMenu() = 0;
};

template <>
MenuSystem& defaultImplementation<MenuSystem>();

} // namespace platform
