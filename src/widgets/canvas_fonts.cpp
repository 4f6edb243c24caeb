#include "widgets/canvas_fonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QPaintDevice>

namespace {

// Whether the family is installed. Asked at every paint, and the font
// database's answer costs more than painting a title: the answer is kept.
bool installed(const QString& family)
{
    static QHash<QString, bool> known;
    const auto found = known.constFind(family);
    if (found != known.constEnd())
        return *found;
    return *known.insert(family, QFontDatabase::hasFamily(family));
}

} // namespace

QFont CanvasFont(const QString& family, double points, const QPaintDevice& device)
{
    const bool system = family == QLatin1String("System") || !installed(family);
    QFont font = system ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
    // Canvas points are the device's logical pixels; Qt's points follow its DPI.
    const int dpi = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;
    if (points > 0)
        font.setPointSizeF(points * 72.0 / dpi);
    return font;
}
