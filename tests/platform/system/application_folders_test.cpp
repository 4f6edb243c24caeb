#include "platform/system/application_folders.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplicationFolders, SystemRootPrefixesBothFolders)
{
    const QByteArray saved = qgetenv("MOXEL_SYSTEM_ROOT");
    const struct {
        const char* root; // nullptr: unset
        const char* system;
        const char* applications;
    } rows[] = {
        {nullptr, "/System/Applications/", "/Applications"},
        {"", "/System/Applications/", "/Applications"},
        {"/tmp/sample", "/tmp/sample/System/Applications/", "/tmp/sample/Applications"},
        {"/tmp/sample/", "/tmp/sample/System/Applications/", "/tmp/sample/Applications"},
    };
    platform::ApplicationFolders& folders = platform::use<platform::ApplicationFolders>();
    for (const auto& row : rows) {
        if (row.root)
            qputenv("MOXEL_SYSTEM_ROOT", row.root);
        else
            qunsetenv("MOXEL_SYSTEM_ROOT");
        EXPECT_EQ(folders.systemApplicationsFolder(), row.system) << (row.root ? row.root : "unset");
        EXPECT_EQ(folders.applicationsFolder(), row.applications) << (row.root ? row.root : "unset");
    }
    if (saved.isNull())
        qunsetenv("MOXEL_SYSTEM_ROOT");
    else
        qputenv("MOXEL_SYSTEM_ROOT", saved);
}

} // namespace
