#include "platform/linux/bounded_file.h"

#include "platform/bounded_read.h"
#include "platform/linux/plist_file.h"

#include <QFile>
#include <QFileInfo>

namespace platform::linux_impl {

std::unique_ptr<QFile> OpenRegularFile(const QString& path)
{
    // Opening a pipe would wait for a writer, reading a device might not end.
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return nullptr;
    return file;
}

std::optional<QByteArray> ReadBoundedFile(const QString& path, qint64 maxBytes)
{
    const std::unique_ptr<QFile> file = OpenRegularFile(path);
    if (!file)
        return std::nullopt;
    return ReadAtMost(*file, maxBytes);
}

QByteArray ReadBundleInfoPlist(const QString& bundlePath)
{
    return ReadBoundedFile(bundlePath + QStringLiteral("/Contents/Info.plist")).value_or(QByteArray());
}

QVariantMap ReadBoundedBundleInfo(const QString& bundlePath)
{
    const auto info = ParsePropertyList(ReadBundleInfoPlist(bundlePath));
    return info ? info->toMap() : QVariantMap{};
}

} // namespace platform::linux_impl
