/*
 * Draws an on/off switch as a rounded track and white knob; onAction follows user flips only, and
 * setValue changes state without signals.
 */
#include "widgets/switch_control.h"

#include <QPainter>
#include <QSignalBlocker>

SwitchControl::SwitchControl(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

void SwitchControl::setValue(bool on)
{
    // Blocks the button's signals so that a state set by code notifies nobody.
    const QSignalBlocker quiet(this);
    setChecked(on);
    update();
}

void SwitchControl::nextCheckState()
{
    // Only a user's click or key comes here.
    QAbstractButton::nextCheckState();
    if (onAction)
        onAction();
}

QSize SwitchControl::sizeHint() const
{
    return {38, 22};
}

void SwitchControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const qreal radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? QColor(52, 199, 89) : QColor(200, 200, 200));
    if (!isEnabled())
        painter.setOpacity(0.5);
    painter.drawRoundedRect(track, radius, radius);
    // At the 38 by 22 hint, the track is 36 by 20 from (1, 1) and the knob is 16 wide, its left at
    // 3 when off and 19 when on.
    const qreal knob = track.height() - 4;
    const qreal x = isChecked() ? track.right() - knob - 2 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
