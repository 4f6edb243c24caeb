#pragma once

#include "platform/color.h"

#include <QWidget>

class SwitchControl;

// The settings window: one instance, reached through Shared(); not modal.
// Its operations are defined in settings/, but for the protection switch's
// handlers, which belong to the hidden applications (actions/).
class Window2 : public QWidget {
    Q_OBJECT
public:
    Window2();
    ~Window2() override;

    // The open settings window, made and opened on first use.
    static Window2* Shared();
    // The open settings window, or none; never makes one.
    static Window2* SharedIfOpen();

    // ---- Properties --------------------------------------------------------
private:
    qint64 mLignesInitiales = 0;
    qint64 mColonnesInitiales = 0;
    qint64 mTailleInitiale = 0;
    qint64 mAlphaInitial = 0;
    Color mCouleurInitiale{};
public:
    bool mNSSwitch1Initial = false;
    bool mNSSwitch2Initial = false;
    bool mIsRestoringValues = false;

    // ---- Controls ----------------------------------------------------------
    SwitchControl* NSSwitch1() const;
    SwitchControl* NSSwitch2() const;

    // ---- Handlers of the protection switch (actions/) ---------------------
    void NSSwitch2_Opening();
    void NSSwitch2_Action();
};
