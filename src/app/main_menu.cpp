#include "app/main_menu.h"

#include "app/menu_handlers.h"
#include "app/menu_items.h"

#include <QAction>
#include <QCoreApplication>
#include <memory>

MainMenu* MainMenu::instance_ = nullptr;

MainMenu::MainMenu()
{
    setObjectName(QStringLiteral("MainMenu"));
}

MainMenu* MainMenu::Instance()
{
    if (instance_)
        return instance_;
    // A half-built bar is dropped with its menus when a builder fails.
    auto bar = std::unique_ptr<MainMenu>(new MainMenu());
    bar->Constructor();
    instance_ = bar.release();
    // Forget the instance should its holder ever delete it, so that no
    // dangling bar is handed out.
    connect(instance_, &QObject::destroyed, [built = instance_] {
        if (instance_ == built)
            instance_ = nullptr;
    });
    return instance_;
}

MainMenu* MainMenu::HeldBy(const QWidget* window)
{
    return instance_ && window && instance_->parentWidget() == window ? instance_ : nullptr;
}

void MainMenu::Constructor()
{
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
}

void MainMenu::ItemChosen(QAction* item, bool checked)
{
    // Check marks are the program's to set: undo the toggle Qt makes on a
    // checkable item before its handler runs.
    if (item->isCheckable())
        item->setChecked(!checked);
    if (KindOf(item) == MenuItemKind::Quit) {
        QCoreApplication::quit();
        return;
    }
    if (QWidget* window = parentWidget()) {
        if (const MenuHandlers* handlers = MenuHandlers::Of(window, false))
            handlers->Run(item->objectName());
    }
}
