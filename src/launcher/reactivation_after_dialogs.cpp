#include "launcher/reactivation_after_dialogs.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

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
    if (event->type() == QEvent::Hide && watched->isWidgetType()
        && isOtherWindow(*static_cast<QWidget*>(watched), launcher_)) {
        // Once the hiding is over: a modal dialog's loop ends after it.
        QTimer::singleShot(0, this, &ReactivationAfterDialogs::reactivate);
    }
    return false;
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
