#pragma once

#include "platform/core/service.h"

#include <QString>
#include <functional>

class QWidget;

namespace platform {

// What a later start brings from the desktop that started it, for the window
// that comes forward in its place: Wayland's activation token
// (XDG_ACTIVATION_TOKEN) and X11's startup id (DESKTOP_STARTUP_ID), each
// empty when it was given none.
struct ActivationTokens {
    QString activationToken;
    QString startupId;
};

// One running copy of the program in the user's session, as the Mac keeps
// one: a later start asks the running copy to come forward and ends.
class SingleInstance {
public:
    enum class Claim {
        Running,    // this process is the session's copy; later starts reach it
        HandedOver, // another copy runs and was asked to come forward: end now
        Alone,      // no session to ask, or the running copy did not answer: run
    };

    virtual ~SingleInstance() = default;
    // Claims the session's copy under the program's reverse-domain identifier.
    // While this process holds it, `comeForward` runs on the main thread for
    // each later start, with what that start brought; it answers false when
    // this copy is ending and has no window to bring: that start then runs.
    virtual Claim claim(const QString& identifier, std::function<bool(const ActivationTokens&)> comeForward) = 0;
    // Raises and activates `window`, handing the desktop the tokens where it
    // takes them (a window manager may still refuse the focus).
    virtual void bringForward(QWidget& window, const ActivationTokens& tokens) = 0;
};

template <>
SingleInstance& defaultImplementation<SingleInstance>();

} // namespace platform
