#include "platform/linux/property_lists/plist_file.h"
#include "platform/property_lists/bundle_info.h"
#include "sample_bundles/sample_bundles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString identifierOf(const QTemporaryDir& root, const QByteArray& info)
{
    const QString bundle = root.filePath("B.app");
    EXPECT_TRUE(sample_bundles::WriteFile(bundle + "/Contents/Info.plist", info));
    return platform::use<platform::BundleInfo>().bundleIdentifier(bundle);
}

QByteArray realPlist(const char* name)
{
    QFile file(QStringLiteral(MOXEL_TEST_DATA "/plists/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(BundleIdentifier, ReadFromXmlOrBinaryInfoPlist)
{
    QTemporaryDir root;
    EXPECT_EQ(identifierOf(root, sample_bundles::InfoPlist({"A.app", "org.example.xml"})), "org.example.xml");
    EXPECT_EQ(identifierOf(root, sample_bundles::InfoPlist({"A.app", "org.example.bin", "", true})), "org.example.bin");
    EXPECT_EQ(identifierOf(root, sample_bundles::InfoPlist({"A.app", ""})), "");
    EXPECT_EQ(identifierOf(root, realPlist("gzdoom-Info.plist")), "org.drdteam.gzdoom");
    EXPECT_EQ(identifierOf(root, realPlist("CotEditor-Info.plist")), "$(PRODUCT_BUNDLE_IDENTIFIER)");
    EXPECT_EQ(identifierOf(root, realPlist("idb-TableSearch-Info.plist")), "com.example.apple-samplecode.TableSearch");
    EXPECT_EQ(identifierOf(root, "<plist><dict><key>CFBundleIdentifier</key><integer>7</integer></dict></plist>"), "");
    EXPECT_EQ(platform::use<platform::BundleInfo>().bundleIdentifier(root.filePath("Absent.app")), "");
}

TEST(BundleIdentifier, DamagedInfoPlistsGiveNoIdentifier)
{
    QTemporaryDir root;
    const QByteArray binary = realPlist("idb-iOSAppFixture-Info.plist");
    const QByteArray xml = realPlist("alacritty-Info.plist");
    // Every cut of a real file, binary and XML, and bytes overwritten in the binary one: parsed
    // in memory, as the file's bytes are.
    using platform::linux_impl::ParsePropertyList;
    for (qsizetype length = 0; length < binary.size(); ++length)
        ParsePropertyList(binary.left(length));
    for (qsizetype length = 0; length < xml.size(); ++length)
        ParsePropertyList(xml.left(length));
    for (qsizetype at = 8; at < binary.size(); ++at) {
        QByteArray damaged = binary;
        damaged[at] = char(0xff - damaged[at]);
        ParsePropertyList(damaged);
    }
    EXPECT_EQ(identifierOf(root, binary.left(binary.size() - 1)), "");
    EXPECT_EQ(identifierOf(root, "not a property list"), "");

    const QString bundle = root.filePath("Huge.app");
    ASSERT_TRUE(sample_bundles::WriteFile(bundle + "/Contents/Info.plist", sample_bundles::InfoPlist({"H.app", "org.h"})));
    QFile huge(bundle + "/Contents/Info.plist");
    ASSERT_TRUE(huge.resize(64LL * 1024 * 1024));
    EXPECT_EQ(platform::use<platform::BundleInfo>().bundleIdentifier(bundle), "") << "too large to be read";
}

} // namespace
