#include "launcher/window1.h"

#include "platform/core/errors.h"
#include "platform/system/system_log.h"
#include "widgets/canvas.h"

#include <QPainter>
#include <QSvgRenderer>

namespace {

// A white disc with a light grey rim and a dark grey cross.
const char kBadgeSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none">)"
    R"(<circle cx="12" cy="12" r="10" fill="white" stroke="#D1D1D1" stroke-width="1"/>)"
    R"(<line x1="8.5" y1="8.5" x2="15.5" y2="15.5" stroke="#555" stroke-width="2" stroke-linecap="round"/>)"
    R"(<line x1="15.5" y1="8.5" x2="8.5" y2="15.5" stroke="#555" stroke-width="2" stroke-linecap="round"/>)"
    R"(</svg>)";

// Rendered well above its 24-point size, so that it stays sharp wherever it
// is drawn scaled down.
constexpr int kBadgePixels = 96;

Picture pictureFromSvg(const QByteArray& svg)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        throw MoxelError(QStringLiteral("the badge's SVG data cannot be read"));
    QImage image(kBadgePixels, kBadgePixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        throw MoxelError(QStringLiteral("no memory for the badge picture"));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return makePicture(std::move(image));
}

} // namespace

void Window1::ChargerBadgeSuppression()
{
    ChargerBadgeSuppression(QByteArray(kBadgeSvg));
}

void Window1::ChargerBadgeSuppression(const QByteArray& svg)
{
    try {
        badgeSuppressionBlanc = pictureFromSvg(svg);
        badgeSuppressionPicture = pictureFromSvg(svg);
    } catch (const MoxelError& error) {
        SystemLogWrite(QStringLiteral("Erreur lors du chargement du badge: ") + error.message());
        badgeSuppressionBlanc.reset();
        badgeSuppressionPicture.reset();
    }
}

void Window1::AfficherBadgeSuppression()
{
    badgeVisible = true;
    Canvas* badge = CanvasBadge();
    badge->setVisible(true);
    badge->update();
}

void Window1::CacherBadgeSuppression()
{
    badgeVisible = false;
    CanvasBadge()->setVisible(false);
}

void Window1::AnimerBadgeHover(bool survol)
{
    Canvas* badge = CanvasBadge();
    // Sizes are absolute, moves relative: the badge grows one point on every
    // side around its centre, and comes back when enter and leave alternate.
    const int side = survol ? 20 : 18;
    const int step = survol ? -1 : 1;
    badge->resize(side, side);
    badge->move(badge->x() + step, badge->y() + step);
    badge->update();
}
