#include "platform/system/hidden_flag.h"

#include "platform/core/errors.h"
#include "platform/core/file_replacement.h"
#include "platform/system/system_log.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <optional>
#include <sys/stat.h>

// File managers hide the names that the `.hidden` file of a folder lists,
// one exact name a line.

namespace platform {
namespace {

// A folder's list names a few applications; one past this is left alone.
constexpr qint64 kMaxListBytes = 1024 * 1024;

void logRefusal(const QString& listFile, const QString& reason)
{
    SystemLogWrite(QStringLiteral("Erreur sauvegarde liste .hidden: ") + listFile + QStringLiteral(": ") + reason);
}

// Says why a list that was not read is left as it was. The read refuses
// anything but a plain file of the folder itself (a link would carry the
// list in or out of the folder, a pipe would block the read); what is there
// now tells which it met.
void logUnread(const QString& listFile, const IOError& error)
{
    const int code = error.errorNumber();
    // Read and written back whole, a list past the bound would cost as much
    // memory and time as it has bytes.
    if (code == EFBIG)
        return SystemLogWrite(QStringLiteral("Liste .hidden trop volumineuse, laissée telle quelle : ") + listFile);
    struct stat seen {};
    const bool there = lstat(QFile::encodeName(listFile).constData(), &seen) == 0;
    if (there && S_ISLNK(seen.st_mode))
        return logRefusal(listFile, QStringLiteral("lien symbolique, laissé tel quel"));
    if (there && !S_ISREG(seen.st_mode))
        return logRefusal(listFile, QStringLiteral("pas un fichier ordinaire, laissé tel quel"));
    // A plain file now, but not what the read met.
    if (code == EINVAL || code == EISDIR)
        return logRefusal(listFile, QStringLiteral("remplacé pendant la lecture, laissé tel quel"));
    SystemLogWrite(QStringLiteral("Erreur sauvegarde liste .hidden: ") + error.message());
}

// `current` with `name` listed or no longer listed; nothing when it already
// is as asked. Every other line stays as it was.
std::optional<QByteArray> changedList(std::optional<QByteArray> current, const QByteArray& name, bool hidden)
{
    QList<QByteArray> lines;
    if (current) {
        if (current->endsWith('\n'))
            current->chop(1);
        if (!current->isEmpty())
            lines = current->split('\n');
        current.reset();
    }
    const qsizetype before = lines.size();
    if (hidden) {
        if (lines.contains(name))
            return std::nullopt;
        lines.append(name);
    } else {
        lines.removeAll(name);
        if (lines.size() == before)
            return std::nullopt;
    }
    QByteArray content;
    for (const QByteArray& line : lines)
        content += line + '\n';
    return content;
}

QByteArray withoutTrailingSlashes(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

class DotHiddenFile final : public HiddenFlag {
public:
    void setHidden(const QString& path, bool hidden) override
    {
        const QByteArray native = withoutTrailingSlashes(QFile::encodeName(path));
        const QFileInfo item(QFile::decodeName(native));
        const QByteArray name = QFile::encodeName(item.fileName());
        // A name with a line break cannot be listed; one that is not there
        // has nothing to mark.
        if (name.isEmpty() || name.contains('\n') || !item.exists())
            return;
        const QString listFile = item.absolutePath() + QStringLiteral("/.hidden");
        // The change goes to the list as the file holds it, under the
        // folder's lock, so that another launcher's hide saved meanwhile is
        // kept. The list is also other programs': a failed save leaves it as
        // it was. The folder may be others' to write: a link there is neither
        // read nor followed.
        bool listRead = false;
        try {
            UpdateFile(
                listFile, kMaxListBytes,
                [&](std::optional<QByteArray> current) {
                    listRead = true;
                    return changedList(std::move(current), name, hidden);
                },
                Links::Refuse);
        } catch (const IOError& error) {
            if (!listRead)
                return logUnread(listFile, error);
            SystemLogWrite(QStringLiteral("Erreur sauvegarde liste .hidden: ") + error.message());
        }
    }
};

} // namespace

template <>
HiddenFlag& defaultImplementation<HiddenFlag>()
{
    static DotHiddenFile flag;
    return flag;
}

} // namespace platform
