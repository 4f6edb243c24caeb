/*
 * Tests how a launcher window loads and saves its hidden-application list in the shared
 * preferences property list, calling the private load and save methods through TestAccess on a
 * Window1 that the fixture builds. Each test seeds a sandboxed preferences file with prepared
 * bytes and calls load, save or the settings loader. It then checks the returned list, the file's
 * exact bytes and the captured log lines. XML files are read by a text scan and binary ones
 * through the parser, while a save refuses to replace a file it could not parse, could not write
 * back whole, or would push past the size bound. Some tests run work in child processes to make
 * writes fail or to have a second launcher save at the same moment.
 */
#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/core/file_replacement.h"
#include "platform/linux/property_lists/plist_file.h"
#include "settings/configuration_writer.h"
#include "support/doubles.h"
#include "support/child_within.h"
#include "support/contended_saves.h"
#include "support/failing_writes.h"
#include "support/hostile_plists.h"
#include "support/preferences_sandbox.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The exact bytes a load writes when the file is missing or holds only white space: an empty
// AppsMasquees array, with no newline after the closing tag. The first save at start must produce
// the same bytes.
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

// Each test gets a fresh preferences sandbox, log capture and window. Members are built in
// declaration order, so the sandbox and the log capture exist before the window is constructed.
class HiddenList : public testing::Test {
protected:
    // Puts the static default colour at one fixed value before the window is built, so every test
    // starts from the same default.
    HiddenList() { Moxel::CouleurDefaut = Color::rgb(75, 175, 247); }

    // Seeds the list in memory with a sentinel before loading, so a result that still holds "left
    // over" shows the loader kept the old list instead of replacing it. Failed loads are expected
    // to return empty, so this also checks that a failure clears the list.
    QStringList load()
    {
        TestAccess::appsMasquees(*window) = {"left over"};
        TestAccess::ChargerAppsMasquees(*window);
        return TestAccess::appsMasquees(*window);
    }

    // Replaces the whole list in memory and saves it. Tests that need a change relative to what
    // was just loaded append to or remove from the list directly instead.
    void save(const QStringList& paths)
    {
        TestAccess::appsMasquees(*window) = paths;
        TestAccess::SauvegarderAppsMasquees(*window);
    }

    // Reloads the configuration from the file into the window, then takes a ReglagesLanceur
    // snapshot of it, so settings are always compared as the real loader reads them.
    ReglagesLanceur settingsBack()
    {
        TestAccess::ChargerConfiguration(*window);
        return ReglagesLanceur::Du(*window);
    }

    // The sandboxed preferences file: read and write give its raw bytes, file and path give its
    // location, and failure injects an error into its use.
    PreferencesSandbox preferences;
    // Collects the lines the code under test logs, so tests can compare them exactly or by prefix.
    LogCapture log;
    std::unique_ptr<Window1> window = std::make_unique<Window1>();
};

// A missing file is not an error: the load returns nothing, creates the empty document and logs
// nothing.
TEST_F(HiddenList, NoFileGivesAnEmptyListAndWritesTheFile)
{
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(preferences.read(), QByteArray(kEmptyListDocument));
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(HiddenList, WritesOneElementPerPathInOrder)
{
    // The same path given twice is written twice, in the order given, so a save neither sorts nor
    // removes duplicates.
    save({"/Applications/B.app", "/Applications/A.app", "/Applications/B.app"});
    EXPECT_TRUE(preferences.read().contains("  <key>AppsMasquees</key>\n  <array>\n"
                                            "    <string>/Applications/B.app</string>\n"
                                            "    <string>/Applications/A.app</string>\n"
                                            "    <string>/Applications/B.app</string>\n"
                                            "  </array>\n</dict>\n</plist>"));
    // The document ends right after the closing plist tag, as kEmptyListDocument does.
    EXPECT_FALSE(preferences.read().endsWith('\n'));
    EXPECT_EQ(load(), (QStringList{"/Applications/B.app", "/Applications/A.app", "/Applications/B.app"}))
        << "a path listed twice is loaded twice";
}

TEST_F(HiddenList, ReadsTheArrayByATextScan)
{
    // Each row wraps its entries in a full document. Example for the entity row: "&amp;amp;"
    // decodes once to "&amp;", so entities are decoded in a single pass and the result is not
    // decoded again.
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
    // After every load the file must be unchanged, because loading only writes a file that is
    // missing or empty.
    for (const auto& row : rows) {
        const QByteArray file = PlistWithEntries(row.entries);
        preferences.write(file);
        // In the unclosed-element row the scan keeps /A.app and stops at the open <string> of
        // /B.app, so a truncated entry is dropped and nothing after it is read.
        EXPECT_EQ(load(), row.expected) << row.what;
        EXPECT_EQ(preferences.read(), file) << row.what << ": loading never rewrites a file";
    }
    // None of these odd texts counts as a failure; each just yields the list shown in its row.
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(HiddenList, ABinaryFileGivesNothingAndIsLeftAsItIs)
{
    // A binary file whose array is empty loads as an empty list, and the load does not rewrite it
    // because the file exists.
    const QByteArray binary = BinaryPlist({{"AppsMasquees", plist_new_array()}});
    preferences.write(binary);
    EXPECT_TRUE(load().isEmpty());
    EXPECT_EQ(preferences.read(), binary);
}

TEST_F(HiddenList, APathHoldingMarkupCharactersRoundTrips)
{
    // Covers the three markup characters ampersand, angle brackets and apostrophe; only the first
    // two are escaped in the output.
    const QStringList paths{"/Applications/Tom & Jerry.app", "/Applications/<Beta>.app", "/Applications/Joe's.app"};
    const ReglagesLanceur settings{6, 8, 16, Color::rgb(10, 20, 30), 120, true, false, 90};
    // Writes the settings first, so the save has to merge the list into a file that already holds
    // other keys.
    EcrireConfiguration(settings, QString());
    save(paths);
    EXPECT_TRUE(preferences.read().contains("<string>/Applications/Tom &amp; Jerry.app</string>"));
    EXPECT_TRUE(preferences.read().contains("<string>/Applications/&lt;Beta&gt;.app</string>"));
    EXPECT_TRUE(preferences.read().contains("<string>/Applications/Joe's.app</string>"));
    // After escaping, the whole file must still parse as a property list, not just pass the text
    // scan.
    EXPECT_TRUE(platform::linux_impl::ReadPropertyListFile(preferences.file()).has_value()) << "still a property list";
    EXPECT_EQ(load(), paths);
    EXPECT_EQ(settingsBack(), settings) << "the settings stay readable";

    // A later settings save must carry the escaped paths over as well.
    EcrireConfiguration(settings, QString());
    EXPECT_EQ(load(), paths) << "a settings save keeps them too";
}

TEST_F(HiddenList, SavingKeepsTheSettingsWithTheirTypesAndDropsTheRest)
{
    const ReglagesLanceur settings{6, 8, 16, Color::rgb(255, 0, 77), 120, true, false, 90};
    EcrireConfiguration(settings, QString());
    QByteArray withStranger = preferences.read();
    // Adds a key that neither writer owns, so the test can check that a list save drops it.
    withStranger.replace("</dict>", "  <key>Etranger</key>\n  <string>x</string>\n</dict>");
    preferences.write(withStranger);

    save({"/Applications/A.app"});
    EXPECT_FALSE(preferences.read().contains("Etranger"));
    EXPECT_EQ(settingsBack(), settings);
    const QVariantMap stored = platform::linux_impl::ReadPropertyListFile(preferences.file())->toMap();
    // The count stays an integer, and each colour component is stored as a real. Example: blue 77
    // becomes 77 / 255.0, about 0.302, and the switch stays a boolean rather than becoming text.
    EXPECT_EQ(stored.value("NombreLignes").typeId(), QMetaType::LongLong);
    EXPECT_EQ(stored.value("CouleurFondBleu").typeId(), QMetaType::Double);
    EXPECT_EQ(stored.value("CouleurFondBleu").toDouble(), 77 / 255.0);
    EXPECT_EQ(stored.value("NSSwitch1State").typeId(), QMetaType::Bool);
    EXPECT_EQ(stored.value("AppsMasquees").toList(), QVariantList{"/Applications/A.app"});
    // Eleven keys: the entries the settings writer puts in plus AppsMasquees, with Etranger gone.
    EXPECT_EQ(stored.size(), 11);

    const QByteArray once = preferences.read();
    save({"/Applications/A.app"});
    // A second save of the same list must give identical bytes, so saving again changes nothing.
    EXPECT_EQ(preferences.read(), once) << "saving again writes the same bytes";
}

TEST_F(HiddenList, SavingKeepsWhatTheSettingsLoaderReadsEvenFromOddFiles)
{
    // Files the settings loader still reads: a binary one with an unsigned integer, and an XML one
    // that gives a count as padded text, a switch as "TRUE" and a font size as a real.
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
        EXPECT_TRUE(load().isEmpty());
        const ReglagesLanceur before = settingsBack();
        // Guards the check below: if the odd values fell back to defaults, comparing settings
        // after the save would prove nothing.
        EXPECT_NE(before, ReglagesLanceur::ParDefaut());
        save({"/Applications/A.app"});
        // The save must write the settings back so that the loader reads the same values it read
        // before.
        EXPECT_EQ(settingsBack(), before);
        EXPECT_EQ(load(), QStringList{"/Applications/A.app"});
    }
}

TEST_F(HiddenList, ALargeFileWithinTheBoundsIsReadAndItsOwnedEntriesKept)
{
    // A string of three million characters keeps the file large but under the bound, so it is
    // still read whole.
    preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"
                                       "  <key>Lest</key>\n  <string>" + QString(3'000'000, 'x') + "</string>\n"
                                       "  <key>AppsMasquees</key>\n  <array>\n"
                                       "    <string>/Applications/A.app</string>\n  </array>\n"));
    EXPECT_EQ(settingsBack().nombreLignes, 9);
    EXPECT_EQ(load(), QStringList{"/Applications/A.app"});
    save({"/Applications/A.app", "/Applications/B.app"});
    // The save keeps only keys owned by the settings writer or the list, so the large filler entry
    // is dropped.
    EXPECT_LT(preferences.read().size(), 1000) << "the entry neither writer owns is gone";
    EXPECT_EQ(settingsBack().nombreLignes, 9);
    EXPECT_EQ(load(), (QStringList{"/Applications/A.app", "/Applications/B.app"}));
}

TEST_F(HiddenList, FailuresAreLoggedAndTheListInMemoryStays)
{
    // An injected error makes both the load and the save fail with that message, while the list
    // set by save stays in memory.
    preferences.failure = IOError("no Preferences folder");
    EXPECT_TRUE(load().isEmpty());
    save({"/Applications/A.app"});
    EXPECT_EQ(TestAccess::appsMasquees(*window), QStringList{"/Applications/A.app"});
    EXPECT_EQ(log.lines, (QStringList{"Erreur chargement apps masquées: no Preferences folder",
                                      "Erreur sauvegarde apps masquées: no Preferences folder"}));

    preferences.failure.reset();
    log.lines.clear();
    // A folder in the file's place makes both the load and the save fail, and each logged message
    // begins with the file's path.
    QDir().mkpath(preferences.file());
    EXPECT_TRUE(load().isEmpty());
    save({"/Applications/A.app"});
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_TRUE(log.lines[0].startsWith("Erreur chargement apps masquées: " + preferences.file()));
    EXPECT_TRUE(log.lines[1].startsWith("Erreur sauvegarde apps masquées: " + preferences.file()));

    // A pipe in the file's place: opening it would wait for a writer and hold the start-up.
    QDir(preferences.file()).removeRecursively();
    // Puts a named pipe where the file should be. Opening a pipe for reading with no writer can
    // block, so the run below must come back within the time limit.
    ASSERT_EQ(mkfifo(QFile::encodeName(preferences.file()).constData(), 0600), 0);
    ASSERT_TRUE(ComesBackWithin(
        [&] {
            load();
            settingsBack();
            save({"/Applications/A.app"});
        },
        std::chrono::seconds(5)))
        << "a read waited on the pipe";
    // The timed run above may have logged already; clearing the log lets the same three calls be
    // checked again for exactly one message each.
    log.lines.clear();
    EXPECT_TRUE(load().isEmpty());
    // The settings loader also refuses the pipe and falls back to the defaults.
    EXPECT_EQ(settingsBack(), ReglagesLanceur::ParDefaut());
    save({"/Applications/A.app"});
    ASSERT_EQ(log.lines.size(), 3);
    EXPECT_TRUE(log.lines[0].startsWith("Erreur chargement apps masquées: " + preferences.file()));
    EXPECT_TRUE(log.lines[1].startsWith("Erreur chargement configuration: " + preferences.file()));
    EXPECT_TRUE(log.lines[2].startsWith("Erreur sauvegarde apps masquées: " + preferences.file()));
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
             // resize extends the file to 64 MiB, and the bytes past the document are left
             // unwritten, so most of the file is a hole.
             preferences.write(listed);
             ASSERT_TRUE(QFile(preferences.file()).resize(64 * 1024 * 1024));
         }},
        // Files of /proc say they are empty and may hold terabytes.
        {"a link to an endless file", [&] { ASSERT_TRUE(QFile::link("/proc/self/pagemap", preferences.file())); }},
    };
    for (const auto& row : rows) {
        // Removes what the previous row left, whether a file or a link, before making this row's
        // file.
        QFile::remove(preferences.file());
        row.make();
        // Captured before the calls, so the test can show afterwards that the save neither
        // replaced the link nor changed the size.
        const QFileInfo before(preferences.file());
        log.lines.clear();
        ASSERT_TRUE(load().isEmpty()) << row.what;
        EXPECT_EQ(settingsBack(), ReglagesLanceur::ParDefaut()) << row.what;
        save({"/Applications/B.app"});
        // Each of the three calls refuses the file and logs one line: the list load, the settings
        // load and the list save.
        ASSERT_EQ(log.lines.size(), 3) << row.what;
        EXPECT_TRUE(log.lines[0].startsWith("Erreur chargement apps masquées: " + preferences.file())) << row.what;
        EXPECT_TRUE(log.lines[1].startsWith("Erreur chargement configuration: " + preferences.file())) << row.what;
        EXPECT_TRUE(log.lines[2].startsWith("Erreur sauvegarde apps masquées: " + preferences.file())) << row.what;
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
    // The mistyped closing tag stops the parser but not the text scan, so the load still finds the
    // list.
    preferences.write(kOneTypo);
    ASSERT_EQ(load(), QStringList{"/Applications/A.app"}) << "the text scan still finds the list";
    save({"/Applications/A.app", "/Applications/B.app"});
    // The save refuses to replace a file it could not parse, and keeps the added path only in
    // memory.
    EXPECT_EQ(preferences.read(), kOneTypo);
    EXPECT_EQ(TestAccess::appsMasquees(*window), (QStringList{"/Applications/A.app", "/Applications/B.app"}));
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Erreur sauvegarde apps masquées: " + preferences.file())) << log.lines[0].toStdString();
}

TEST_F(HiddenList, ASaveKeepsTheOriginalByteForByteWhenTheWriteFails)
{
    // Writes real settings first, so the original file is a full document and not just a list.
    const ReglagesLanceur settings{9, 8, 16, Color::rgb(10, 20, 30), 120, true, false, 90};
    EcrireConfiguration(settings, QString());
    const QByteArray before = preferences.read();
    // Lists the folder's entries before the save, to show afterwards that a failed save left no
    // temporary file.
    const QStringList names = NamesIn(preferences.path());
    const struct {
        const char* what;
        std::function<bool()> makeWritesFail; // run in the child
    } rows[] = {
        {"the disk full half-way", [] { FailWritesPast(300); return true; }},
        {"a read-only folder", [this] { return MakeFolderReadOnly(preferences.path()); }},
    };
    // Each row runs in a child process, so the write failures and the folder's permissions never
    // reach the parent's later checks.
    for (const auto& row : rows) {
        const ChildEnd end = RunInChild([&] {
            // Exit code 3 means the setup did not take effect, which is kept apart from code 2, a
            // save whose log did not match.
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
        // Whatever stage the write failed at, the file on disk keeps its original bytes.
        EXPECT_EQ(preferences.read(), before) << row.what;
        EXPECT_EQ(NamesIn(preferences.path()), names) << row.what << ": no temporary file is left";
    }
}

// ---- A file that is empty, binary, large or odd ---------------------------------

// A file with nothing in it has nothing to lose: loading takes it as missing
// and writes it, and hiding saves as in any other file.
TEST_F(HiddenList, AFileHoldingNothingButWhiteSpaceCountsAsMissing)
{
    // Tries an empty file, a single newline and a mix of spaces, tabs and line ends.
    for (const QByteArray& nothing : {QByteArray(), QByteArray("\n"), QByteArray(" \t\r\n\n ")}) {
        preferences.write(nothing);
        log.lines.clear();
        EXPECT_TRUE(load().isEmpty());
        // Each white-space file is taken as missing and replaced by the empty document, with no
        // message logged.
        EXPECT_EQ(preferences.read(), QByteArray(kEmptyListDocument)) << "a first save";
        EXPECT_EQ(settingsBack(), ReglagesLanceur::ParDefaut());

        preferences.write(nothing);
        EXPECT_TRUE(load().isEmpty());
        TestAccess::appsMasquees(*window).append("/Applications/A.app");
        TestAccess::SauvegarderAppsMasquees(*window);
        // Percent-encoding shows which white-space row failed, since its raw bytes would not be
        // visible in the output.
        EXPECT_EQ(load(), QStringList{"/Applications/A.app"}) << nothing.toPercentEncoding().constData();
        EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    }
}

// Binary lists are what the Mac's own tools write: the list is read from one
// through the parser, and a save keeps it and the settings, as XML.
TEST_F(HiddenList, ABinaryFilesListIsReadAndKeptBySaves)
{
    plist_t list = plist_new_array();
    plist_array_append_item(list, plist_new_string("/Applications/A.app"));
    // An unsigned integer inside the array must be skipped; only string items become paths.
    plist_array_append_item(list, plist_new_uint(3)); // not a path: passed over
    plist_array_append_item(list, plist_new_string("/Applications/Tom & Jerry <2>.app"));
    preferences.write(BinaryPlist({{"NombreLignes", plist_new_uint(9)},
                                   {"CouleurFondRouge", plist_new_real(0.5)},
                                   {"NSSwitch1State", plist_new_bool(1)},
                                   {"AppsMasquees", list}}));
    // Reads the settings before the save, to compare them afterwards.
    const ReglagesLanceur before = settingsBack();
    ASSERT_EQ(before.nombreLignes, 9);
    EXPECT_EQ(load(), (QStringList{"/Applications/A.app", "/Applications/Tom & Jerry <2>.app"}));

    TestAccess::appsMasquees(*window).append("/Applications/C.app");
    TestAccess::SauvegarderAppsMasquees(*window);
    // A save rewrites a binary file as XML, carrying over the two string paths, the new one and
    // the settings.
    EXPECT_TRUE(preferences.read().startsWith("<?xml")) << "written as XML";
    EXPECT_EQ(load(), (QStringList{"/Applications/A.app", "/Applications/Tom & Jerry <2>.app", "/Applications/C.app"}));
    EXPECT_EQ(settingsBack(), before);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();

    // A binary list that does not parse is no list: said so, and not replaced.
    const QByteArray cut = BinaryPlist({{"AppsMasquees", plist_new_array()}}).chopped(4);
    preferences.write(cut);
    EXPECT_TRUE(load().isEmpty());
    TestAccess::appsMasquees(*window).append("/Applications/D.app");
    TestAccess::SauvegarderAppsMasquees(*window);
    // A file that does not parse is not replaced. The load logs that it cannot be read, and the
    // save logs that the file was left as it was.
    EXPECT_EQ(preferences.read(), cut);
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0], "Erreur chargement apps masquées: " + preferences.file()
                                + ": n'est pas une liste de propriétés lisible");
    EXPECT_EQ(log.lines[1], "Erreur sauvegarde apps masquées: " + preferences.file()
                                + ": n'est pas une liste de propriétés lisible, laissé tel quel");
}

// What a save does not mean to change stays as it was: the other paths with
// their bytes (a byte that is not UTF-8, an entity), and the settings with
// their types and values, however the file wrote them.
TEST_F(HiddenList, WhatASaveDoesNotChangeIsKeptByteForByte)
{
    // The byte 0xE9 stands alone here, so this path is not valid UTF-8.
    const QByteArray latin1 = "/Applications/Caf\xe9.app";
    // In the writers' order, which the file need not follow.
    const QByteArray settings = "  <key>NombreLignes</key>\n  <string> 9 </string>\n"
                                "  <key>TaillePolice</key>\n  <real>9.5</real>\n"
                                "  <key>CouleurFondVert</key>\n  <string>\xff</string>\n"
                                "  <key>PeriodePopularApps</key>\n  <date>2001-01-01T00:00:00Z</date>\n"
                                "  <key>NSSwitch1State</key>\n  <string>TRUE</string>\n";
    const QByteArray elements = "    <string>" + latin1 + "</string>\n"
                                "    <string>/Applications/A &#38; B.app</string>\n"
                                "    <string>/Applications/X.app</string>\n";
    // The replacements turn the two-byte UTF-8 forms of é and ÿ back into the single bytes 0xE9
    // and 0xFF, which the assert below confirms are in the file.
    preferences.write(PlistWithEntries(QString::fromLatin1(settings) + "  <key>AppsMasquees</key>\n  <array>\n"
                                       + QString::fromLatin1(elements) + "  </array>\n")
                          .replace(QByteArray("\xc3\xa9"), "\xe9")
                          .replace(QByteArray("\xc3\xbf"), "\xff"));
    ASSERT_TRUE(preferences.read().contains(latin1));
    ASSERT_EQ(load().size(), 3);
    // Checks that the Latin-1 path, the path written with a numeric entity, and the whole settings
    // block keep their exact bytes.
    const auto kept = [&](const char* what) {
        const QByteArray now = preferences.read();
        EXPECT_TRUE(now.contains("    <string>" + latin1 + "</string>\n")) << what;
        EXPECT_TRUE(now.contains("    <string>/Applications/A &#38; B.app</string>\n")) << what;
        EXPECT_TRUE(now.contains(settings)) << what << ":\n" << now.constData();
    };

    TestAccess::appsMasquees(*window).append("/Applications/C.app");
    TestAccess::SauvegarderAppsMasquees(*window);
    kept("a hide");
    EXPECT_TRUE(preferences.read().contains("    <string>/Applications/C.app</string>\n"));

    // An unhide removes only the X.app element and leaves the other bytes as they are.
    TestAccess::appsMasquees(*window).removeAll("/Applications/X.app");
    TestAccess::SauvegarderAppsMasquees(*window);
    kept("an unhide");
    EXPECT_FALSE(preferences.read().contains("X.app"));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

// The text scan and the parser may read a hand-edited file differently; a
// save whose document the next start could not read is refused.
TEST_F(HiddenList, ASaveTheNextStartCouldNotReadIsRefused)
{
    // In each row the text scan finds a path the parser would read differently. The CDATA row ends
    // at the first closing tag, and the comment row takes in an element inside a comment.
    const struct {
        const char* what;
        QByteArray file;
        QStringList scanned;
    } rows[] = {
        {"a path in character data holding the closing tag",
         PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n"
                          "    <string><![CDATA[/Applications/A</string>.app]]></string>\n  </array>\n"),
         {"<![CDATA[/Applications/A"}},
        {"a comment holding an element with an unknown entity",
         PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n"
                          "    <!-- <string>/Applications/&bad;.app</string> -->\n  </array>\n"),
         {"/Applications/&bad;.app"}},
    };
    for (const auto& row : rows) {
        preferences.write(row.file);
        ASSERT_EQ(load(), row.scanned) << row.what;
        log.lines.clear();
        TestAccess::appsMasquees(*window).append("/Applications/C.app");
        // Saving such a file would produce a document the next start reads differently, so the
        // save is refused and the file stays as it was.
        TestAccess::SauvegarderAppsMasquees(*window);
        EXPECT_EQ(preferences.read(), row.file) << row.what;
        ASSERT_EQ(log.lines.size(), 1) << row.what;
        EXPECT_TRUE(log.lines[0].startsWith("Erreur sauvegarde apps masquées: " + preferences.file()
                                            + ": le fichier ne serait pas lisible au prochain démarrage"))
            << log.lines[0].toStdString();
    }
}

// A settings value the save could not write back is not dropped: the save
// is refused, as for a file it could not read.
TEST_F(HiddenList, ASettingTooLargeToWriteBackRefusesTheSave)
{
    const QByteArray file = DeepWidePlist("NombreLignes", 50, 14); // 2^14 leaves, each 64 levels deep
    preferences.write(file);
    // The file has no AppsMasquees key, so the load finds nothing.
    ASSERT_TRUE(load().isEmpty());
    TestAccess::appsMasquees(*window).append("/Applications/C.app");
    // The list save cannot carry the deeply nested NombreLignes value over, so it refuses instead
    // of dropping it.
    TestAccess::SauvegarderAppsMasquees(*window);
    EXPECT_EQ(preferences.read(), file);
    EXPECT_EQ(log.lines, QStringList{"Erreur sauvegarde apps masquées: " + preferences.file()
                                     + ": la valeur de NombreLignes ne peut pas être reprise, laissé tel quel"});

    // The settings writer writes its own values instead of keeping the old one, so it succeeds
    // where the list save was refused.
    EcrireConfiguration(ReglagesLanceur::ParDefaut(), QString());
    EXPECT_EQ(settingsBack(), ReglagesLanceur::ParDefaut()) << "the settings writer writes its own";
}

// One bound for the whole file, the same for reading, parsing and writing:
// a valid file up to it loads whole, and no save makes one past it.
TEST_F(HiddenList, AFileUpToTheBoundLoadsWholeAndNoSaveGoesPastIt)
{
    // CouleurFondRouge 0.5 times 255 gives 127.5, which the loader reads as red 127, as checked
    // below.
    const QString settings = "  <key>CouleurFondRouge</key>\n  <real>0.5</real>\n"
                             "  <key>NombreLignes</key>\n  <integer>9</integer>\n"
                             "  <key>PeriodePopularApps</key>\n  <integer>90</integer>\n";
    const struct {
        const char* what;
        qint64 bytes;
    } rows[] = {
        {"4.4 MB", 4'400'000},
        {"just within the bound", platform::kMaxPreferencesFileBytes},
    };
    for (const auto& row : rows) {
        QStringList paths;
        // Builds a valid file of exactly the given size, with the settings above and the list it
        // fills into paths.
        const QByteArray file = PreferencesOfSize(row.bytes, settings, &paths, kDeepApplicationsFolder);
        ASSERT_EQ(file.size(), row.bytes);
        preferences.write(file);
        log.lines.clear();
        const ReglagesLanceur loaded = settingsBack();
        EXPECT_EQ(loaded.nombreLignes, 9) << row.what;
        EXPECT_EQ(loaded.periodePopularApps, 90) << row.what;
        EXPECT_EQ(loaded.couleurFond.red, 127) << row.what;
        EXPECT_EQ(load(), paths) << row.what;
        EXPECT_TRUE(log.lines.isEmpty()) << row.what << ": " << log.lines.join('\n').toStdString();

        // A hide that takes the file past its bound is refused; the list in
        // memory keeps it, and an unhide that shrinks the file is saved.
        if (row.bytes != platform::kMaxPreferencesFileBytes)
            continue;
        // One more path would take the file past the bound, so the save is refused and the path
        // stays only in memory.
        TestAccess::appsMasquees(*window).append("/Applications/Past the bound.app");
        TestAccess::SauvegarderAppsMasquees(*window);
        EXPECT_EQ(preferences.read(), file) << "left as it was";
        EXPECT_EQ(log.lines, QStringList{"Erreur sauvegarde apps masquées: " + preferences.file()
                                         + ": le fichier dépasserait 8 Mo, laissé tel quel"});
        EXPECT_TRUE(TestAccess::EstAppMasquee(*window, "/Applications/Past the bound.app"));
        // Removing the first two paths frees enough room that the next save fits, and the path
        // held in memory is written with it.
        TestAccess::appsMasquees(*window).removeAll(paths.first());
        TestAccess::appsMasquees(*window).removeAll(paths.at(1));
        TestAccess::SauvegarderAppsMasquees(*window);
        EXPECT_LE(preferences.read().size(), platform::kMaxPreferencesFileBytes);
        EXPECT_TRUE(preferences.read().endsWith("    <string>" + paths.last().toUtf8() + "</string>\n"
                                                "    <string>/Applications/Past the bound.app</string>\n"
                                                "  </array>\n</dict>\n</plist>"))
            << "the hide kept in memory is saved with the next change";
        // Two paths removed and one added leaves one fewer than the file first held.
        EXPECT_EQ(TestAccess::appsMasquees(*window).size(), paths.size() - 1);
        EXPECT_EQ(settingsBack().periodePopularApps, 90);
    }
}

// ---- Two launchers on one file ------------------------------------------------

// Another launcher saves between this one's load and its save: each save
// applies only its own change to the list the file holds then.
TEST_F(HiddenList, AnotherLaunchersSaveBetweenLoadAndSaveIsKept)
{
    // The expected list is the file's list after the other launcher's save, with this launcher's
    // own change applied on top.
    const struct {
        const char* what;
        std::function<void()> other; // run in another process
        QStringList expected;
        qint64 rows;
    } rows[] = {
        {"another launcher hid B",
         [this] {
             load();
             TestAccess::appsMasquees(*window).append("/Applications/B.app");
             TestAccess::SauvegarderAppsMasquees(*window);
         },
         {"/Applications/A.app", "/Applications/X.app", "/Applications/B.app", "/Applications/C.app"}, 6},
        {"another launcher unhid X",
         [this] {
             load();
             TestAccess::appsMasquees(*window).removeAll("/Applications/X.app");
             TestAccess::SauvegarderAppsMasquees(*window);
         },
         {"/Applications/A.app", "/Applications/C.app"}, 6},
        {"another launcher hid C too",
         [this] {
             load();
             // Differs from this launcher's C.app only in letter case. The expected list keeps the
             // other spelling and does not add C.app, so the merge treats the two as one path.
             TestAccess::appsMasquees(*window).append("/applications/c.APP");
             TestAccess::SauvegarderAppsMasquees(*window);
         },
         {"/Applications/A.app", "/Applications/X.app", "/applications/c.APP"}, 6},
        {"another launcher saved its settings",
         [] { EcrireConfiguration(ReglagesLanceur{9, 8, 16, Color::rgb(1, 2, 3), 0, false, false, 7}, QString()); },
         {"/Applications/A.app", "/Applications/X.app", "/Applications/C.app"}, 9},
    };
    for (const auto& row : rows) {
        // Each row starts from a file with A and X and six rows.
        preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>6</integer>\n"
                                           "  <key>AppsMasquees</key>\n  <array>\n"
                                           "    <string>/Applications/A.app</string>\n"
                                           "    <string>/Applications/X.app</string>\n  </array>\n"));
        ASSERT_EQ(load(), (QStringList{"/Applications/A.app", "/Applications/X.app"}));

        // The other launcher runs in a child process, with its own copy of the window, after this
        // launcher has loaded and before it saves.
        const ChildEnd end = RunInChild([&] {
            log.lines.clear();
            row.other();
            return log.count("Erreur") == 0 ? 0 : 2;
        });
        ASSERT_TRUE(end.exited && end.code == 0) << row.what;

        // This launcher's only change is adding C.app, applied on top of whatever the file holds
        // at save time.
        TestAccess::appsMasquees(*window).append("/Applications/C.app");
        TestAccess::SauvegarderAppsMasquees(*window);
        // After the save, the list in memory matches the merged file, not the list loaded earlier.
        EXPECT_EQ(TestAccess::appsMasquees(*window), row.expected) << row.what << ": the list in memory is the file's";
        EXPECT_EQ(load(), row.expected) << row.what;
        // A settings save by the other launcher must survive this launcher's list save.
        EXPECT_EQ(settingsBack().nombreLignes, row.rows) << row.what;
        EXPECT_TRUE(log.lines.isEmpty()) << row.what << ": " << log.lines.join('\n').toStdString();
    }
}

TEST_F(HiddenList, TwoLaunchersHidingAtOnceLoseNoHide)
{
    constexpr int kHides = 40;
    // Creates the file, so both children start from the same empty list.
    save({});
    // The message a save logs when other saves replaced the file at every one of its tries.
    const QString overtaken = "Erreur sauvegarde apps masquées: " + preferences.file()
                              + QStringLiteral(": replaced by other saves at each of %1 tries").arg(platform::kUpdateTries);
    const auto hider = [&](const QString& name) {
        return [&, name] {
            load();
            for (int i = 0; i < kHides; ++i) {
                TestAccess::appsMasquees(*window).append(QStringLiteral("/Applications/%1 %2.app").arg(name).arg(i));
                // Clears the log before each try, so SaveTryLogged checks only that try's lines
                // against the overtaken message.
                const bool saved = SaveDespiteAnotherSaving([&] {
                    log.lines.clear();
                    TestAccess::SauvegarderAppsMasquees(*window);
                    return SaveTryLogged(log.lines, overtaken);
                });
                if (!saved)
                    return 2;
            }
            return 0;
        };
    };
    // Both children hide their paths at the same time, each stopping with code 2 if one of its
    // saves does not succeed.
    for (const ChildEnd& end : RunInChildrenAtOnce({hider("Premier"), hider("Second")}))
        EXPECT_TRUE(end.exited && end.code == 0) << "a save failed";
    const QStringList loaded = load();
    // Every hide from both children must end up in the file: 2 times 40 gives 80 paths.
    EXPECT_EQ(loaded.size(), 2 * kHides);
    for (int i = 0; i < kHides; ++i) {
        EXPECT_TRUE(loaded.contains(QStringLiteral("/Applications/Premier %1.app").arg(i))) << i;
        EXPECT_TRUE(loaded.contains(QStringLiteral("/Applications/Second %1.app").arg(i))) << i;
    }
}

// Another process holding the folder's lock past the wait (another account,
// a stopped launcher) vetoes no save: the first one at start and a hide both
// go on without the lock after the wait, timed on the platform clock, and
// keep what the file holds.
TEST_F(HiddenList, ASaveGoesOnWithoutALockHeldPastTheWait)
{
    // The single line logged when the folder's lock is not obtained in time and the update goes
    // ahead anyway.
    const QString lockLine = QStringLiteral("Verrou du dossier non obtenu en %1 ms, mise à jour sans lui : ")
                                 .arg(platform::kUpdateLockWaitMs)
                             + preferences.file();
    const struct {
        const char* what;
        std::optional<QByteArray> file;
        QStringList loaded;
    } rows[] = {
        {"the first save at start", std::nullopt, {}},
        {"a hide", PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"
                                    "  <key>AppsMasquees</key>\n  <array>\n"
                                    "    <string>/Applications/A.app</string>\n  </array>\n"),
         {"/Applications/A.app"}},
    };
    for (const auto& row : rows) {
        QFile::remove(preferences.file());
        if (row.file)
            preferences.write(*row.file);
        // A fake clock that moves forward by a fixed step each time it is read, so waiting for the
        // lock takes no real time.
        SteppingClock clock(5000);
        log.lines.clear();
        {
            // Another holder takes the folder's lock for a minute, longer than the wait.
            const LockHolder other(preferences.path(), std::chrono::minutes(1));
            ASSERT_TRUE(other.holding());
            // In the first row this load writes the missing file; in the second row only the save
            // below writes. So each row takes the lock once and logs one line.
            EXPECT_EQ(load(), row.loaded) << row.what;
            if (row.file) {
                TestAccess::appsMasquees(*window).append("/Applications/B.app");
                TestAccess::SauvegarderAppsMasquees(*window);
            }
            // The holder still had the lock afterwards, so the save went ahead without waiting for
            // it to be released.
            EXPECT_FALSE(other.lettingGo()) << row.what;
        }
        EXPECT_EQ(log.lines, QStringList{lockLine}) << row.what;
        // The wait was measured on the fake clock and ended within two steps after the lock wait,
        // without running on.
        EXPECT_LE(clock.now, qint64(platform::kUpdateLockWaitMs) * 1000 + 2 * clock.step) << row.what;
        if (row.file) {
            // The update without the lock still merged B into the file's list and kept its
            // settings.
            EXPECT_EQ(load(), (QStringList{"/Applications/A.app", "/Applications/B.app"})) << row.what;
            EXPECT_EQ(settingsBack().nombreLignes, 9) << row.what;
        } else {
            EXPECT_EQ(preferences.read(), QByteArray(kEmptyListDocument)) << row.what;
        }
    }
}

} // namespace
