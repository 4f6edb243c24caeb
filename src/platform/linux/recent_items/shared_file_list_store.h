#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace platform::linux_impl {

// The items of a shared-file-list store (`.sfl2`, `.sfl3`: a keyed archive in
// a binary property list), in stored order, the first 1,000 at most: each
// item's bookmark data, empty when the item has none. Nothing when the file
// cannot be read or is not such a store.
std::optional<QList<QByteArray>> ReadSharedFileListStore(const QString& path);

} // namespace platform::linux_impl
