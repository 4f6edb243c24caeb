#include "platform/linux/property_lists/plist_file.h"
#include "platform/linux/property_lists/plist_limits.h"
#include "platform/property_lists/command_runner.h"
#include "sample_bundles/sample_bundles.h"
#include "support/hostile_plists.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::linux_impl::ParsePropertyList;
using platform::linux_impl::PlistWithinLimits;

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
        {"a dictionary key holding a NUL makes libplist's key getter abort", NulKeyPlist()},
        {"2^18 references to one 64 KB data object would be copied to 16 GB", SharedDataPlist(512, 2, 64 * 1024)},
        {"a chain 480 deep above 2^18 leaves", DeepWidePlist("NombreLignes", 480, 18)},
    };
    for (const auto& row : rows) {
        // Asked first: parsing a list that the limits let through may not end.
        ASSERT_FALSE(PlistWithinLimits(row.bytes)) << row.what;
        EXPECT_FALSE(ParsePropertyList(row.bytes).has_value()) << row.what;
    }

    QByteArray loop = NestedBinaryPlist(3);
    loop[8 + 5 + 4] = 0; // the second array's reference (its last byte) points back to the first
    EXPECT_FALSE(ParsePropertyList(loop).has_value()) << "an array that contains itself";
}

TEST(PlistLimits, ListsWithinTheLimitsStillParse)
{
    EXPECT_TRUE(ParsePropertyList(NestedXmlPlist(512)).has_value());
    EXPECT_TRUE(ParsePropertyList(NestedBinaryPlist(512)).has_value());
    EXPECT_TRUE(ParsePropertyList(NestedBinaryPlist(16, 2)).has_value()) << "65,535 nodes expanded";
    const auto shared = ParsePropertyList(SharedDataPlist(16, 2, 1024));
    ASSERT_TRUE(shared.has_value()) << "256 copies of a kilobyte";
    EXPECT_EQ(shared->toList().value(15).toList().value(15).toByteArray(), QByteArray(1024, 'x'));
    const auto empty = ParsePropertyList("<plist><array><array/><dict/></array></plist>");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->toList().size(), 2);
}

TEST(PlistLimits, EachLimitLetsItsBoundThroughAndRefusesOnePast)
{
    using namespace platform::linux_impl;
    const auto xmlArrayOf = [](const QByteArray& element, qint64 count) {
        return "<plist><array>" + element.repeated(count) + "</array></plist>";
    };
    const auto xmlString = [](qint64 bytes) { return "<plist><string>" + QByteArray(bytes, 'x') + "</string></plist>"; };
    // The plist and array elements are nodes too.
    const qint64 leaves = kMaxPlistNodes - 2;
    // Strings, keys and data count at every reference: 1,024 references to one object.
    const qint64 shared = kMaxPlistBytes / 1024;
    const struct {
        const char* what;
        QByteArray bytes;
        bool parses;
    } rows[] = {
        {"an XML list of as many elements as nodes allowed", xmlArrayOf("<true/>", leaves), true},
        {"an XML list of one element more", xmlArrayOf("<true/>", leaves + 1), false},
        {"an XML list as large as the text allowed", xmlString(kMaxPlistBytes - 32), true},
        {"an XML list one byte larger", xmlString(kMaxPlistBytes - 31), false},
        {"a binary list whose shared data adds up to the bytes allowed", SharedDataPlist(1024, 1, int(shared)), true},
        {"one byte more in the shared data", SharedDataPlist(1024, 1, int(shared) + 1), false},
        {"a binary list of as many nodes as allowed", SharedDataPlist(int(kMaxPlistNodes - 1), 1, 0), true},
        {"one node more", SharedDataPlist(int(kMaxPlistNodes), 1, 0), false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(PlistWithinLimits(row.bytes), row.parses) << row.what;
        EXPECT_EQ(ParsePropertyList(row.bytes).has_value(), row.parses) << row.what;
    }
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
