#pragma once

#include <QFont>
#include <QString>

class QPaintDevice;

// A font for drawing on a canvas, asked for by family name. "System" is the
// desktop's user-interface font, which also stands in for a family that is
// not installed. The size is in canvas points, the unit of every position.
QFont CanvasFont(const QString& family, double points, const QPaintDevice& device);
