/*
 * Sends a label's mouse down, enter and exit to registered handlers; an unhandled or unregistered
 * press goes to QLabel.
 */
#include "widgets/mouse_label.h"

#include <QMouseEvent>

void MouseLabel::mousePressEvent(QMouseEvent* event)
{
    if (!(onMouseDown && onMouseDown()))
        QLabel::mousePressEvent(event);
}

void MouseLabel::enterEvent(QEnterEvent*)
{
    if (onMouseEnter)
        onMouseEnter();
}

void MouseLabel::leaveEvent(QEvent*)
{
    if (onMouseExit)
        onMouseExit();
}
