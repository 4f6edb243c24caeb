#pragma once

#include <QString>

namespace platform::linux_impl {

// The text as one line of the log, readable in a terminal: control
// characters (C0, DEL and C1), the Unicode line and paragraph separators and
// the format controls that reorder or hide text (bidi overrides, isolates and
// marks, zero-width characters) written as escapes ("\n", "\r", "\t",
// "\x1b", "\u009b", "\u2028", "\u202e"), and the
// backslash doubled so that an escape is never confused with the text
// "\n". Everything else, accents and symbols among it, stays as it is.
QString OneLogLine(const QString& text);

} // namespace platform::linux_impl
