#pragma once

#include <QMenuBar>

// The program's menu bar. One instance, made on first use.
class MainMenu : public QMenuBar {
    Q_OBJECT
public:
    static MainMenu* Instance();

    // Puts the bar into the launcher window, whose canvas fills the whole window.
    void AttachToWindow(QWidget* window);

private:
    MainMenu();
};
