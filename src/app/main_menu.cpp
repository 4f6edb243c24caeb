#include "app/main_menu.h"

#include <QPointer>

namespace {
QPointer<MainMenu> g_instance;
}

MainMenu::MainMenu()
{
    setObjectName(QStringLiteral("MainMenu"));
}

MainMenu* MainMenu::Instance()
{
    if (!g_instance)
        g_instance = new MainMenu();
    return g_instance;
}

void MainMenu::AttachToWindow(QWidget* window)
{
    setParent(window);
    hide();
}
