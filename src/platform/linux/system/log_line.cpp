#include "platform/linux/system/log_line.h"

#include <unicode/uchar.h>

namespace platform::linux_impl {

namespace {

struct CodePoint {
    char32_t value;
    qsizetype units;
};

// The code point at index, or the surrogate there alone when it is not the
// first half of a pair.
CodePoint codePointAt(QStringView text, qsizetype index)
{
    const char16_t unit = text[index].unicode();
    if (QChar::isHighSurrogate(unit) && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(unit, text[index + 1].unicode()), 2};
    return {unit, 1};
}

bool has(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(UChar32(c), property);
}

// Unicode's own sets rather than a list of ours, so that a character added to
// them is escaped with the next ICU: a name holding one would read as another.
// The emoji selector after a pictograph that is text by default shows, as a
// colour emoji: the log's own warnings begin with one ("⚠️").
bool drawsNothing(char32_t c, char32_t previous)
{
    if (c == 0xfe0f && has(previous, UCHAR_EXTENDED_PICTOGRAPHIC) && !has(previous, UCHAR_EMOJI_PRESENTATION))
        return false;
    return u_charType(UChar32(c)) == U_FORMAT_CHAR || has(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// ASCII is settled without a call into ICU: most lines are ASCII throughout.
bool needsEscape(char32_t c, char32_t previous)
{
    if (c < 0x7f)
        return c < 0x20 || c == '\\';
    return c <= 0x9f || c == 0x2028 || c == 0x2029 || QChar::isSurrogate(c) || drawsNothing(c, previous);
}

void appendEscape(QString& line, char32_t c)
{
    if (c == '\\')
        line += QLatin1String("\\\\");
    else if (c == '\n')
        line += QLatin1String("\\n");
    else if (c == '\r')
        line += QLatin1String("\\r");
    else if (c == '\t')
        line += QLatin1String("\\t");
    else if (c < 0x80)
        line += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    else if (c <= 0xffff)
        line += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    else
        line += QStringLiteral("\\U%1").arg(uint(c), 8, 16, QLatin1Char('0'));
}

} // namespace

QString OneLogLine(const QString& line)
{
    const QStringView text(line);
    qsizetype index = 0;
    char32_t previous = 0;
    while (index < text.size()) {
        const CodePoint c = codePointAt(text, index);
        if (needsEscape(c.value, previous))
            break;
        previous = c.value;
        index += c.units;
    }
    if (index == text.size())
        return line;
    QString escaped = text.first(index).toString();
    escaped.reserve(text.size() + 16);
    while (index < text.size()) {
        const CodePoint c = codePointAt(text, index);
        if (needsEscape(c.value, previous))
            appendEscape(escaped, c.value);
        else
            escaped.append(text.sliced(index, c.units));
        previous = c.value;
        index += c.units;
    }
    return escaped;
}

} // namespace platform::linux_impl
