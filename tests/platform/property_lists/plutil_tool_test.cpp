#include "platform/property_lists/command_runner.h"
#include "sample_bundles/sample_bundles.h"
#include "support/hostile_plists.h"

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
    EXPECT_EQ(RunCommand({"plutil", "-convert", "xml1", withoutKey}).exitCode, 1);
}

TEST(PlutilTool, LintTellsWhetherAFileParses)
{
    QTemporaryDir root;
    const QString binary = root.filePath("binary.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(binary, sample_bundles::InfoPlist({"A.app", "org.a", "", true})));
    const QString typo = root.filePath("typo.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(typo, "<plist><dict><key>a</key><integer>1</integr></dict></plist>"));
    const QString empty = root.filePath("empty.plist");
    ASSERT_TRUE(sample_bundles::WriteFile(empty, ""));
    const struct {
        QString path;
        int exitCode;
    } rows[] = {{binary, 0}, {typo, 1}, {empty, 1}, {root.filePath("missing.plist"), 1}, {root.path(), 1}};
    for (const auto& row : rows) {
        const platform::CommandResult result = RunCommand({"plutil", "-lint", row.path});
        EXPECT_EQ(result.exitCode, row.exitCode) << qPrintable(row.path);
        EXPECT_TRUE(result.output.startsWith(row.path + (row.exitCode ? ": " : ": OK\n"))) << qPrintable(result.output);
    }
}

TEST(PlutilTool, AValueThatCannotBeWrittenAsXmlIsNotExtracted)
{
    QTemporaryDir root;
    const QString path = root.filePath("Info.plist");
    const struct {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"a UTF-16 string holding U+0000 in a binary list", NulStringPlist("LSApplicationCategoryType")},
        {"an XML string holding a NUL byte",
         QByteArray("<plist><dict><key>LSApplicationCategoryType</key><string>public.app-category.") + '\0'
             + "games</string></dict></plist>"},
        {"a value of 2^14 leaves 50 levels down, whose indented XML passes a megabyte",
         DeepWidePlist("LSApplicationCategoryType", 50, 14)},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(sample_bundles::WriteFile(path, row.bytes));
        const platform::CommandResult result = extract("LSApplicationCategoryType", path);
        EXPECT_EQ(result.exitCode, 1) << row.what;
        EXPECT_FALSE(result.output.contains("<string>")) << row.what << ": " << qPrintable(result.output);
    }
}

} // namespace
