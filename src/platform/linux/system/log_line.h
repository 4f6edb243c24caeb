#pragma once

#include <QString>

namespace platform::linux_impl {

// The text as one line of the log, readable in a terminal, where a name can
// neither forge a line nor pass for another. Written as escapes: the control
// characters (C0, DEL and C1), the Unicode line and paragraph separators, and
// every character that draws nothing as Unicode's data has it, that is each
// format character (general category Cf: bidi controls, zero-width
// characters, tags) and each default-ignorable code point (soft hyphen,
// fillers, variation selectors, the ones not yet assigned), save the emoji
// selector U+FE0F right after a pictograph that is text by default ("⚠️"),
// which it turns into a colour emoji. A code unit below U+0080 is written
// "\n", "\r", "\t" or "\x1b", a code point of the first plane "\u00ad", one
// past it "\U000e0100" (eight digits), and a surrogate that is not half of a
// pair "\ud83d". The backslash is doubled, so that an escape is never
// confused with the text "\n". Everything else, accents, symbols and emojis
// among it, stays as it is.
QString OneLogLine(const QString& text);

} // namespace platform::linux_impl
