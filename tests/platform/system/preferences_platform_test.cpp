#include "platform/core/errors.h"
#include "platform/property_lists/command_runner.h"
#include "platform/system/main_bundle.h"
#include "platform/system/preferences_folder.h"
#include "support/hostile_plists.h"
#include "support/other_accounts.h"
#include "support/preferences_sandbox.h"
#include "support/scoped_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

namespace {

platform::PreferencesFolder& linuxFolder()
{
    return platform::defaultImplementation<platform::PreferencesFolder>();
}

TEST(PreferencesFolder, IsTheXdgConfigFolderMadeWhenMissing)
{
    QTemporaryDir home;
    ScopedEnv homeVar("HOME", home.path().toLocal8Bit());
    const QString config = home.path() + "/elsewhere/config";
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", config.toLocal8Bit());
        EXPECT_EQ(linuxFolder().path(), config);
        EXPECT_TRUE(QFileInfo(config).isDir());
    }
    for (const QByteArray& unusable : {QByteArray(), QByteArray(""), QByteArray("relative/config")}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(linuxFolder().path(), home.path() + "/.config") << unusable.constData();
    }
    EXPECT_TRUE(QFileInfo(home.path() + "/.config").isDir());
}

TEST(PreferencesFolder, RaisesWhenTheFolderCannotBeMade)
{
    QTemporaryDir home;
    QFile blocker(home.path() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScopedEnv xdg("XDG_CONFIG_HOME", (home.path() + "/file/config").toLocal8Bit());
    try {
        linuxFolder().path();
        FAIL() << "no error raised";
    } catch (const IOError& error) {
        EXPECT_TRUE(error.message().contains(home.path() + "/file/config"));
        EXPECT_NE(error.errorNumber(), 0);
    }
}

TEST(PreferencesFolder, WithoutHomeIsLookedForInTheAccountsHomeNeverUnderTheRoot)
{
    const std::optional<uid_t> nobody = NobodyUid();
    ASSERT_TRUE(nobody);
    const struct {
        const char* why;
        uid_t account;
        QString named; // in the folder's path, or in the error's message when it cannot be made
    } rows[] = {
        {"an account of the password database", *nobody, AccountHome(*nobody) + "/.config"},
        {"an account the database does not know", UidWithoutAccount(), "the account has no home folder"},
    };
    const ScopedEnv xdg("XDG_CONFIG_HOME", QByteArray());
    for (const auto& row : rows) {
        const std::optional<int> status = RunAsAccountWithin(
            row.account,
            [&row] {
                try {
                    return linuxFolder().path() == row.named ? 0 : 1;
                } catch (const IOError& error) {
                    return error.message().contains(row.named) ? 0 : 2;
                }
            },
            std::chrono::seconds(10));
        if (status == kCannotBecome)
            GTEST_SKIP() << "only root can run as another account";
        EXPECT_EQ(status, std::optional(0)) << row.why;
    }
}

TEST(MainBundle, LinuxHasNoBundleIdentifier)
{
    EXPECT_EQ(platform::defaultImplementation<platform::MainBundle>().identifier(), QString());
}

// ---- the "defaults read PATH KEY" stand-in ----------------------------------

platform::CommandResult defaultsRead(const QString& path, const QString& key)
{
    return RunCommand({"/usr/bin/defaults", "read", path, key});
}

TEST(DefaultsReadStandIn, AnswersAsTheToolDoesForXmlAndBinaryFiles)
{
    const QString realText = QString::number(28 / 255.0, 'g', 17);
    PreferencesSandbox folder;
    const QString xml = folder.path() + "/xml.plist";
    const QString binary = folder.path() + "/binary.plist";
    {
        QFile out(xml);
        out.open(QIODevice::WriteOnly);
        out.write(PlistWithEntries("<key>Integer</key><integer>6</integer>\n"
                                   "<key>Negative</key><integer>-5</integer>\n"
                                   "<key>Real</key><real>" + realText + "</real>\n"
                                   "<key>Half</key><real>0.5</real>\n"
                                   "<key>One</key><real>1.0</real>\n"
                                   "<key>True</key><true/>\n<key>False</key><false/>\n"
                                   "<key>String</key><string>a b</string>\n"
                                   "<key>Array</key><array><string>a</string><string>b c</string>"
                                   "<dict><key>k</key><integer>1</integer></dict></array>\n"));
        QFile outBinary(binary);
        outBinary.open(QIODevice::WriteOnly);
        outBinary.write(BinaryPlist({{"Integer", plist_new_uint(6)},
                                     {"Real", plist_new_real(28 / 255.0)},
                                     {"True", plist_new_bool(1)},
                                     {"False", plist_new_bool(0)},
                                     {"String", plist_new_string("a b")}}));
    }
    struct Row {
        const char* key;
        const char* output;
    };
    const QString shortest = QString::number(28 / 255.0, 'g', QLocale::FloatingPointShortest);
    for (const QString& path : {xml, binary}) {
        for (const Row& row : {Row{"Integer", "6\n"}, Row{"True", "1\n"}, Row{"False", "0\n"}, Row{"String", "a b\n"}}) {
            const auto result = defaultsRead(path, row.key);
            EXPECT_EQ(result.exitCode, 0) << row.key;
            EXPECT_EQ(result.output, QString::fromUtf8(row.output)) << row.key;
        }
        const auto real = defaultsRead(path, "Real");
        EXPECT_EQ(real.output, shortest + "\n");
        EXPECT_EQ(real.output.trimmed().toDouble(), 28 / 255.0) << "a real reads back as the same double";
    }
    EXPECT_EQ(defaultsRead(xml, "Negative").output, "-5\n");
    EXPECT_EQ(defaultsRead(xml, "Half").output, "0.5\n");
    EXPECT_EQ(defaultsRead(xml, "One").output, "1\n");
    EXPECT_EQ(defaultsRead(xml, "Array").output, "(\n    a,\n    \"b c\",\n    {\n        k = 1;\n    }\n)\n")
        << "old-style text, as the tool prints arrays and dictionaries";
}

TEST(DefaultsReadStandIn, FailsForAMissingKeyOrAFileItCannotRead)
{
    PreferencesSandbox folder;
    folder.write(PlistWithEntries("<key>Present</key><integer>1</integer>\n"));
    EXPECT_NE(defaultsRead(folder.file(), "Missing").exitCode, 0);
    EXPECT_NE(defaultsRead(folder.file(), "present").exitCode, 0) << "keys match exactly";
    EXPECT_NE(defaultsRead(folder.path() + "/none.plist", "Present").exitCode, 0);
    EXPECT_NE(defaultsRead(folder.path(), "Present").exitCode, 0) << "a folder";

    const QByteArray unreadable[] = {
        QByteArray(), QByteArray("not a property list"), QByteArray("bplist00\xff\xfe", 10),
        PlistWithEntries("<key>Present</key><integer>1</integer>\n").left(120),
        QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>1</integer></array></plist>"),
    };
    for (const QByteArray& bytes : unreadable) {
        folder.write(bytes);
        EXPECT_NE(defaultsRead(folder.file(), "Present").exitCode, 0) << bytes.constData();
    }
}

TEST(DefaultsReadStandIn, AValueTooLargeToPrintIsNoAnswer)
{
    PreferencesSandbox folder;
    const struct {
        const char* what;
        QByteArray bytes;
    } rows[] = {
        {"a chain 50 deep above 2^14 leaves prints 4 million characters", DeepWidePlist("NombreLignes", 50, 14)},
        {"the data of a megabyte prints as 2 million hexadecimal digits",
         BinaryPlist({{"NombreLignes", plist_new_data(QByteArray(1024 * 1024, 'x').constData(), 1024 * 1024)}})},
        {"a chain 480 deep above 2^18 leaves", DeepWidePlist("NombreLignes", 480, 18)},
    };
    for (const auto& row : rows) {
        folder.write(row.bytes);
        const auto result = defaultsRead(folder.file(), "NombreLignes");
        ASSERT_NE(result.exitCode, 0) << row.what;
        EXPECT_LT(result.output.size(), 1000) << row.what;
    }
}

// A French numeric locale writes "0,5": reals must still read as written.
TEST(DefaultsReadStandIn, ReadsRealsWhateverTheNumericLocale)
{
    QTemporaryDir locales;
    if (QProcess::execute("localedef", {"-i", "fr_FR", "-f", "UTF-8", locales.path() + "/fr_FR.UTF-8"}) != 0)
        GTEST_SKIP() << "localedef cannot build a French locale here";
    ScopedEnv path("LOCPATH", locales.path().toLocal8Bit());
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "the French locale cannot be used";
    const double decimalComma = std::strtod("0.5", nullptr);

    PreferencesSandbox folder;
    folder.write(PlistWithEntries("<key>Half</key><real>0.5</real>\n"));
    const auto result = defaultsRead(folder.file(), "Half");
    std::setlocale(LC_NUMERIC, previous.c_str());

    EXPECT_EQ(decimalComma, 0.0) << "the locale in force reads a decimal comma";
    EXPECT_EQ(result.output, "0.5\n");
}

} // namespace
