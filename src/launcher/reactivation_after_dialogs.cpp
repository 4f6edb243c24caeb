#include "launcher/reactivation_after_dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// A window of its own that the user deals with: not a menu, tooltip or the like.
bool isOtherWindow(const QWidget& widget, const QWidget& launcher)
{
    if (&widget == &launcher || !widget.isWindow())
        return false;
    switch (widget.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

} // namespace

ReactivationAfterDialogs::ReactivationAfterDialogs(QWidget& launcher, std::function<QWidget*()> field,
                                                   std::function<bool()> closing)
    : QObject(&launcher)
    , launcher_(launcher)
    , field_(std::move(field))
    , closing_(std::move(closing))
{
    qApp->installEventFilter(this);
}

bool ReactivationAfterDialogs::eventFilter(QObject* watched, QEvent* event)
{
    // A widget's Show comes before its window is mapped: the transient parent
    // set now is the one the window manager or compositor is told.
    if (event->type() == QEvent::Show && watched->isWidgetType()
        && isOtherWindow(*static_cast<QWidget*>(watched), launcher_))
        keepAboveLauncher(*static_cast<QWidget*>(watched));
    if (event->type() == QEvent::Hide && watched->isWidgetType()
        && isOtherWindow(*static_cast<QWidget*>(watched), launcher_)) {
        // Once the hiding is over: a modal dialog's loop ends after it.
        QTimer::singleShot(0, this, &ReactivationAfterDialogs::reactivate);
    }
    return false;
}

void ReactivationAfterDialogs::keepAboveLauncher(QWidget& window)
{
    // Told that the window belongs to the launcher, window managers and
    // compositors keep it above a full-screen launcher instead of taking the
    // launcher out of full screen (weston lowers it under its panel). A parent
    // that Qt or the window's maker gave stays.
    QWindow* handle = window.windowHandle();
    QWindow* launcher = launcher_.windowHandle();
    if (handle && launcher && handle != launcher && !handle->transientParent())
        handle->setTransientParent(launcher);
}

void ReactivationAfterDialogs::reactivate()
{
    if (!launcher_.isVisible() || closing_())
        return;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && isOtherWindow(*window, launcher_))
            return; // the user is still busy there
    }
    launcher_.raise();
    launcher_.activateWindow();
    if (QWidget* field = field_())
        field->setFocus(Qt::ActiveWindowFocusReason);
}
