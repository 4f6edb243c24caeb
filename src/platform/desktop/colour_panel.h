#pragma once

#include "platform/core/service.h"

class QColorDialog;

namespace platform {

// The framework's one shared colour panel (with alpha), used by the settings window.
class ColourPanel {
public:
    virtual ~ColourPanel() = default;
    virtual bool isVisible() const = 0;
    virtual void close() = 0;
    // The panel itself, made on first use.
    virtual QColorDialog* dialog() = 0;
};

template <>
ColourPanel& defaultImplementation<ColourPanel>();

} // namespace platform
