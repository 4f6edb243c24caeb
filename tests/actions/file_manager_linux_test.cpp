#include "platform/core/errors.h"
#include "platform/desktop/file_manager.h"
#include "support/doubles.h"
#include "support/other_accounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The system's file manager with no session bus to reach: the state of this
// machine, made certain whatever the environment holds.
class LinuxFileManager : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/moxel-test-bus");
    }

    platform::FileManager& fileManager = platform::defaultImplementation<platform::FileManager>();
    QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QTemporaryDir folder;
};

TEST_F(LinuxFileManager, DesktopFolderLiesInTheTestHome)
{
    EXPECT_TRUE(desktop.startsWith(QDir::homePath() + "/")) << desktop.toStdString();
}

TEST_F(LinuxFileManager, AliasIsASymbolicLinkOnTheDesktopNamedExactly)
{
    const QString bundle = folder.filePath("Bob's \"Editor\".app");
    QDir().mkpath(bundle);
    const platform::CommandResult result = fileManager.makeDesktopAlias(bundle, "Bob's \"Editor\" alias");
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    const QFileInfo link(QDir(desktop).filePath("Bob's \"Editor\" alias"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(link.symLinkTarget(), bundle);
    QFile::remove(link.filePath());
}

TEST_F(LinuxFileManager, AliasNeverReplacesAnItemOfTheSameName)
{
    QDir().mkpath(desktop);
    const QString existing = QDir(desktop).filePath("Notes alias");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();

    const platform::CommandResult result = fileManager.makeDesktopAlias(folder.path(), "Notes alias");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_FALSE(result.output.isEmpty());
    EXPECT_FALSE(QFileInfo(existing).isSymLink());
    QFile::remove(existing);
}

TEST_F(LinuxFileManager, AliasNameCannotLeadOutOfTheDesktop)
{
    for (const QString name : {QString("../escape alias"), QString(".."), QString("a/b alias")}) {
        const platform::CommandResult result = fileManager.makeDesktopAlias(folder.path(), name);
        EXPECT_NE(result.exitCode, 0) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo(QDir(desktop).filePath("../escape alias")).exists());
}

TEST_F(LinuxFileManager, WithoutHomeTheAliasGoesToTheDesktopOfTheAccountsHome)
{
    const std::optional<uid_t> nobody = NobodyUid();
    ASSERT_TRUE(nobody);
    // Its home cannot be made: the failure names the folder the alias was for.
    const QString expected = AccountHome(*nobody) + "/Desktop";
    const std::optional<int> status = RunAsAccountWithin(
        *nobody,
        [&] {
            const platform::CommandResult result = fileManager.makeDesktopAlias(folder.path(), "Notes alias");
            return result.exitCode != 0 && result.output.contains(expected) ? 0 : 1;
        },
        std::chrono::seconds(10));
    if (status == kCannotBecome)
        GTEST_SKIP() << "only root can run as another account";
    EXPECT_EQ(status, std::optional(0));
}

TEST_F(LinuxFileManager, WithoutASessionBusRevealThrowsAndPropertiesFail)
{
    EXPECT_THROW(fileManager.revealItem(folder.path()), MoxelError);
    const platform::CommandResult result = fileManager.showItemProperties(folder.path());
    EXPECT_NE(result.exitCode, 0);
    EXPECT_FALSE(result.output.isEmpty());
}

TEST_F(LinuxFileManager, WithoutAPreviewerTheDefaultHandlerIsStartedAndAFailureToStartIsReported)
{
    FakeCommandRunner runner;
    runner.answer = [](const QStringList&) { return platform::CommandResult{0, QString()}; };
    const QString path = folder.filePath("-a \"b\" $c.app");
    fileManager.previewItem(path);
    ASSERT_EQ(runner.calls.size(), 1);
    // The path travels as one URI argument, which never reads as an option.
    EXPECT_EQ(runner.calls[0].last(), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    EXPECT_TRUE(runner.calls[0].last().startsWith("file:///"));

    runner.answer = [](const QStringList&) { return platform::CommandResult{4, "no handler\n"}; };
    try {
        fileManager.previewItem(path);
        ADD_FAILURE() << "a failed handler must be reported";
    } catch (const MoxelError& error) {
        EXPECT_EQ(error.message(), "no handler");
    }
}

} // namespace
