#include "launcher/canvas_fonts.h"

#include <QFontDatabase>
#include <QPaintDevice>

QFont CanvasFont(const QString& family, double points, const QPaintDevice& device)
{
    const bool system = family == QLatin1String("System") || !QFontDatabase::hasFamily(family);
    QFont font = system ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    // Canvas points are the device's logical pixels; Qt's points follow its DPI.
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;
    if (points > 0)
        font.setPointSizeF(points * 72.0 / dpi);
    return font;
}
