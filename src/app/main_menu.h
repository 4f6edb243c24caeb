#pragma once

#include <QMenuBar>

// The program's menu bar. One instance, made on first use.
class MainMenu : public QMenuBar {
    Q_OBJECT
public:
    static MainMenu* Instance();

private:
    MainMenu();
};
