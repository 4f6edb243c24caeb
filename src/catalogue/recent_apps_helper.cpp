#include "catalogue/recent_apps_helper.h"

#include <QDir>
#include <QFileInfo>
#include <array>

namespace RecentAppsHelper {

namespace {

constexpr qint64 kConversionBufferSize = 1024;

platform::SharedFileList& lists()
{
    return platform::use<platform::SharedFileList>();
}

// Owns one object of the shared-file-list layer and releases it on every way
// out, so objects go innermost first when an error unwinds the read.
class Owned {
public:
    explicit Owned(platform::SharedFileList::Ref ref) : ref_(ref) {}
    ~Owned()
    {
        if (ref_)
            lists().release(ref_);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    platform::SharedFileList::Ref get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    platform::SharedFileList::Ref ref_;
};

QString withoutAppSuffixes(QString name)
{
    return name.remove(QStringLiteral(".app"), Qt::CaseInsensitive);
}

// The name a file manager shows: the file's own name, an alias (symbolic
// link) followed, with the ".app" extension hidden.
QString displayName(const QString& path)
{
    QFileInfo file(QDir::cleanPath(path));
    if (file.isSymLink() && !file.canonicalFilePath().isEmpty())
        file = QFileInfo(file.canonicalFilePath());
    QString name = file.fileName();
    if (name.endsWith(QStringLiteral(".app"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

} // namespace

QList<RecentEntry> GetRecentApplicationsNative()
{
    QList<RecentEntry> result;
    const Owned kind(lists().createString(platform::kRecentApplicationsListKind));
    if (!kind)
        return result;
    const Owned list(lists().createList(kind.get()));
    if (!list)
        return result;
    const Owned snapshot(lists().copySnapshot(list.get()));
    if (!snapshot)
        return result;

    const qint64 count = lists().arrayCount(snapshot.get());
    for (qint64 index = 0; index < count; ++index) {
        const platform::SharedFileList::Ref item = lists().arrayItem(snapshot.get(), index);
        if (!item)
            continue;
        const Owned url(lists().copyResolvedUrl(item, 0));
        if (!url)
            continue;
        const Owned pathString(lists().copyFileSystemPath(url.get()));
        if (!pathString)
            continue;
        const QString path = CFStringToString(pathString.get());
        const QString name = ExtractAppName(path);
        if (!name.isEmpty() && !path.isEmpty())
            result.append(RecentEntry{{QStringLiteral("Name"), name}, {QStringLiteral("Path"), path}});
    }
    return result;
}

QString CFStringToString(platform::SharedFileList::Ref string)
{
    if (!string)
        return QString();
    const char* direct = lists().utf8Pointer(string);
    if (direct && *direct)
        return QString::fromUtf8(direct);
    std::array<char, kConversionBufferSize> buffer{};
    if (!lists().getUtf8(string, buffer.data(), kConversionBufferSize))
        return QString();
    return QString::fromUtf8(buffer.data());
}

QString ExtractAppName(const QString& path)
{
    const QString name = displayName(path);
    if (!name.isEmpty())
        return withoutAppSuffixes(name);
    // No file name to show (an empty path, or one that ends at the root):
    // the text after the last "/".
    return withoutAppSuffixes(path.section(QLatin1Char('/'), -1));
}

} // namespace RecentAppsHelper
