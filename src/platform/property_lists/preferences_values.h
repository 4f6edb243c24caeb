#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// One value of the preferences file's top dictionary: what the defaults
// tool prints for it (for a loader), or what a writer needs to carry it over
// in its own type. Each costs its work on a large value: only the one asked
// for is made.
enum class ValueForm { Printed, Stored };

struct StoredValue {
    enum class Kind { Integer, Real, Boolean, String, Other };
    Kind kind = Kind::Other;
    qint64 integer = 0;
    double real = 0;
    bool boolean = false;
    // Stored: a string's bytes as stored, UTF-8 or not; for any other kind
    // (a date, data, an array, a dictionary) the value's element as the
    // property-list library writes it in XML, its line end included, empty
    // when that text could pass 1 MB.
    QByteArray bytes;
    // Printed: what "defaults read PATH KEY" prints for the value, without
    // its line end; nothing when the tool refuses to print it (past 1 MB).
    std::optional<QString> printed;
};

struct PreferencesValues {
    // The keys asked for that the top dictionary holds.
    QHash<QString, StoredValue> values;
    // The string items of the array under the array key, each as stored,
    // other items left out; nothing when that key holds no array.
    std::optional<QList<QByteArray>> strings;
};

// Parses a preferences file's bytes, an XML or binary property list, once,
// within the file's bounds (preferences_folder.h), and takes what is asked
// for: the values of `keys` in `form`, and the strings of `arrayKey`'s array
// when it is not empty. Nothing when the bytes are no property list within
// those bounds; a list whose root is no dictionary holds none of the keys.
std::optional<PreferencesValues> ReadPreferencesValues(const QByteArray& bytes, const QStringList& keys,
                                                       ValueForm form, const QString& arrayKey = QString());

// Whether the bytes are a binary property list (else they are text).
bool IsBinaryPropertyList(const QByteArray& bytes);

} // namespace platform
