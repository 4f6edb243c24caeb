#include "app/menu_items.h"

#include "app/main_menu.h"
#include "platform/core/errors.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* findIn(const QList<QAction*>& items, const QString& name)
{
    for (QAction* item : items) {
        if (item->objectName() == name)
            return item;
        if (const QMenu* menu = item->menu<QMenu*>()) {
            if (QAction* found = findIn(menu->actions(), name))
                return found;
        }
    }
    return nullptr;
}

} // namespace

MenuItemKind KindOf(const QAction* item)
{
    switch (item->menuRole()) {
    case QAction::QuitRole:
        return MenuItemKind::Quit;
    case QAction::AboutRole:
    case QAction::PreferencesRole:
    case QAction::ApplicationSpecificRole:
        return MenuItemKind::ApplicationMenu;
    default:
        return MenuItemKind::Plain;
    }
}

QAction* FindMenuItem(const QMenuBar* bar, const QString& name)
{
    return findIn(bar->actions(), name);
}

QAction* MenuItemOfWindow(const QWidget* window, const QString& name, MenuItemKind kind)
{
    const MainMenu* bar = MainMenu::HeldBy(window);
    if (!bar)
        throw NilObjectError(QStringLiteral("The window has no menu bar"));
    QAction* item = FindMenuItem(bar, name);
    if (!item)
        throw NilObjectError(QStringLiteral("The menu bar has no item named ") + name);
    if (kind != MenuItemKind::Plain && KindOf(item) != kind)
        throw IllegalCastError(QStringLiteral("The menu item ") + name
                               + QStringLiteral(" is not of the kind asked for"));
    return item;
}
