#include "platform/linux/in_process_tools.h"

#include "platform/linux/bounded_file.h"
#include "platform/linux/plist_file.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <locale.h>

namespace platform::linux_impl {

namespace {

// Preferences files hold kilobytes; tens of megabytes are still read whole.
constexpr qint64 kMaxPreferencesBytes = 512 * 1024 * 1024;

// libplist reads reals with strtod, which follows the locale's decimal mark:
// under a French locale "0.5" would read as 0. Parsing runs with the C
// numeric conventions on this thread only.
class CNumericLocale {
public:
    CNumericLocale()
    {
        const locale_t current = uselocale(locale_t(nullptr));
        const locale_t base = duplocale(current);
        c_ = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
        if (!c_ && base)
            freelocale(base);
        previous_ = c_ ? uselocale(c_) : locale_t(nullptr);
    }
    ~CNumericLocale()
    {
        if (!c_)
            return;
        uselocale(previous_);
        freelocale(c_);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_ = nullptr;
    locale_t previous_ = nullptr;
};

QString describe(const QVariant& value, int depth);

// Old-style property-list text, as the tool prints arrays and dictionaries.
QString quotedIfNeeded(const QString& text)
{
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_.$/:-]+$"));
    if (bare.match(text).hasMatch())
        return text;
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString describeNested(const QVariant& value, int depth)
{
    if (value.typeId() == QMetaType::QString)
        return quotedIfNeeded(value.toString());
    return describe(value, depth);
}

QString describe(const QVariant& value, int depth)
{
    const QString indent(4 * depth, QLatin1Char(' '));
    const QString inner(4 * (depth + 1), QLatin1Char(' '));
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        // The shortest text that reads back as the very same double.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QDateTime:
        return value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    case QMetaType::QByteArray: {
        const QByteArray data = value.toByteArray();
        return QStringLiteral("{length = %1, bytes = 0x%2}").arg(data.size()).arg(QString::fromLatin1(data.toHex()));
    }
    case QMetaType::QVariantList: {
        QStringList items;
        for (const QVariant& item : value.toList())
            items.append(inner + describeNested(item, depth + 1));
        return QStringLiteral("(\n") + items.join(QStringLiteral(",\n")) + (items.isEmpty() ? "" : "\n") + indent
               + QLatin1Char(')');
    }
    case QMetaType::QVariantMap: {
        QString text = QStringLiteral("{\n");
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            text += inner + quotedIfNeeded(it.key()) + QStringLiteral(" = ") + describeNested(it.value(), depth + 1)
                    + QStringLiteral(";\n");
        return text + indent + QLatin1Char('}');
    }
    default:
        return QString();
    }
}

bool isContainer(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap;
}

// The answers for the last file read. Callers ask for several keys of one
// file in a row; a file of tens of megabytes is then parsed once, not once
// per key. The file's bytes are compared, not its dates, so a change within
// the file system's timestamp granularity is still seen. Arrays and
// dictionaries are not kept: asking for one parses anew.
struct LastFile {
    QString path;
    QByteArray bytes;
    QHash<QString, QString> answers;
    QSet<QString> containers;
};

std::optional<QVariant> parse(const QByteArray& bytes)
{
    CNumericLocale cNumbers;
    return ParsePropertyList(bytes);
}

} // namespace

CommandResult ReadDefaultsKey(const QString& path, const QString& key)
{
    static QMutex guard;
    static LastFile last;
    const QMutexLocker lock(&guard);

    // Regular files only: a pipe in the file's place would wait for a writer
    // and hold the start-up for good.
    const QByteArray bytes = ReadBoundedFile(path, kMaxPreferencesBytes).value_or(QByteArray());
    if (last.path != path || last.bytes != bytes) {
        last = LastFile{path, bytes, {}, {}};
        const std::optional<QVariant> root = parse(bytes);
        const QVariantMap entries = root ? root->toMap() : QVariantMap();
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            if (isContainer(*it))
                last.containers.insert(it.key());
            else
                last.answers.insert(it.key(), describe(*it, 0));
        }
    }

    if (const auto found = last.answers.constFind(key); found != last.answers.cend())
        return {0, *found + QLatin1Char('\n')};
    if (last.containers.contains(key))
        return {0, describe(parse(bytes)->toMap().value(key), 0) + QLatin1Char('\n')};
    return {1, QStringLiteral("\nThe domain/default pair of (%1, %2) does not exist\n").arg(path, key)};
}

} // namespace platform::linux_impl
