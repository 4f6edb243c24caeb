#include "app/main_menu.h"

#include "app/menu_items.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {

// Rows of points at the window's top that count as its top edge.
constexpr int kTopEdgeRows = 2;

// Every item with a shortcut that answers in the whole window.
QList<QAction*> windowShortcutItems(const QList<QAction*>& items)
{
    QList<QAction*> found;
    for (QAction* item : items) {
        if (const QMenu* menu = item->menu<QMenu*>())
            found += windowShortcutItems(menu->actions());
        else if (!item->shortcut().isEmpty() && item->shortcutContext() == Qt::WindowShortcut)
            found.append(item);
    }
    return found;
}

// Whether `menu` opens from `bar`, directly or through other menus.
bool opensFrom(const QWidget* menu, const QWidget* bar)
{
    for (const QWidget* widget = menu; widget; widget = widget->parentWidget()) {
        if (widget == bar)
            return true;
    }
    return false;
}

} // namespace

void MainMenu::AttachToWindow(QWidget* window)
{
    const QList<QAction*> shortcutItems = windowShortcutItems(actions());
    if (QWidget* previous = parentWidget(); previous && previous != window) {
        for (QAction* item : shortcutItems)
            previous->removeAction(item);
    }
    setParent(window);
    hide();
    // A hidden bar's shortcuts are off; carried by the window itself they
    // answer whether the bar shows or not.
    for (QAction* item : shortcutItems)
        window->addAction(item);
    FitToWindow();
    // The canvas takes every pointer event under the bar's place, so the
    // pointer is watched on its way to any widget of the window rather than
    // intercepted.
    qApp->installEventFilter(this);
}

bool MainMenu::AnswersShortcut(const QKeySequence& keys) const
{
    // The Edit menu is hidden, so its items take no part: Cmd+A, Cmd+C and
    // Cmd+V choose the View items that share them, even in the search field.
    const QList<QAction*> items = windowShortcutItems(actions());
    return std::any_of(items.begin(), items.end(), [&keys](const QAction* item) {
        return item->isEnabled() && item->isVisible() && item->shortcut() == keys;
    });
}

void MainMenu::FitToWindow()
{
    if (const QWidget* window = parentWidget())
        setGeometry(0, 0, window->width(), sizeHint().height());
}

bool MainMenu::eventFilter(QObject* watched, QEvent* event)
{
    const QWidget* window = parentWidget();
    if (!window)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Alt held shows the hidden view's item in the open View menu, as
        // Option does on a Mac. Styles that move through menus with Alt
        // (QStyle::SH_MenuBar_AltKeyNavigation) would close the menu on it.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Alt && qobject_cast<QMenu*>(watched)
            && opensFrom(static_cast<QWidget*>(watched), this))
            return true;
        break;
    case QEvent::MouseMove: {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == window) {
            const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
            FollowPointer(window->mapFromGlobal(global.toPoint()));
        }
        break;
    }
    case QEvent::Resize:
        if (watched == window)
            FitToWindow();
        break;
    case QEvent::Leave:
        if (watched == window)
            HideUnlessInUse();
        break;
    default:
        break;
    }
    return false;
}

void MainMenu::FollowPointer(QPoint inWindow)
{
    if (!isVisible()) {
        if (inWindow.y() < kTopEdgeRows && parentWidget()->rect().contains(inWindow)) {
            FitToWindow();
            // Controls made after the bar would otherwise cover it.
            raise();
            show();
        }
    } else if (inWindow.y() >= height()) {
        HideUnlessInUse();
    }
}

void MainMenu::HideUnlessInUse()
{
    // An open menu keeps the bar until the pointer moves on after it closes.
    if (isVisible() && !QApplication::activePopupWidget())
        hide();
}
