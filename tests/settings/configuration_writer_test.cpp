#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "preferences/preferences_file.h"
#include "settings/configuration_writer.h"
#include "support/doubles.h"
#include "support/failing_writes.h"
#include "support/preferences_sandbox.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ConfigurationWriter : public testing::Test {
protected:
    ConfigurationWriter() { Moxel::CouleurDefaut = Color::rgb(75, 175, 247); }

    ReglagesLanceur loadBack()
    {
        auto window = std::make_unique<Window1>();
        TestAccess::ChargerConfiguration(*window);
        return ReglagesLanceur::Du(*window);
    }

    QStringList hiddenBack()
    {
        auto window = std::make_unique<Window1>();
        TestAccess::ChargerAppsMasquees(*window);
        return TestAccess::appsMasquees(*window);
    }

    PreferencesSandbox preferences;
    LogCapture log;
};

const ReglagesLanceur kEdgeCase{6, 8, 16, Color::rgb(255, 0, 255, 77), 120, true, false, 90};

TEST_F(ConfigurationWriter, WritesTheTwentySixLinesOfTheSettingsDocument)
{
    EcrireConfiguration(kEdgeCase, QString());
    const QString expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "  <key>NombreLignes</key>\n"
        "  <integer>6</integer>\n"
        "  <key>NombreColonnes</key>\n"
        "  <integer>8</integer>\n"
        "  <key>TaillePolice</key>\n"
        "  <integer>16</integer>\n"
        "  <key>CouleurFondRouge</key>\n"
        "  <real>1</real>\n"
        "  <key>CouleurFondVert</key>\n"
        "  <real>0</real>\n"
        "  <key>CouleurFondBleu</key>\n"
        "  <real>1</real>\n"
        "  <key>CouleurFondAlpha</key>\n"
        "  <integer>120</integer>\n"
        "  <key>PeriodePopularApps</key>\n"
        "  <integer>90</integer>\n"
        "  <key>NSSwitch1State</key>\n"
        "  <true/>\n"
        "  <key>NSSwitch2State</key>\n"
        "  <false/>\n"
        "</dict>\n"
        "</plist>\n";
    const QStringList written = QString::fromUtf8(preferences.read()).split('\n');
    const QStringList lines = expected.split('\n');
    ASSERT_EQ(written.size(), 27) << "26 lines, the last one ended too";
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(written.value(i), lines[i]) << "line " << i + 1;

    EXPECT_EQ(log.lines, QStringList{"Configuration sauvegardée dans : " + preferences.file()});
    ReglagesLanceur expectedBack = kEdgeCase;
    expectedBack.couleurFond.alpha = 0; // the colour's own alpha is not stored
    EXPECT_EQ(loadBack(), expectedBack);
}

TEST_F(ConfigurationWriter, SavingTwiceWritesTheSameBytes)
{
    preferences.write(PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n    <string>/Applications/A.app</string>\n"
                                       "  </array>\n"));
    EcrireConfiguration(kEdgeCase, QString());
    const QByteArray first = preferences.read();
    EcrireConfiguration(kEdgeCase, QString());
    EXPECT_EQ(preferences.read(), first);
}

TEST_F(ConfigurationWriter, KeepsTheHiddenPathsInTheirOrderAndDropsWhatNeitherWriterOwns)
{
    preferences.write(PlistWithEntries("  <key>Etranger</key>\n  <string>dropped</string>\n"
                                       "  <key>AppsMasquees</key>\n  <array>\n"
                                       "    <string>/Applications/C.app</string>\n"
                                       "    <string>/Applications/A &amp; B.app</string>\n"
                                       "    <string>/Applications/B.app</string>\n"
                                       "  </array>\n"));
    EcrireConfiguration(kEdgeCase, QString());
    const QString text = QString::fromUtf8(preferences.read());
    EXPECT_TRUE(text.contains("  <key>AppsMasquees</key>\n  <array>\n"
                              "    <string>/Applications/C.app</string>\n"
                              "    <string>/Applications/A &amp; B.app</string>\n"
                              "    <string>/Applications/B.app</string>\n"
                              "  </array>\n"));
    EXPECT_FALSE(text.contains("Etranger"));
    EXPECT_EQ(hiddenBack(), (QStringList{"/Applications/C.app", "/Applications/A & B.app", "/Applications/B.app"}));
    EXPECT_EQ(loadBack().nombreLignes, 6);
}

TEST_F(ConfigurationWriter, WritesTheSettingsAloneWhenTheFileHasNoHiddenList)
{
    preferences.write(BinaryPlist({{"Autre", plist_new_string("nothing a text scan finds")}}));
    EcrireConfiguration(kEdgeCase, QString());
    EXPECT_FALSE(preferences.read().contains("AppsMasquees"));
    EXPECT_EQ(preferences.read().count('\n'), 26);
}

TEST_F(ConfigurationWriter, EveryColourByteSurvivesSavesAndLoads)
{
    for (int byte = 0; byte < 256; ++byte) {
        ReglagesLanceur settings = kEdgeCase;
        settings.couleurFond = Color::rgb(byte, 255 - byte, (byte * 7) % 256);
        for (int round = 0; round < 2; ++round) {
            EcrireConfiguration(settings, QString());
            settings = loadBack();
        }
        EXPECT_EQ(settings.couleurFond, Color::rgb(byte, 255 - byte, (byte * 7) % 256)) << "byte " << byte;
    }
}

TEST_F(ConfigurationWriter, TheIdentifierGivenNamesTheFile)
{
    EcrireConfiguration(kEdgeCase, "org.example.other");
    EXPECT_TRUE(QFile::exists(preferences.path() + "/org.example.other.plist"));
    EXPECT_FALSE(QFile::exists(preferences.file()));
}

TEST_F(ConfigurationWriter, RaisesEveryFailureAndLogsNothing)
{
    preferences.failure = IOError("no Preferences folder", 2);
    EXPECT_THROW(EcrireConfiguration(kEdgeCase, QString()), IOError);
    preferences.failure.reset();

    QDir().mkpath(preferences.file());
    try {
        EcrireConfiguration(kEdgeCase, QString());
        ADD_FAILURE() << "a folder in the file's place raised nothing";
    } catch (const IOError& error) {
        EXPECT_TRUE(error.message().startsWith(preferences.file())) << error.message().toStdString();
        EXPECT_NE(error.errorNumber(), 0);
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

// A write that fails half-way (the file-size limit) or cannot start (a
// read-only folder) leaves the previous file whole, and is raised.
TEST_F(ConfigurationWriter, AFailedWriteLeavesThePreviousFileWhole)
{
    const ReglagesLanceur previous{5, 7, 14, Color::rgb(1, 2, 3), 0, false, false, 30};
    EcrireConfiguration(previous, QString());
    const QByteArray before = preferences.read();
    const QStringList names = NamesIn(preferences.path());
    const struct {
        const char* what;
        std::function<bool()> makeWritesFail; // run in the child
        int expected;
        const char* reason;
    } rows[] = {
        {"the disk full half-way", [] { FailWritesPast(100); return true; }, EFBIG, ": File too large"},
        {"a read-only folder", [this] { return MakeFolderReadOnly(preferences.path()); }, EROFS, ": Read-only file system"},
    };
    for (const auto& row : rows) {
        const ChildEnd end = RunInChild([&] {
            if (!row.makeWritesFail())
                return 3;
            log.lines.clear();
            try {
                EcrireConfiguration(kEdgeCase, QString());
            } catch (const IOError& error) {
                const bool named = error.message().startsWith(preferences.file() + row.reason);
                return error.errorNumber() == row.expected && named && log.lines.isEmpty() ? 0 : 2;
            }
            return 1;
        });
        ASSERT_TRUE(end.exited) << row.what;
        ASSERT_NE(end.code, 3) << row.what << ": the folder could not be made read-only";
        EXPECT_EQ(end.code, 0) << row.what << (end.code == 1 ? ": nothing raised" : ": another failure raised, or logged");
        EXPECT_EQ(preferences.read(), before) << row.what;
        EXPECT_EQ(NamesIn(preferences.path()), names) << row.what << ": no temporary file is left beside it";
    }
}

// The settings window shows defaults when the file could not be read: OK
// does not write them over a file that may hold the user's own.
TEST_F(ConfigurationWriter, RefusesToReplaceAFileItCouldNotRead)
{
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } rows[] = {
        {"a closing tag mistyped",
         PlistWithEntries("  <key>PeriodePopularApps</key>\n  <integer>90</integr>\n"
                          "  <key>AppsMasquees</key>\n  <array>\n    <string>/Applications/A.app</string>\n  </array>\n"),
         ": n'est pas une liste de propriétés lisible, laissé tel quel"},
        {"bytes of no property list", "bplist00 nothing a text scan finds",
         ": n'est pas une liste de propriétés lisible, laissé tel quel"},
        {"a binary list cut short", BinaryPlist({{"PeriodePopularApps", plist_new_uint(90)}}).chopped(2),
         ": n'est pas une liste de propriétés lisible, laissé tel quel"},
        {"a file past the bound", QByteArray(platform::kMaxPreferencesFileBytes + 1, ' '), ": File too large"},
    };
    for (const auto& row : rows) {
        preferences.write(row.bytes);
        try {
            EcrireConfiguration(kEdgeCase, QString());
            ADD_FAILURE() << row.what << ": replaced";
        } catch (const IOError& error) {
            EXPECT_EQ(error.message(), preferences.file() + row.reason) << row.what;
        }
        EXPECT_EQ(preferences.read(), row.bytes) << row.what << ": left byte for byte";
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

// The hidden list is the other writer's: kept as it is, from a binary file
// too, whatever bytes its paths hold.
TEST_F(ConfigurationWriter, KeepsTheHiddenListOfAnyFileByteForByte)
{
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("/Applications/A.app"));
    plist_array_append_item(list, plist_new_string("/Applications/Tom & Jerry.app"));
    preferences.write(BinaryPlist({{"AppsMasquees", list}}));
    EcrireConfiguration(kEdgeCase, QString());
    EXPECT_TRUE(preferences.read().contains("  <key>AppsMasquees</key>\n  <array>\n"
                                            "    <string>/Applications/A.app</string>\n"
                                            "    <string>/Applications/Tom &amp; Jerry.app</string>\n"
                                            "  </array>\n"));
    EXPECT_EQ(hiddenBack(), (QStringList{"/Applications/A.app", "/Applications/Tom & Jerry.app"}));

    const QByteArray elements = "    <string>/Applications/Caf\xe9.app</string>\n"
                                "    <string>/Applications/A &#38; B.app</string>\n";
    preferences.write(PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n  </array>\n")
                          .replace("  <array>\n", "  <array>\n" + elements));
    EcrireConfiguration(kEdgeCase, QString());
    EXPECT_TRUE(preferences.read().contains("  <array>\n" + elements + "  </array>\n"));
    EXPECT_EQ(loadBack(), (ReglagesLanceur{6, 8, 16, Color::rgb(255, 0, 255), 120, true, false, 90}));
}

// One bound for the whole file: a file within it keeps its list, and a save
// that would take it past the bound is refused.
TEST_F(ConfigurationWriter, NoSaveMakesAFilePastTheBound)
{
    QStringList paths;
    const QByteArray large = PreferencesOfSize(4'400'000, QString(), &paths, kDeepApplicationsFolder);
    preferences.write(large);
    EcrireConfiguration(kEdgeCase, QString());
    EXPECT_EQ(hiddenBack(), paths);
    EXPECT_EQ(loadBack().periodePopularApps, 90);

    const QByteArray full =
        PreferencesOfSize(platform::kMaxPreferencesFileBytes - 100, QString(), nullptr, kDeepApplicationsFolder);
    preferences.write(full);
    try {
        EcrireConfiguration(kEdgeCase, QString());
        ADD_FAILURE() << "a file past the bound was written";
    } catch (const IOError& error) {
        EXPECT_EQ(error.message(), preferences.file() + ": le fichier dépasserait 8 Mo, laissé tel quel");
    }
    EXPECT_EQ(preferences.read(), full);
}

} // namespace
