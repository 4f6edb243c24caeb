#pragma once

#include "app/main_menu.h"
#include "launcher/window1.h"
#include "platform/desktop/menu_system.h"

#include <QAction>
#include <QMenu>
#include <memory>
#include <utility>
#include <vector>

// A launcher window holding the menu bar. The bar goes with the window, so
// every test that changes the bar starts from a freshly built one.
struct WindowWithMenuBar {
    WindowWithMenuBar() : window(new Window1()), bar(MainMenu::HeldBy(window.get())) {}
    std::unique_ptr<Window1> window;
    MainMenu* bar;
};

// The desktop's menu system, answering as a test asks.
class MenuSystemAnswer : public platform::MenuSystem {
public:
    explicit MenuSystemAnswer(bool applicationMenu) : applicationMenu_(applicationMenu), scope_(*this) {}
    bool hasApplicationMenu() override { return applicationMenu_; }

private:
    bool applicationMenu_;
    platform::ScopedService<platform::MenuSystem> scope_;
};

// A launcher window with a menu bar built for it under a menu system with
// or without an application menu; the bar in use before comes back after.
struct WindowWithFreshMenuBar {
    explicit WindowWithFreshMenuBar(bool applicationMenu) : menus(applicationMenu) {}
    struct SetAside {
        ~SetAside() { MainMenu::instance_ = previous; }
        MainMenu* previous = std::exchange(MainMenu::instance_, nullptr);
    } setAside;
    MenuSystemAnswer menus;
    WindowWithMenuBar fixture;
};

struct MenuNode {
    QAction* item;
    int depth;
};

// Every menu, item and separator of the bar in bar order, with its depth
// (1 for the menus, 2 for their items, 3 for the categories).
inline std::vector<MenuNode> MenuTree(const QList<QAction*>& items, int depth = 1)
{
    std::vector<MenuNode> nodes;
    for (QAction* item : items) {
        nodes.push_back({item, depth});
        if (const QMenu* menu = item->menu<QMenu*>()) {
            const std::vector<MenuNode> below = MenuTree(menu->actions(), depth + 1);
            nodes.insert(nodes.end(), below.begin(), below.end());
        }
    }
    return nodes;
}
