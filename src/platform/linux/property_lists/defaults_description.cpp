#include "platform/linux/property_lists/defaults_description.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace platform::linux_impl {

namespace {

// The longest answer printed; a longer one fails instead of being built.
constexpr qsizetype kMaxDescriptionChars = 1024 * 1024;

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

// A value's text, written once into one buffer: nested containers indent
// each line by their depth, so a text built level by level would be copied
// again at every level. Writing stops once the text passes the bound.
class Description {
public:
    std::optional<QString> of(const QVariant& value)
    {
        text_.clear();
        overflow_ = false;
        write(value, 0);
        if (full())
            return std::nullopt;
        return text_;
    }

private:
    bool full() const { return overflow_ || text_.size() > kMaxDescriptionChars; }

    void indent(int depth) { text_.resize(text_.size() + 4 * depth, QLatin1Char(' ')); }

    void writeNested(const QVariant& value, int depth)
    {
        if (value.typeId() == QMetaType::QString)
            text_ += quotedIfNeeded(value.toString());
        else
            write(value, depth);
    }

    void write(const QVariant& value, int depth)
    {
        switch (value.typeId()) {
        case QMetaType::Bool:
            text_ += value.toBool() ? QLatin1Char('1') : QLatin1Char('0');
            break;
        case QMetaType::LongLong:
            text_ += QString::number(value.toLongLong());
            break;
        case QMetaType::Double:
            // The shortest text that reads back as the very same double.
            text_ += QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        case QMetaType::QString:
            text_ += value.toString();
            break;
        case QMetaType::QDateTime:
            text_ += value.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
            break;
        case QMetaType::QByteArray: {
            const QByteArray data = value.toByteArray();
            if (text_.size() + 2 * data.size() > kMaxDescriptionChars) {
                overflow_ = true;
                break;
            }
            text_ += QStringLiteral("{length = %1, bytes = 0x%2}").arg(data.size()).arg(QString::fromLatin1(data.toHex()));
            break;
        }
        case QMetaType::QVariantList: {
            const QVariantList items = value.toList();
            text_ += QStringLiteral("(\n");
            for (qsizetype i = 0; i < items.size() && !full(); ++i) {
                if (i)
                    text_ += QStringLiteral(",\n");
                indent(depth + 1);
                writeNested(items[i], depth + 1);
            }
            if (!items.isEmpty())
                text_ += QLatin1Char('\n');
            indent(depth);
            text_ += QLatin1Char(')');
            break;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap map = value.toMap();
            text_ += QStringLiteral("{\n");
            for (auto it = map.cbegin(); it != map.cend() && !full(); ++it) {
                indent(depth + 1);
                text_ += quotedIfNeeded(it.key()) + QStringLiteral(" = ");
                writeNested(it.value(), depth + 1);
                text_ += QStringLiteral(";\n");
            }
            indent(depth);
            text_ += QLatin1Char('}');
            break;
        }
        default:
            break;
        }
    }

    QString text_;
    bool overflow_ = false;
};

} // namespace

CNumericLocale::CNumericLocale()
{
    const locale_t current = uselocale(locale_t(nullptr));
    const locale_t base = duplocale(current);
    c_ = base ? newlocale(LC_NUMERIC_MASK, "C", base) : locale_t(nullptr);
    if (!c_ && base)
        freelocale(base);
    previous_ = c_ ? uselocale(c_) : locale_t(nullptr);
}

CNumericLocale::~CNumericLocale()
{
    if (!c_)
        return;
    uselocale(previous_);
    freelocale(c_);
}

std::optional<QString> DefaultsDescription(const QVariant& value)
{
    return Description().of(value);
}

bool IsContainer(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QVariantMap;
}

} // namespace platform::linux_impl
