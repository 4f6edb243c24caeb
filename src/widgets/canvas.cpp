#include "widgets/canvas.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

Canvas::Canvas(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

void Canvas::paintEvent(QPaintEvent* event)
{
    if (!onPaint)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A partial repaint is clipped where the handler can see it, so that it
    // skips what lies outside; the pixels are those of the system's clip.
    if (event->region() != QRegion(rect()))
        painter.setClipRegion(event->region());
    onPaint(painter);
}

void Canvas::mousePressEvent(QMouseEvent* event)
{
    // Super+click stands for the Mac's Control-click; the window system
    // raises a context-menu event for the secondary button only.
    const bool modifiedClick = event->button() == Qt::LeftButton && (event->modifiers() & Qt::MetaModifier);
    contextualClick_ = event->button() == Qt::RightButton || modifiedClick;
    const QPoint p = event->position().toPoint();
    const bool handled = onMouseDown && onMouseDown(p.x(), p.y());
    contextualClick_ = false;
    if (modifiedClick) {
        event->accept();
        showContextualMenu(p, event->globalPosition().toPoint());
        return;
    }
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
    showContextualMenu(event->pos(), event->globalPos());
}

void Canvas::showContextualMenu(QPoint at, QPoint globalAt)
{
    if (!onConstructContextualMenu)
        return;
    QMenu menu(this);
    onConstructContextualMenu(&menu, at.x(), at.y());
    if (menu.isEmpty())
        return;
    QAction* chosen = menu.exec(globalAt);
    if (chosen && onContextualMenuItemSelected)
        onContextualMenuItemSelected(chosen);
}
