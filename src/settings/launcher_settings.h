#pragma once

#include "platform/core/color.h"

#include <QtGlobal>

class Window1;

// The launcher window's settings mirror as one value: what the settings
// loader fills and what the settings writer saves.
struct ReglagesLanceur {
    qint64 nombreLignes = 0;
    qint64 nombreColonnes = 0;
    qint64 taillePolice = 0;
    Color couleurFond{};
    qint64 alphaFond = 0;
    bool garderOuvert = false;   // mNSSwitch1State
    bool protection = false;     // mNSSwitch2State
    qint64 periodePopularApps = 0;

    // The defaults, the colour being the application's default background.
    static ReglagesLanceur ParDefaut();
    static ReglagesLanceur Du(const Window1& lanceur);
    void AppliquerA(Window1& lanceur) const;

    friend bool operator==(const ReglagesLanceur&, const ReglagesLanceur&) = default;
};
