#include "platform/command_runner.h"
#include "sample_bundles/sample_bundles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

platform::CommandResult extract(const QString& key, const QString& path)
{
    return RunCommand({"plutil", "-extract", key, "xml1", "-o", "-", path});
}

const QString kXmlValue = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<string>public.app-category.puzzle-games</string>\n"
    "</plist>\n");

TEST(PlutilTool, ExtractsAValueAsASmallXmlPropertyList)
{
    QTemporaryDir root;
    for (bool binary : {false, true}) {
        const QString path = root.filePath(binary ? "Nom \"étrange\" $HOME.plist" : "xml.plist");
        ASSERT_TRUE(sample_bundles::WriteFile(
            path, sample_bundles::InfoPlist({"A.app", "org.a", "public.app-category.puzzle-games", binary})));
        const platform::CommandResult result = extract("LSApplicationCategoryType", path);
        EXPECT_EQ(result.exitCode, 0) << binary;
        EXPECT_EQ(result.output, kXmlValue) << binary;
    }
}

TEST(PlutilTool, FollowsAKeyPath)
{
    QTemporaryDir root;
    const QString path = root.filePath("nested.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(path, "<plist><dict><key>a</key><dict><key>b</key><array><integer>1</integer>"
                                                "<string>deux</string></array></dict></dict></plist>"));
    EXPECT_TRUE(extract("a.b.1", path).output.contains("<string>deux</string>"));
    EXPECT_TRUE(extract("a.b.0", path).output.contains("<integer>1</integer>"));
    EXPECT_NE(extract("a.b.2", path).exitCode, 0);
    EXPECT_NE(extract("a.c", path).exitCode, 0);
}

TEST(PlutilTool, FailsWithAMessageWhenThereIsNoValue)
{
    QTemporaryDir root;
    const QString withoutKey = root.filePath("without.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(withoutKey, sample_bundles::InfoPlist({"A.app", "org.a", "", true})));
    const QString notAPlist = root.filePath("text.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(notAPlist, "bplist00 but nothing more"));
    const QString empty = root.filePath("empty.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(empty, ""));
    for (const QString& path : {withoutKey, notAPlist, empty, root.filePath("missing.plist"), root.path()}) {
        const platform::CommandResult result = extract("LSApplicationCategoryType", path);
        EXPECT_EQ(result.exitCode, 1) << qPrintable(path);
        EXPECT_FALSE(result.output.contains("<string>")) << qPrintable(path);
        EXPECT_TRUE(result.output.startsWith(path)) << qPrintable(result.output);
    }
    EXPECT_EQ(RunCommand({"plutil", "-extract", "K", "json", "-o", "-", withoutKey}).exitCode, 1);
    EXPECT_EQ(RunCommand({"plutil", "-lint", withoutKey}).exitCode, 1);
}

} // namespace
