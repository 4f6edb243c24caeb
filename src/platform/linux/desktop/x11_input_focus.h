#pragma once

class QWindow;

namespace platform::linux_impl {

// Gives `window`, shown, the X keyboard focus where no window manager
// activates windows (none lists _NET_ACTIVE_WINDOW as supported). There Qt
// sets the focus itself, stamped with the time of the last X event it saw;
// the server ignores a focus change older than the last one, so once another
// program has taken the focus since, Qt's request is lost. This one is
// stamped with the server's current time. Under a window manager, whose
// focus rules a client leaves alone, or off X11, it does nothing.
void FocusWhereNoWindowManagerDoes(QWindow& window);

} // namespace platform::linux_impl
