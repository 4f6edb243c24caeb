#include "launcher/window1.h"

#include "app/main_menu.h"
#include "app/moxel.h"

void Window1::RegisterWithApp()
{
    App().Window1 = this;
    if (!App().LangFR)
        SetEnglishMenuTexts();
}

void Window1::AttachMainMenu()
{
    MainMenu::Instance()->AttachToWindow(this);
}

bool Window1::MainMenuAnswersShortcut(const QKeySequence& keys) const
{
    const MainMenu* bar = MainMenu::HeldBy(this);
    return bar && bar->AnswersShortcut(keys);
}
