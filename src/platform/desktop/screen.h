#pragma once

#include "platform/core/service.h"

#include <QList>
#include <QRect>
#include <QRectF>

namespace platform {

// The displays, as the window system reports them, in points.
class Screens {
public:
    virtual ~Screens() = default;
    // The frame of the main screen (the one holding the menu bar); its sizes
    // may be fractional. Raises NilObjectError when there is no main screen.
    virtual QRectF mainScreenFrame() = 0;
    // The framework's list of screens, the main display first.
    virtual QList<QRect> screens() = 0;
    // Device pixels per point on the main screen (2 on a Retina-like screen).
    virtual double mainScreenPixelRatio() { return 1.0; }
};

template <>
Screens& defaultImplementation<Screens>();

} // namespace platform
