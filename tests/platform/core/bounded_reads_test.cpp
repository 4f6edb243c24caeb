#include "platform/icons/workspace_icons.h"
#include "platform/linux/recent_items/shared_file_list_store.h"
#include "platform/property_lists/bundle_info.h"
#include "platform/property_lists/command_runner.h"
#include "sample_bundles/sample_bundles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Says it is empty and holds eight bytes for every page of the address
// space: terabytes, for a reader that reads to the end.
const QString kEndless = QStringLiteral("/proc/self/pagemap");

class BoundedReads : public testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(kEndless).isFile())
            GTEST_SKIP() << "no /proc here";
    }

    // A symbolic link at `path` under the test's folder to the endless file.
    QString endlessAt(const QString& path)
    {
        const QString link = root.filePath(path);
        QDir().mkpath(QFileInfo(link).absolutePath());
        EXPECT_TRUE(QFile::link(kEndless, link));
        return link;
    }

    QTemporaryDir root;
};

TEST_F(BoundedReads, AFileThatCallsItselfEmptyIsReadNoFurtherThanTheBound)
{
    const QString bundle = root.filePath("Lien.app");
    endlessAt("Lien.app/Contents/Info.plist");
    EXPECT_TRUE(platform::defaultImplementation<platform::BundleInfo>().bundleIdentifier(bundle).isEmpty());
    EXPECT_EQ(RunCommand({"plutil", "-extract", "LSApplicationCategoryType", "xml1", "-o", "-",
                          bundle + "/Contents/Info.plist"})
                  .exitCode,
              1);

    ASSERT_TRUE(sample_bundles::WriteFile(root.filePath("Icône.app/Contents/Info.plist"),
                                          "<plist><dict><key>CFBundleIconFile</key><string>AppIcon</string>"
                                          "</dict></plist>"));
    endlessAt("Icône.app/Contents/Resources/AppIcon.icns");
    EXPECT_FALSE(platform::defaultImplementation<platform::WorkspaceIcons>().iconForFile(root.filePath("Icône.app")));

    EXPECT_NE(RunCommand({"defaults", "read", endlessAt("Preferences/fr.moxel.launcher.plist"), "NombreLignes"})
                  .exitCode,
              0);
    EXPECT_FALSE(platform::linux_impl::ReadSharedFileListStore(endlessAt("com.apple.LSSharedFileList.RecentApplications.sfl2")));
}

} // namespace
