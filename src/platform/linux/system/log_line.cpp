#include "platform/linux/system/log_line.h"

#include <algorithm>

namespace platform::linux_impl {

namespace {

// The Unicode format controls that reorder or hide text: a name holding a
// right-to-left override would read as another name in a viewer.
bool reordersOrHides(char16_t c)
{
    return c == 0x061c || (c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e)
        || (c >= 0x2060 && c <= 0x2069) || c == 0xfeff;
}

bool needsEscape(char16_t c)
{
    return c < 0x20 || c == '\\' || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029 || reordersOrHides(c);
}

} // namespace

QString OneLogLine(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return needsEscape(c.unicode()); }))
        return text;
    QString line;
    line.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (!needsEscape(code))
            line += c;
        else if (code == '\\')
            line += QLatin1String("\\\\");
        else if (code == '\n')
            line += QLatin1String("\\n");
        else if (code == '\r')
            line += QLatin1String("\\r");
        else if (code == '\t')
            line += QLatin1String("\\t");
        else if (code < 0x80)
            line += QStringLiteral("\\x%1").arg(uint(code), 2, 16, QLatin1Char('0'));
        else
            line += QStringLiteral("\\u%1").arg(uint(code), 4, 16, QLatin1Char('0'));
    }
    return line;
}

} // namespace platform::linux_impl
