#include "platform/system/hidden_flag.h"

#include "platform/core/bounded_read.h"
#include "platform/core/errors.h"
#include "platform/core/file_replacement.h"
#include "platform/system/system_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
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
        // Only a plain file of the folder itself is read and written: a link
        // would carry the list in or out of the folder, and a pipe would
        // block the read. Every refusal is logged, as a failed save is.
        struct stat seen {};
        const bool listed = lstat(QFile::encodeName(listFile).constData(), &seen) == 0;
        if (!listed && errno != ENOENT)
            return logRefusal(listFile, QString::fromLocal8Bit(std::strerror(errno)));
        if (listed && S_ISLNK(seen.st_mode))
            return logRefusal(listFile, QStringLiteral("lien symbolique, laissé tel quel"));
        if (listed && !S_ISREG(seen.st_mode))
            return logRefusal(listFile, QStringLiteral("pas un fichier ordinaire, laissé tel quel"));

        QList<QByteArray> lines;
        QFile current;
        if (const int failure = listed ? OpenRegularFile(current, listFile) : ENOENT; failure != ENOENT) {
            if (failure != 0)
                return logRefusal(listFile, QString::fromLocal8Bit(std::strerror(failure)));
            // The file opened must be the one looked at: a link swapped in
            // since would have been followed.
            struct stat opened {};
            if (fstat(current.handle(), &opened) != 0 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino)
                return logRefusal(listFile, QStringLiteral("remplacé pendant la lecture, laissé tel quel"));
            std::optional<QByteArray> content = ReadAtMost(current, kMaxListBytes);
            if (!content) {
                // Read and written back whole, a list of that size would cost
                // as much memory and time as it has bytes.
                if (current.error() == QFileDevice::NoError)
                    SystemLogWrite(QStringLiteral("Liste .hidden trop volumineuse, laissée telle quelle : ") + listFile);
                return;
            }
            if (content->endsWith('\n'))
                content->chop(1);
            if (!content->isEmpty())
                lines = content->split('\n');
        }

        const qsizetype before = lines.size();
        if (hidden) {
            if (lines.contains(name))
                return;
            lines.append(name);
        } else {
            lines.removeAll(name);
            if (lines.size() == before)
                return;
        }

        // The list is also other programs': a failed save leaves it as it was.
        QByteArray content;
        for (const QByteArray& line : lines)
            content += line + '\n';
        try {
            // Checked above, but the folder may be others' to write: a link
            // put there since is refused, not followed.
            ReplaceFile(listFile, content, Links::Refuse);
        } catch (const IOError& error) {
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
