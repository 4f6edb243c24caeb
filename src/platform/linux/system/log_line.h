#pragma once

#include <QString>

namespace platform::linux_impl {

// The text as one line of the log, readable in a terminal: control
// characters (C0, DEL and C1) and the Unicode line and paragraph separators
// written as escapes ("\n", "\r", "\t", "\x1b", "\u009b", "\u2028"), and the
// backslash doubled so that an escape is never confused with the text
// "\n". Everything else, accents and symbols among it, stays as it is.
QString OneLogLine(const QString& text);

} // namespace platform::linux_impl
