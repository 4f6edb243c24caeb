#pragma once

#include "platform/core/service.h"

#include <QString>
#include <QStringList>

namespace platform {

// Items of the file system as the file manager presents them.
class FileItems {
public:
    virtual ~FileItems() = default;
    // Paths of the items directly inside a folder, in the order the file
    // manager lists them, aliases unresolved. Throws IOError when the folder
    // cannot be listed.
    virtual QStringList children(const QString& folder) = 0;
    // The item an alias stands for; any other item is given back unchanged.
    // Empty when the alias cannot be resolved.
    virtual QString resolveAlias(const QString& path) = 0;
    // The name the file manager shows for an item.
    virtual QString displayName(const QString& path) = 0;
};

template <>
FileItems& defaultImplementation<FileItems>();

} // namespace platform
