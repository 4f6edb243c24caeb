#include "platform/system/file_items.h"

#include "platform/core/errors.h"
#include "platform/system/system_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdlib>
#include <dirent.h>
#include <memory>

namespace platform {
namespace {

// Whether the name reads back as the very bytes it was decoded from. One that
// does not (not UTF-8) decodes with replacement characters, and would then
// name another file, one really called by those characters.
bool survivesDecoding(const QByteArray& name)
{
    return QFile::encodeName(QFile::decodeName(name)) == name;
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// How many of the folder's names decode to each text, counting only names
// that survive decoding; the others are logged.
QHash<QString, int> namesThatSurvive(const QString& folder)
{
    QHash<QString, int> names;
    const std::unique_ptr<DIR, DirCloser> dir(opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        if (survivesDecoding(name))
            ++names[QFile::decodeName(name)];
        else
            SystemLogWrite(QStringLiteral("Élément ignoré: ") + QFile::decodeName(name)
                           + QStringLiteral(" - nom de fichier illisible"));
    }
    return names;
}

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
        // A name that is not UTF-8 is left out: its decoded path would stand
        // for another file. Each listed text is kept as many times as real
        // names spell it.
        QHash<QString, int> survivors = namesThatSurvive(folder);
        QStringList paths;
        paths.reserve(entries.size());
        for (const QFileInfo& entry : entries) {
            int& left = survivors[entry.fileName()];
            if (left == 0)
                continue;
            --left;
            paths.append(entry.absoluteFilePath());
        }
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
        // Resolved by the system, so that a target whose name is not UTF-8
        // is seen as such rather than decoded into another file's path.
        const std::unique_ptr<char, decltype(&std::free)> target(realpath(QFile::encodeName(path).constData(), nullptr),
                                                                 &std::free);
        if (!target || !survivesDecoding(QByteArray(target.get())))
            return QString();
        return QFile::decodeName(target.get());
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
