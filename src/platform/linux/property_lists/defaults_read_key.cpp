#include "platform/linux/property_lists/in_process_tools.h"

#include "platform/linux/core/bounded_file.h"
#include "platform/linux/property_lists/defaults_description.h"
#include "platform/linux/property_lists/plist_file.h"
#include "platform/system/preferences_folder.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace platform::linux_impl {

namespace {

// The answers for the last file read. Callers ask for several keys of one
// file in a row; a file of megabytes is then parsed once, not once per key.
// The file's bytes are compared, not its dates, so a change within the file
// system's timestamp granularity is still seen. Arrays and dictionaries are
// not kept: asking for one parses anew.
struct LastFile {
    QString path;
    QByteArray bytes;
    QHash<QString, QString> answers;
    QSet<QString> containers;
    QSet<QString> tooLarge;
};

// Within the preferences file's bounds, as the launcher's own reading.
std::optional<QVariant> parse(const QByteArray& bytes)
{
    const CNumericLocale cNumbers;
    return ParsePropertyList(bytes, PlistLimits{kMaxPreferencesElements, kMaxPreferencesFileBytes});
}

} // namespace

CommandResult ReadDefaultsKey(const QString& path, const QString& key)
{
    static QMutex guard;
    static LastFile last;
    const QMutexLocker lock(&guard);

    // Regular files only: a pipe in the file's place would wait for a writer
    // and hold the caller for good.
    const QByteArray bytes = ReadBoundedFile(path, kMaxPreferencesFileBytes).value_or(QByteArray());
    if (last.path != path || last.bytes != bytes) {
        last = LastFile{path, bytes, {}, {}, {}};
        const std::optional<QVariant> root = parse(bytes);
        const QVariantMap entries = root ? root->toMap() : QVariantMap();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (IsContainer(*it))
                last.containers.insert(it.key());
            else if (const std::optional<QString> text = DefaultsDescription(*it))
                last.answers.insert(it.key(), *text);
            else
                last.tooLarge.insert(it.key());
        }
    }

    if (const auto found = last.answers.constFind(key); found != last.answers.cend())
        return {0, *found + QLatin1Char('\n')};
    if (last.containers.contains(key) && !last.tooLarge.contains(key)) {
        if (const std::optional<QString> text = DefaultsDescription(parse(bytes)->toMap().value(key)))
            return {0, *text + QLatin1Char('\n')};
        last.tooLarge.insert(key);
    }
    if (last.tooLarge.contains(key))
        return {1, QStringLiteral("\nThe value of (%1, %2) is too large to print\n").arg(path, key)};
    return {1, QStringLiteral("\nThe domain/default pair of (%1, %2) does not exist\n").arg(path, key)};
}

} // namespace platform::linux_impl
