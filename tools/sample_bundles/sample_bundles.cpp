#include "sample_bundles/sample_bundles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <plist/plist.h>

#include <cmath>

namespace sample_bundles {

namespace {

QPainterPath shapePath(Shape shape, const QRectF& box)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double r = box.width() / 2;
    switch (shape) {
    case Shape::Circle:
        path.addEllipse(box);
        break;
    case Shape::Square:
        path.addRoundedRect(box.adjusted(r * 0.15, r * 0.15, -r * 0.15, -r * 0.15), r * 0.15, r * 0.15);
        break;
    case Shape::Triangle:
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), box.bottom() - r * 0.2);
        path.lineTo(box.left(), box.bottom() - r * 0.2);
        path.closeSubpath();
        break;
    case Shape::Diamond:
        path.moveTo(c.x(), box.top());
        path.lineTo(box.right(), c.y());
        path.lineTo(c.x(), box.bottom());
        path.lineTo(box.left(), c.y());
        path.closeSubpath();
        break;
    case Shape::Ring:
        path.addEllipse(box);
        path.addEllipse(box.adjusted(r * 0.45, r * 0.45, -r * 0.45, -r * 0.45));
        break;
    case Shape::Bars:
        for (int i = 0; i < 3; ++i) {
            const double height = box.height() * (0.45 + 0.25 * i);
            path.addRect(box.left() + i * box.width() / 3 + r * 0.06, box.bottom() - height,
                         box.width() / 3 - r * 0.12, height);
        }
        break;
    case Shape::Star:
        for (int i = 0; i < 10; ++i) {
            const double angle = M_PI / 2 + i * M_PI / 5;
            const double radius = i % 2 ? r * 0.42 : r;
            const QPointF point(c.x() + radius * std::cos(angle), c.y() - radius * std::sin(angle));
            i ? path.lineTo(point) : path.moveTo(point);
        }
        path.closeSubpath();
        break;
    case Shape::Cross:
        path.addRect(box.adjusted(r * 0.7, 0, -r * 0.7, 0));
        path.addRect(box.adjusted(0, r * 0.7, 0, -r * 0.7));
        path.setFillRule(Qt::WindingFill);
        break;
    }
    return path;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray serialised(plist_t root, bool binary)
{
    char* data = nullptr;
    uint32_t length = 0;
    if (binary)
        plist_to_bin(root, &data, &length);
    else
        plist_to_xml(root, &data, &length);
    QByteArray bytes(data, qsizetype(length));
    binary ? plist_to_bin_free(data) : plist_to_xml_free(data);
    return bytes;
}

// Quotes a text for the shell script: inside single quotes nothing is special
// but the quote itself.
QByteArray shellQuoted(const QString& text)
{
    QByteArray quoted = text.toUtf8();
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

} // namespace

QImage DrawIcon(const QColor& colour, Shape shape, int pixels)
{
    QImage icon(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = pixels;
    const QRectF tile(s * 0.1, s * 0.1, s * 0.8, s * 0.8);
    QLinearGradient shade(tile.topLeft(), tile.bottomLeft());
    shade.setColorAt(0, colour.lighter(125));
    shade.setColorAt(1, colour.darker(115));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shade);
    painter.drawRoundedRect(tile, s * 0.18, s * 0.18);
    painter.setBrush(QColor(255, 255, 255, 235));
    painter.drawPath(shapePath(shape, QRectF(s * 0.28, s * 0.28, s * 0.44, s * 0.44)));
    return icon;
}

QByteArray IcnsContainer(const QList<QPair<QByteArray, QByteArray>>& chunks)
{
    QByteArray icns("icns\0\0\0\0", 8);
    for (const auto& [type, data] : chunks) {
        QByteArray header = type.left(4).leftJustified(4, ' ');
        header.append(QByteArray(4, '\0'));
        qToBigEndian<quint32>(quint32(data.size() + 8), header.data() + 4);
        icns.append(header).append(data);
    }
    qToBigEndian<quint32>(quint32(icns.size()), icns.data() + 4);
    return icns;
}

QByteArray MakeIcns(const QColor& colour, Shape shape)
{
    return IcnsContainer({{"ic07", png(DrawIcon(colour, shape, 128))},
                          {"ic08", png(DrawIcon(colour, shape, 256))},
                          {"ic09", png(DrawIcon(colour, shape, 512))}});
}

QByteArray InfoPlist(const BundleSpec& bundle)
{
    const QString name = QFileInfo(bundle.fileName).completeBaseName();
    plist_t root = plist_new_dict();
    const auto set = [root](const char* key, const QString& value) {
        plist_dict_set_item(root, key, plist_new_string(value.toUtf8().constData()));
    };
    set("CFBundleName", name);
    set("CFBundleExecutable", name);
    set("CFBundlePackageType", QStringLiteral("APPL"));
    set("CFBundleShortVersionString", QStringLiteral("1.0"));
    if (!bundle.identifier.isEmpty())
        set("CFBundleIdentifier", bundle.identifier);
    if (!bundle.icns.isEmpty())
        set("CFBundleIconFile", QStringLiteral("AppIcon"));
    if (!bundle.category.isEmpty())
        set("LSApplicationCategoryType", bundle.category);
    const QByteArray bytes = serialised(root, bundle.binaryPlist);
    plist_free(root);
    return bytes;
}

QByteArray LaunchScript(const QString& name)
{
    return "#!/bin/sh\n"
           "# Sample application: records that it was started.\n"
           "printf '%s\\n' " + shellQuoted(name) + " >> \"${MOXEL_LAUNCH_LOG:-/tmp/moxel-launches.txt}\"\n";
}

bool WriteFile(const QString& path, const QByteArray& bytes, bool executable)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    return true;
}

QString WriteBundle(const QString& folder, const BundleSpec& bundle)
{
    const QString path = QDir(folder).filePath(bundle.fileName);
    const QString contents = path + QStringLiteral("/Contents/");
    const QString name = QFileInfo(bundle.fileName).completeBaseName();
    bool written = WriteFile(contents + QStringLiteral("Info.plist"), InfoPlist(bundle))
                   && WriteFile(contents + QStringLiteral("MacOS/") + name, LaunchScript(name), true);
    if (written && !bundle.icns.isEmpty())
        written = WriteFile(contents + QStringLiteral("Resources/AppIcon.icns"), bundle.icns);
    if (written && bundle.storeReceipt)
        written = WriteFile(contents + QStringLiteral("_MASReceipt/receipt"), QByteArray("sample receipt"));
    return written ? path : QString();
}

} // namespace sample_bundles
