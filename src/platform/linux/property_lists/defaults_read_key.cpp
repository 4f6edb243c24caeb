#include "platform/linux/property_lists/in_process_tools.h"

#include "platform/linux/core/bounded_file.h"
#include "platform/property_lists/preferences_values.h"
#include "platform/system/preferences_folder.h"

namespace platform::linux_impl {

CommandResult ReadDefaultsKey(const QString& path, const QString& key)
{
    // Regular files only: a pipe in the file's place would wait for a writer
    // and hold the caller for good.
    const QByteArray bytes = ReadBoundedFile(path, kMaxPreferencesFileBytes).value_or(QByteArray());
    const std::optional<PreferencesValues> values = ReadPreferencesValues(bytes, {key}, ValueForm::Printed);
    if (const auto found = values ? values->values.constFind(key) : QHash<QString, StoredValue>::const_iterator();
        values && found != values->values.cend()) {
        if (found->printed)
            return {0, *found->printed + QLatin1Char('\n')};
        return {1, QStringLiteral("\nThe value of (%1, %2) is too large to print\n").arg(path, key)};
    }
    return {1, QStringLiteral("\nThe domain/default pair of (%1, %2) does not exist\n").arg(path, key)};
}

} // namespace platform::linux_impl
