#include "platform/desktop/presentation.h"

#include <QWidget>

namespace platform {
namespace {

// Linux desktops have no auto-hiding Dock or menu bar to ask for: the nearest
// thing is the window shown full screen, over the desktop's panels.
class FullScreenPresentation final : public Presentation {
public:
    void setPresentationOptions(QWidget& window, quint64 options) override
    {
        if (options & (kAutoHideDock | kAutoHideMenuBar))
            window.setWindowState(window.windowState() | Qt::WindowFullScreen);
        else
            window.setWindowState(window.windowState() & ~Qt::WindowFullScreen);
    }
};

} // namespace

template <>
Presentation& defaultImplementation<Presentation>()
{
    static FullScreenPresentation presentation;
    return presentation;
}

} // namespace platform
