#include "app/menu_handlers.h"

#include <QStringList>
#include <QWidget>

namespace {
const QString kObjectName = QStringLiteral("MenuHandlers");
}

MenuHandlers::MenuHandlers(QWidget* window)
    : QObject(window)
{
    setObjectName(kObjectName);
}

MenuHandlers* MenuHandlers::Of(QWidget* window, bool create)
{
    auto* handlers = window->findChild<MenuHandlers*>(kObjectName, Qt::FindDirectChildrenOnly);
    if (!handlers && create)
        handlers = new MenuHandlers(window);
    return handlers;
}

void MenuHandlers::Register(const QString& itemName, Handler handler)
{
    for (auto& [name, existing] : handlers_) {
        if (name == itemName) {
            existing = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(itemName, std::move(handler));
}

const MenuHandlers::Handler* MenuHandlers::Find(const QString& itemName) const
{
    for (const auto& [name, handler] : handlers_) {
        if (name == itemName)
            return &handler;
    }
    return nullptr;
}

bool MenuHandlers::Run(const QString& itemName) const
{
    const Handler* handler = Find(itemName);
    return handler && (*handler)();
}

QStringList MenuHandlers::Names() const
{
    QStringList names;
    for (const auto& entry : handlers_)
        names.append(entry.first);
    return names;
}
