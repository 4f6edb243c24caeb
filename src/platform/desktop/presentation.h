#pragma once

#include "platform/core/service.h"

#include <QtGlobal>

class QWidget;

namespace platform {

// How the application presents itself over the desktop's own bars.
class Presentation {
public:
    // Bits of the presentation options.
    static constexpr quint64 kAutoHideDock = 1;
    static constexpr quint64 kAutoHideMenuBar = 4;

    virtual ~Presentation() = default;
    // Applies the options while the application is active; window is the
    // application's main window, which some desktops need to place.
    virtual void setPresentationOptions(QWidget& window, quint64 options) = 0;
};

template <>
Presentation& defaultImplementation<Presentation>();

} // namespace platform
