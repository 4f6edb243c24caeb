#pragma once

#include <QString>

class QAction;
class QMenuBar;
class QWidget;

// The three kinds of menu item, carried by the item's Qt menu role: plain
// items have no role, application-menu items have the About, Preferences or
// application-specific role (macOS shows them in the application menu), and
// the quit item has the quit role.
enum class MenuItemKind { Plain, ApplicationMenu, Quit };

MenuItemKind KindOf(const QAction* item);

// The menu, item or separator named `name` at any depth of the bar (a menu
// is its menuAction()), or none.
QAction* FindMenuItem(const QMenuBar* bar, const QString& name);

// The item named `name` in the menu bar that `window` holds, checked against
// `kind` (a plain request accepts every kind). Raises NilObjectError when the
// window holds no menu bar or the bar has no such item, IllegalCastError on a
// kind mismatch.
QAction* MenuItemOfWindow(const QWidget* window, const QString& name, MenuItemKind kind);
