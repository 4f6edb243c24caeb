#pragma once

#include "platform/core/picture.h"

// The program's fourteen named pictures, each loaded on first use and kept
// for the rest of the run. Each gives nothing when its resource yields no
// picture.

// About box.
Picture icon_322xic12();
Picture donation185px();

// Menu icons.
Picture infocircle();
Picture gear();
Picture gamecontroller();
Picture brainfilledheadprofile();
Picture paintpalette();
Picture figurestandlinedottedfigurestand();
Picture cupandheatwaves();
Picture chartlineuptrendxyaxis();
Picture keyboardmacwindow();
Picture graduationcap();
Picture book();
Picture ellipsiscircle();

// Each accessor's own cache.
class NamedPicture;
namespace named_picture_caches {
extern NamedPicture icon_322xic12,
    donation185px,
    infocircle,
    gear,
    gamecontroller,
    brainfilledheadprofile,
    paintpalette,
    figurestandlinedottedfigurestand,
    cupandheatwaves,
    chartlineuptrendxyaxis,
    keyboardmacwindow,
    graduationcap,
    book,
    ellipsiscircle;
}
