#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/linux/property_lists/plist_file.h"
#include "settings/configuration_writer.h"
#include "support/doubles.h"
#include "support/child_within.h"
#include "support/failing_writes.h"
#include "support/preferences_sandbox.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

const char kEmptyListDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "  <key>AppsMasquees</key>\n"
    "  <array>\n"
    "  </array>\n"
    "</dict>\n"
    "</plist>";

class HiddenList : public testing::Test {
protected:
    HiddenList() { Moxel::CouleurDefaut = Color::rgb(75, 175, 247); }

    QStringList load()
    {
        TestAccess::appsMasquees(*window) = {"left over"};
        TestAccess::ChargerAppsMasquees(*window);
        return TestAccess::appsMasquees(*window);
    }

    void save(const QStringList& paths)
    {
        TestAccess::appsMasquees(*window) = paths;
        TestAccess::SauvegarderAppsMasquees(*window);
    }

    ReglagesLanceur settingsBack()
    {
        TestAccess::ChargerConfiguration(*window);
        return ReglagesLanceur::Du(*window);
    }

    PreferencesSandbox preferences;
    LogCapture log;
    std::unique_ptr<Window1> window = std::make_unique<Window1>();
};

TEST_F(HiddenList, NoFileGivesAnEmptyListAndWritesTheFile)
{
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(preferences.read(), QByteArray(kEmptyListDocument));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(HiddenList, WritesOneElementPerPathInOrder)
{
    save({"/Applications/B.app", "/Applications/A.app", "/Applications/B.app"});
    EXPECT_TRUE(preferences.read().contains("  <key>AppsMasquees</key>\n  <array>\n"
                                            "    <string>/Applications/B.app</string>\n"
                                            "    <string>/Applications/A.app</string>\n"
                                            "    <string>/Applications/B.app</string>\n"
                                            "  </array>\n</dict>\n</plist>"));
    EXPECT_FALSE(preferences.read().endsWith('\n'));
    EXPECT_EQ(load(), (QStringList{"/Applications/B.app", "/Applications/A.app", "/Applications/B.app"}))
        << "a path listed twice is loaded twice";
}

TEST_F(HiddenList, ReadsTheArrayByATextScan)
{
    const struct {
        const char* what;
        QString entries;
        QStringList expected;
    } rows[] = {
        {"a file without the key gives nothing", "  <key>NombreLignes</key>\n  <integer>5</integer>\n", {}},
        {"a key with no array after it gives nothing", "  <key>AppsMasquees</key>\n  <string>/A.app</string>\n", {}},
        {"an array that never closes gives nothing", "  <key>AppsMasquees</key>\n  <array>\n    <string>/A.app</string>\n",
         {}},
        {"an empty element is an empty entry", "  <key>AppsMasquees</key>\n  <array><string></string></array>\n", {""}},
        {"spaces around a path stay in the entry",
         "  <key>AppsMasquees</key>\n  <array>\n    <string> /A.app\n</string>\n  </array>\n", {" /A.app\n"}},
        {"letter case is kept as written",
         "  <key>AppsMasquees</key>\n  <array>\n    <string>/applications/SAFARI.app</string>\n  </array>\n",
         {"/applications/SAFARI.app"}},
        {"markers in capitals are found",
         "  <KEY>APPSMASQUEES</KEY>\n  <ARRAY>\n    <STRING>/A.app</STRING>\n  </ARRAY>\n", {"/A.app"}},
        {"other elements and what follows the array are passed over",
         "  <key>AppsMasquees</key>\n  <array>\n    <integer>3</integer>\n    <string>/A.app</string>\n  </array>\n"
         "  <key>Autre</key>\n  <array><string>/B.app</string></array>\n",
         {"/A.app"}},
        {"an element that never closes ends the scan",
         "  <key>AppsMasquees</key>\n  <array>\n    <string>/A.app</string>\n    <string>/B.app\n  </array>\n",
         {"/A.app"}},
        {"the three entities come back as characters",
         "  <key>AppsMasquees</key>\n  <array>\n    <string>/A &amp; B &lt;1&gt; &amp;amp;.app</string>\n  </array>\n",
         {"/A & B <1> &amp;.app"}},
    };
    for (const auto& row : rows) {
        const QByteArray file = PlistWithEntries(row.entries);
        preferences.write(file);
        EXPECT_EQ(load(), row.expected) << row.what;
        EXPECT_EQ(preferences.read(), file) << row.what << ": loading never rewrites a file";
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(HiddenList, ABinaryFileGivesNothingAndIsLeftAsItIs)
{
    const QByteArray binary = BinaryPlist({{"AppsMasquees", plist_new_array()}});
    preferences.write(binary);
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(preferences.read(), binary);
}

TEST_F(HiddenList, APathHoldingMarkupCharactersRoundTrips)
{
    const QStringList paths{"/Applications/Tom & Jerry.app", "/Applications/<Beta>.app", "/Applications/Joe's.app"};
    const ReglagesLanceur settings{6, 8, 16, Color::rgb(10, 20, 30), 120, true, false, 90};
    EcrireConfiguration(settings, QString());
    save(paths);
    EXPECT_TRUE(preferences.read().contains("<string>/Applications/Tom &amp; Jerry.app</string>"));
    EXPECT_TRUE(preferences.read().contains("<string>/Applications/&lt;Beta&gt;.app</string>"));
    EXPECT_TRUE(preferences.read().contains("<string>/Applications/Joe's.app</string>"));
    EXPECT_TRUE(platform::linux_impl::ReadPropertyListFile(preferences.file()).has_value()) << "still a property list";
    EXPECT_EQ(load(), paths);
    EXPECT_EQ(settingsBack(), settings) << "the settings stay readable";

    EcrireConfiguration(settings, QString());
    EXPECT_EQ(load(), paths) << "a settings save keeps them too";
}

TEST_F(HiddenList, SavingKeepsTheSettingsWithTheirTypesAndDropsTheRest)
{
    const ReglagesLanceur settings{6, 8, 16, Color::rgb(255, 0, 77), 120, true, false, 90};
    EcrireConfiguration(settings, QString());
    QByteArray withStranger = preferences.read();
    withStranger.replace("</dict>", "  <key>Etranger</key>\n  <string>x</string>\n</dict>");
    preferences.write(withStranger);

    save({"/Applications/A.app"});
    EXPECT_FALSE(preferences.read().contains("Etranger"));
    EXPECT_EQ(settingsBack(), settings);
    const QVariantMap stored = platform::linux_impl::ReadPropertyListFile(preferences.file())->toMap();
    EXPECT_EQ(stored.value("NombreLignes").typeId(), QMetaType::LongLong);
    EXPECT_EQ(stored.value("CouleurFondBleu").typeId(), QMetaType::Double);
    EXPECT_EQ(stored.value("CouleurFondBleu").toDouble(), 77 / 255.0);
    EXPECT_EQ(stored.value("NSSwitch1State").typeId(), QMetaType::Bool);
    EXPECT_EQ(stored.value("AppsMasquees").toList(), QVariantList{"/Applications/A.app"});
    EXPECT_EQ(stored.size(), 11);

    const QByteArray once = preferences.read();
    save({"/Applications/A.app"});
    EXPECT_EQ(preferences.read(), once) << "saving again writes the same bytes";
}

TEST_F(HiddenList, SavingKeepsWhatTheSettingsLoaderReadsEvenFromOddFiles)
{
    const QByteArray odd[] = {
        BinaryPlist({{"NombreColonnes", plist_new_uint(11)},
                     {"CouleurFondRouge", plist_new_real(0.5)},
                     {"NSSwitch1State", plist_new_bool(1)}}),
        PlistWithEntries("  <key>NombreLignes</key>\n  <string> 9 </string>\n"
                         "  <key>NSSwitch2State</key>\n  <string>TRUE</string>\n"
                         "  <key>TaillePolice</key>\n  <real>9.5</real>\n"),
    };
    for (const QByteArray& bytes : odd) {
        preferences.write(bytes);
        const ReglagesLanceur before = settingsBack();
        EXPECT_NE(before, ReglagesLanceur::ParDefaut());
        save({"/Applications/A.app"});
        EXPECT_EQ(settingsBack(), before);
        EXPECT_EQ(load(), QStringList{"/Applications/A.app"});
    }
}

TEST_F(HiddenList, ALargeFileWithinTheBoundsIsReadAndItsOwnedEntriesKept)
{
    preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"
                                       "  <key>Lest</key>\n  <string>" + QString(3'000'000, 'x') + "</string>\n"
                                       "  <key>AppsMasquees</key>\n  <array>\n"
                                       "    <string>/Applications/A.app</string>\n  </array>\n"));
    EXPECT_EQ(settingsBack().nombreLignes, 9);
    EXPECT_EQ(load(), QStringList{"/Applications/A.app"});
    save({"/Applications/A.app", "/Applications/B.app"});
    EXPECT_LT(preferences.read().size(), 1000) << "the entry neither writer owns is gone";
    EXPECT_EQ(settingsBack().nombreLignes, 9);
    EXPECT_EQ(load(), (QStringList{"/Applications/A.app", "/Applications/B.app"}));
}

TEST_F(HiddenList, FailuresAreLoggedAndTheListInMemoryStays)
{
    preferences.failure = IOError("no Preferences folder");
    EXPECT_TRUE(load().isEmpty());
    save({"/Applications/A.app"});
    EXPECT_EQ(TestAccess::appsMasquees(*window), QStringList{"/Applications/A.app"});
    EXPECT_EQ(log.lines, (QStringList{"Erreur chargement apps masquées: no Preferences folder",
                                      "Erreur sauvegarde apps masquées: no Preferences folder"}));

    preferences.failure.reset();
    log.lines.clear();
    QDir().mkpath(preferences.file());
    EXPECT_TRUE(load().isEmpty());
    save({"/Applications/A.app"});
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].startsWith("Erreur chargement apps masquées: " + preferences.file()));
    EXPECT_TRUE(log.lines[1].startsWith("Erreur sauvegarde apps masquées: " + preferences.file()));

    // A pipe in the file's place: opening it would wait for a writer and hold the start-up.
    QDir(preferences.file()).removeRecursively();
    ASSERT_EQ(mkfifo(QFile::encodeName(preferences.file()).constData(), 0600), 0);
    ASSERT_TRUE(ComesBackWithin(
        [&] {
            load();
            settingsBack();
            save({"/Applications/A.app"});
        },
        std::chrono::seconds(5)))
        << "a read waited on the pipe";
    log.lines.clear();
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(settingsBack(), ReglagesLanceur::ParDefaut());
    save({"/Applications/A.app"});
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].startsWith("Erreur chargement apps masquées: " + preferences.file()));
    EXPECT_TRUE(log.lines[1].startsWith("Erreur sauvegarde apps masquées: " + preferences.file()));
}

TEST_F(HiddenList, AFileFarLargerThanAnyRealOneIsNeitherReadNorReplaced)
{
    const QByteArray listed = PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n"
                                               "    <string>/Applications/A.app</string>\n  </array>\n");
    const struct {
        const char* what;
        std::function<void()> make;
    } rows[] = {
        {"64 MB of a file, most of it a hole", [&] {
             preferences.write(listed);
             ASSERT_TRUE(QFile(preferences.file()).resize(64 * 1024 * 1024));
         }},
        // Files of /proc say they are empty and may hold terabytes.
        {"a link to an endless file", [&] { ASSERT_TRUE(QFile::link("/proc/self/pagemap", preferences.file())); }},
    };
    for (const auto& row : rows) {
        QFile::remove(preferences.file());
        row.make();
        const QFileInfo before(preferences.file());
        log.lines.clear();
        ASSERT_TRUE(load().isEmpty()) << row.what;
        EXPECT_EQ(settingsBack(), ReglagesLanceur::ParDefaut()) << row.what;
        save({"/Applications/B.app"});
        ASSERT_EQ(log.lines.size(), 2) << row.what;
        EXPECT_TRUE(log.lines[0].startsWith("Erreur chargement apps masquées: " + preferences.file())) << row.what;
        EXPECT_TRUE(log.lines[1].startsWith("Erreur sauvegarde apps masquées: " + preferences.file())) << row.what;
        const QFileInfo after(preferences.file());
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << row.what;
        EXPECT_EQ(after.size(), before.size()) << row.what << ": left as it was";
    }
}

// Nine rows, 90 days, keep-open on, and one closing tag mistyped.
const QByteArray kOneTypo = PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"
                                             "  <key>TaillePolice</key>\n  <integer>16</integr>\n"
                                             "  <key>PeriodePopularApps</key>\n  <integer>90</integer>\n"
                                             "  <key>NSSwitch1State</key>\n  <true/>\n"
                                             "  <key>AppsMasquees</key>\n  <array>\n"
                                             "    <string>/Applications/A.app</string>\n  </array>\n");

TEST_F(HiddenList, AFileThatDoesNotParseIsNotReplacedAndTheChangeStaysInMemory)
{
    preferences.write(kOneTypo);
    ASSERT_EQ(load(), QStringList{"/Applications/A.app"}) << "the text scan still finds the list";
    save({"/Applications/A.app", "/Applications/B.app"});
    EXPECT_EQ(preferences.read(), kOneTypo);
    EXPECT_EQ(TestAccess::appsMasquees(*window), (QStringList{"/Applications/A.app", "/Applications/B.app"}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Erreur sauvegarde apps masquées: " + preferences.file())) << log.lines[0].toStdString();
}

TEST_F(HiddenList, ASaveKeepsTheOriginalByteForByteWhenTheWriteFails)
{
    const ReglagesLanceur settings{9, 8, 16, Color::rgb(10, 20, 30), 120, true, false, 90};
    EcrireConfiguration(settings, QString());
    const QByteArray before = preferences.read();
    const QStringList names = NamesIn(preferences.path());
    const struct {
        const char* what;
        std::function<bool()> makeWritesFail; // run in the child
    } rows[] = {
        {"the disk full half-way", [] { FailWritesPast(300); return true; }},
        {"a read-only folder", [this] { return MakeFolderReadOnly(preferences.path()); }},
    };
    for (const auto& row : rows) {
        const ChildEnd end = RunInChild([&] {
            if (!row.makeWritesFail())
                return 3;
            log.lines.clear();
            save({"/Applications/A.app"});
            return log.lines.size() == 1 && log.lines[0].startsWith("Erreur sauvegarde apps masquées: " + preferences.file())
                       ? 0
                       : 2;
        });
        ASSERT_TRUE(end.exited) << row.what;
        ASSERT_NE(end.code, 3) << row.what << ": the folder could not be made read-only";
        EXPECT_EQ(end.code, 0) << row.what << ": the failure is logged";
        EXPECT_EQ(preferences.read(), before) << row.what;
        EXPECT_EQ(NamesIn(preferences.path()), names) << row.what << ": no temporary file is left";
    }
}

} // namespace
