#include "platform/file_items.h"

#include "platform/errors.h"

#include <QDir>
#include <QFileInfo>

namespace platform {
namespace {

class LinuxFileItems final : public FileItems {
public:
    QStringList children(const QString& folder) override
    {
        const QDir dir(folder);
        if (!dir.exists() || !dir.isReadable())
            throw IOError(QStringLiteral("Impossible de lire le dossier ") + folder);
        // Hidden names and broken links are items too; names sorted as a file manager shows them.
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
        QStringList paths;
        paths.reserve(entries.size());
        for (const QFileInfo& entry : entries)
            paths.append(entry.absoluteFilePath());
        return paths;
    }

    // Aliases are symbolic links here.
    QString resolveAlias(const QString& path) override
    {
        const QFileInfo item(path);
        if (!item.isSymLink())
            return path;
        if (!item.exists()) // broken, or a loop
            return QString();
        return item.canonicalFilePath();
    }

    // The file name with the ".app" extension hidden, as file managers show bundles.
    QString displayName(const QString& path) override
    {
        const QString name = QFileInfo(path).fileName();
        const QString extension = QStringLiteral(".app");
        if (name.size() > extension.size() && name.endsWith(extension, Qt::CaseInsensitive))
            return name.chopped(extension.size());
        return name;
    }
};

} // namespace

template <>
FileItems& defaultImplementation<FileItems>()
{
    static LinuxFileItems items;
    return items;
}

} // namespace platform
