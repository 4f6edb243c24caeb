#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform::linux_impl {

// The target path held in macOS bookmark data ("book" blobs): the components
// of the path entry joined after a leading "/". Nothing when the data holds no
// well-formed path, or a path longer than the system's paths can be. Any bytes
// are safe to pass: every offset is checked against the data's end, and
// references never lead back into a walk already made.
std::optional<QString> ReadBookmarkPath(const QByteArray& bookmark);

} // namespace platform::linux_impl
