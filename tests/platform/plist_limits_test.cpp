#include "platform/command_runner.h"
#include "platform/linux/plist_file.h"
#include "sample_bundles/sample_bundles.h"
#include "support/hostile_plists.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::linux_impl::ParsePropertyList;

TEST(PlistLimits, HostileListsAreRefusedInsteadOfCrashingOrStalling)
{
    const struct {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"an XML list nested a million deep (15 MB) overflows the stack", NestedXmlPlist(1'000'000)},
        {"a binary list nested a hundred thousand deep overflows the stack", NestedBinaryPlist(100'000)},
        {"a binary list of 400 bytes doubling at 40 levels never ends", NestedBinaryPlist(40, 2)},
        {"just past the depth allowed", NestedXmlPlist(513)},
    };
    for (const auto& row : rows)
        EXPECT_FALSE(ParsePropertyList(row.bytes).has_value()) << row.what;

    QByteArray loop = NestedBinaryPlist(3);
    loop[8 + 5 + 4] = 0; // the second array's reference (its last byte) points back to the first
    EXPECT_FALSE(ParsePropertyList(loop).has_value()) << "an array that contains itself";
}

TEST(PlistLimits, ListsWithinTheLimitsStillParse)
{
    EXPECT_TRUE(ParsePropertyList(NestedXmlPlist(512)).has_value());
    EXPECT_TRUE(ParsePropertyList(NestedBinaryPlist(512)).has_value());
    EXPECT_TRUE(ParsePropertyList(NestedBinaryPlist(16, 2)).has_value()) << "65,535 nodes expanded";
    const auto empty = ParsePropertyList("<plist><array><array/><dict/></array></plist>");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->toList().size(), 2);
}

TEST(PlistLimits, ThePlutilStandInRefusesThemToo)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Info.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(path, NestedBinaryPlist(40, 2)));
    const platform::CommandResult result =
        RunCommand({"plutil", "-extract", "LSApplicationCategoryType", "xml1", "-o", "-", path});
    EXPECT_NE(result.exitCode, 0);
}

} // namespace
