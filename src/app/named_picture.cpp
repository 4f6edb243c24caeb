#include "app/named_picture.h"

#include "platform/core/errors.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace {

PictureLoader& currentLoader()
{
    static PictureLoader loader = &LoadPictureResource;
    return loader;
}

Picture renderSvg(const QString& path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        throw IOError(QStringLiteral("The picture ") + path + QStringLiteral(" cannot be decoded"));
    QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return makePicture(std::move(image));
}

Picture readPng(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        throw IOError(QStringLiteral("The picture ") + path + QStringLiteral(" cannot be decoded"));
    return makePicture(std::move(image));
}

} // namespace

Picture LoadPictureResource(const QString& name)
{
    const QString base = QStringLiteral(":/pictures/") + name;
    if (QFile::exists(base + QStringLiteral(".svg")))
        return renderSvg(base + QStringLiteral(".svg"));
    if (QFile::exists(base + QStringLiteral(".png")))
        return readPng(base + QStringLiteral(".png"));
    return nullptr;
}

ScopedPictureLoader::ScopedPictureLoader(PictureLoader loader)
    : previous_(std::exchange(currentLoader(), std::move(loader)))
{
}

ScopedPictureLoader::~ScopedPictureLoader()
{
    currentLoader() = std::move(previous_);
}

Picture NamedPicture::get()
{
    if (cached_)
        return cached_;
    // Stored only when the load succeeds; an empty result leaves the cache empty.
    cached_ = currentLoader()(name());
    return cached_;
}
