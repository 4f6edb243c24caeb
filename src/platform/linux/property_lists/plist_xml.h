#pragma once

#include <QByteArray>
#include <optional>

#include <plist/plist.h>

namespace platform::linux_impl {

struct PlistXml {
    // The whole document libplist writes for the value, from "<?xml" to
    // "</plist>"; nothing when it is too large or libplist wrote nothing.
    std::optional<QByteArray> text;
    bool tooLarge = false;
};

// A value written as an XML property list by libplist, refused before
// writing when the text could pass `maxBytes`: a deep list indents every line
// by its depth, so a value of a few kilobytes can print as gigabytes. A
// string holding a NUL is refused too: libplist copies strings only up to
// their first NUL and would then write past the copy's end.
PlistXml PlistValueAsXml(plist_t value, qint64 maxBytes);

} // namespace platform::linux_impl
