/*
 * A widget that forwards painting, mouse and context-menu events to callbacks its owner sets. Each
 * handler does nothing when its callback is unset. A press marks whether it is contextual for as
 * long as onMouseDown runs.
 */
#include "launcher/canvas.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

Canvas::Canvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void Canvas::paintEvent(QPaintEvent*)
{
    if (!onPaint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    onPaint(painter);
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // Right clicks, and left clicks with the Meta modifier, count as contextual. The flag is true
    // only during onMouseDown and is reset right after.
    contextualClick_ = event->button() == Qt::RightButton
                       || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier));
    const QPoint p = event->position().toPoint();
    const bool handled = onMouseDown && onMouseDown(p.x(), p.y());
    contextualClick_ = false;
    // A press the callback does not claim goes on to QWidget.
    if (!handled)
        QWidget::mousePressEvent(event);
}

void Canvas::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove) {
        const QPoint p = event->position().toPoint();
        onMouseMove(p.x(), p.y());
    }
}

void Canvas::enterEvent(QEnterEvent*)
{
    if (onMouseEnter)
        onMouseEnter();
}

void Canvas::leaveEvent(QEvent*)
{
    if (onMouseExit)
        onMouseExit();
}

void Canvas::contextMenuEvent(QContextMenuEvent* event)
{
    if (!onConstructContextualMenu)
        return;
    QMenu menu(this);
    onConstructContextualMenu(&menu, event->pos().x(), event->pos().y());
    // An empty menu is never shown.
    if (menu.isEmpty())
        return;
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen && onContextualMenuItemSelected)
        onContextualMenuItemSelected(chosen);
}
