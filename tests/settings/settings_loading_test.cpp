#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/system/main_bundle.h"
#include "settings/launcher_settings.h"
#include "support/doubles.h"
#include "support/hostile_plists.h"
#include "support/preferences_sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const Color kBlueDefault = Color::rgb(75, 175, 247);

class SettingsLoading : public testing::Test {
protected:
    SettingsLoading() { Moxel::CouleurDefaut = kBlueDefault; }

    // Loads into a fresh launcher whose mirror holds none of the defaults.
    ReglagesLanceur load()
    {
        auto window = std::make_unique<Window1>();
        window->mCouleurFond = Color::rgb(1, 2, 3, 4);
        window->mNSSwitch1State = window->mNSSwitch2State = true;
        TestAccess::ChargerConfiguration(*window);
        return ReglagesLanceur::Du(*window);
    }

    void writePastTheBound()
    {
        preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"));
        ASSERT_TRUE(QFile(preferences.file()).resize(platform::kMaxPreferencesFileBytes + 1));
    }
    void writeBinaryCutShort() { preferences.write(BinaryPlist({{"NombreLignes", plist_new_uint(9)}}).chopped(3)); }

    PreferencesSandbox preferences;
    LogCapture log;
};

// A file the launcher cannot read: how to make it, and the reason the log
// gives after its path.
struct UnreadableFile {
    const char* what;
    std::function<void()> make;
    const char* reason;
};

const ReglagesLanceur kDefaults{5, 7, 14, kBlueDefault, 0, false, false, 30};

// Counts the opens of one file from its construction on.
class OpenCounter {
public:
    explicit OpenCounter(const QString& file) : watcher(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closes watched too: the same event twice in a row is reported once.
        if (watcher >= 0)
            inotify_add_watch(watcher, QFile::encodeName(file).constData(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter()
    {
        if (watcher >= 0)
            close(watcher);
    }
    OpenCounter(const OpenCounter&) = delete;
    OpenCounter& operator=(const OpenCounter&) = delete;

    // The opens since the last call; -1 when the file could not be watched.
    int opens()
    {
        if (watcher < 0)
            return -1;
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(watcher, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + got;
                 at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                count += (reinterpret_cast<inotify_event*>(at)->mask & IN_OPEN) ? 1 : 0;
        }
        return count;
    }

private:
    int watcher;
};

TEST_F(SettingsLoading, NoFileGivesTheDefaultsWithoutRunningAQuery)
{
    FakeCommandRunner runner;
    EXPECT_EQ(load(), kDefaults);
    EXPECT_TRUE(runner.calls.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

// A file with nothing in it has nothing to lose: it counts as missing.
TEST_F(SettingsLoading, AFileHoldingNothingButWhiteSpaceCountsAsMissing)
{
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\n"), QByteArray(" \t\r\n\n ")}) {
        preferences.write(bytes);
        EXPECT_EQ(load(), kDefaults);
        EXPECT_TRUE(log.lines.isEmpty()) << bytes.toPercentEncoding().constData();
    }
}

TEST_F(SettingsLoading, AFileWithoutSettingsGivesTheDefaults)
{
    for (const QByteArray& bytes :
         {PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n    <string>/Applications/A.app</string>\n  </array>\n"),
          QByteArray(), PlistWithEntries("  <key>NombreLignes</key>\n  <string>abc</string>\n"
                           "  <key>TaillePolice</key>\n  <real>9.5</real>\n"
                           "  <key>NombreColonnes</key>\n  <data>AAAA</data>\n"
                           "  <key>CouleurFondRouge</key>\n  <string>rouge</string>\n"
                           "  <key>NSSwitch1State</key>\n  <string>yes</string>\n"
                           "  <key>PeriodePopularApps</key>\n  <array/>\n"),
          BinaryPlist({{"Autre", plist_new_uint(9)}}), QByteArray("<plist><array><integer>9</integer></array></plist>")}) {
        preferences.write(bytes);
        EXPECT_EQ(load(), kDefaults) << bytes.left(300).constData();
    }
    EXPECT_TRUE(log.lines.isEmpty()) << "a file read whole that holds no settings is no failure";
}

// The settings a file does not give cannot be told from the user's choice:
// the launcher starts with the defaults and says why in the log, once.
TEST_F(SettingsLoading, AFileThatCannotBeReadGivesTheDefaultsAndIsSaidSo)
{
    const UnreadableFile rows[] = {
        {"a closing tag mistyped",
         [this] { preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integr>\n")); },
         ": n'est pas une liste de propriétés lisible"},
        {"bytes of no property list", [this] { preferences.write("garbage"); }, ": n'est pas une liste de propriétés lisible"},
        {"a binary list cut short", [this] { writeBinaryCutShort(); }, ": n'est pas une liste de propriétés lisible"},
        {"a binary list that expands past every bound", [this] { preferences.write(NestedBinaryPlist(100'000)); },
         ": n'est pas une liste de propriétés lisible"},
        {"a dictionary key with a NUL", [this] { preferences.write(NulKeyPlist()); },
         ": n'est pas une liste de propriétés lisible"},
        {"a file past the bound", [this] { writePastTheBound(); }, ": fichier trop volumineux"},
        {"a folder in its place", [this] { ASSERT_TRUE(QDir().mkpath(preferences.file())); },
         ": n'est pas un fichier ordinaire"},
        {"a pipe in its place",
         [this] { ASSERT_EQ(mkfifo(QFile::encodeName(preferences.file()).constData(), 0600), 0); },
         ": n'est pas un fichier ordinaire"},
    };
    for (const auto& row : rows) {
        QDir(preferences.file()).removeRecursively();
        QFile::remove(preferences.file());
        row.make();
        log.lines.clear();
        EXPECT_EQ(load(), kDefaults) << row.what;
        EXPECT_EQ(log.lines, QStringList{"Erreur chargement configuration: " + preferences.file() + row.reason})
            << row.what;
    }

    QFile::remove(preferences.file());
    preferences.failure = IOError("no Preferences folder");
    log.lines.clear();
    EXPECT_EQ(load(), kDefaults);
    EXPECT_EQ(log.lines, QStringList{"Erreur chargement configuration: no Preferences folder"});
}

TEST_F(SettingsLoading, RangeChecksKeepTheBoundsAndResetTheRest)
{
    struct Row {
        const char* key;
        int stored;
        qint64 ReglagesLanceur::*property;
        qint64 expected;
    };
    const Row rows[] = {
        {"NombreLignes", 0, &ReglagesLanceur::nombreLignes, 5},
        {"NombreLignes", 1, &ReglagesLanceur::nombreLignes, 1},
        {"NombreLignes", 20, &ReglagesLanceur::nombreLignes, 20},
        {"NombreLignes", 21, &ReglagesLanceur::nombreLignes, 5},
        {"NombreColonnes", 0, &ReglagesLanceur::nombreColonnes, 7},
        {"NombreColonnes", 1, &ReglagesLanceur::nombreColonnes, 1},
        {"NombreColonnes", 20, &ReglagesLanceur::nombreColonnes, 20},
        {"NombreColonnes", 21, &ReglagesLanceur::nombreColonnes, 7},
        {"TaillePolice", 7, &ReglagesLanceur::taillePolice, 14},
        {"TaillePolice", 8, &ReglagesLanceur::taillePolice, 8},
        {"TaillePolice", 24, &ReglagesLanceur::taillePolice, 24},
        {"TaillePolice", 25, &ReglagesLanceur::taillePolice, 14},
        {"PeriodePopularApps", 14, &ReglagesLanceur::periodePopularApps, 30},
        {"PeriodePopularApps", 7, &ReglagesLanceur::periodePopularApps, 7},
        {"PeriodePopularApps", 90, &ReglagesLanceur::periodePopularApps, 90},
        {"CouleurFondAlpha", -5, &ReglagesLanceur::alphaFond, 0},
        {"CouleurFondAlpha", 300, &ReglagesLanceur::alphaFond, 255},
        {"CouleurFondAlpha", 120, &ReglagesLanceur::alphaFond, 120},
    };
    for (const Row& row : rows) {
        preferences.write(PlistWithEntries(QStringLiteral("  <key>%1</key>\n  <integer>%2</integer>\n")
                                               .arg(QLatin1String(row.key))
                                               .arg(row.stored)));
        EXPECT_EQ(load().*row.property, row.expected) << row.key << " stored as " << row.stored;
    }
}

TEST_F(SettingsLoading, AFileWithOnlyTheRowsGivesThemAndDefaultsForTheRest)
{
    preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"));
    ReglagesLanceur expected = kDefaults;
    expected.nombreLignes = 9;
    EXPECT_EQ(load(), expected);
}

// The loader reads each setting as the defaults tool prints it: the values
// below are stored in the file as the elements that print so.
QByteArray WithBoth(const char* first, const char* second, const QString& element)
{
    return PlistWithEntries(QStringLiteral("  <key>%1</key>\n  %3\n  <key>%2</key>\n  %3\n")
                                .arg(QLatin1String(first), QLatin1String(second), element));
}

TEST_F(SettingsLoading, BooleansAreTrueOnlyForOneOrTrueInAnyCase)
{
    const struct {
        QString element;
        bool expected;
    } rows[] = {
        {"<true/>", true},                     {"<string>true</string>", true},  {"<string> TRUE \n</string>", true},
        {"<string>True</string>", true},       {"<integer>1</integer>", true},   {"<real>1</real>", true},
        {"<false/>", false},                   {"<string>false</string>", false}, {"<string>yes</string>", false},
        {"<string></string>", false},          {"<integer>11</integer>", false},  {"<array><true/></array>", false},
        {"<date>2001-01-01T00:00:01Z</date>", false},
    };
    for (const auto& row : rows) {
        preferences.write(WithBoth("NSSwitch1State", "NSSwitch2State", row.element));
        const ReglagesLanceur loaded = load();
        EXPECT_EQ(loaded.garderOuvert, row.expected) << row.element.toStdString();
        EXPECT_EQ(loaded.protection, row.expected) << row.element.toStdString();
    }
}

TEST_F(SettingsLoading, NumbersAreReadThroughSpacesAndLineEnds)
{
    const struct {
        QString element;
        qint64 rows;
        int red;
    } cases[] = {
        {"<integer>9</integer>", 9, 255},      // a component above 1 is held to 255
        {"<string> 9 \n</string>", 9, 255},
        {"<real>0.5</real>", 5, 127},
        {"<string>0.5\n</string>", 5, 127},
        {"<integer>1</integer>", 1, 255},
        {"<integer>0</integer>", 5, 0},
        {"<integer>-1</integer>", 5, 0},
        {"<string>abc</string>", 5, 75},       // not a number: the default
        {"<string>nan</string>", 5, 75},
        {"<string></string>", 5, 75},
        {"<true/>", 1, 255},                  // printed as 1
    };
    for (const auto& c : cases) {
        preferences.write(WithBoth("NombreLignes", "CouleurFondRouge", c.element));
        const ReglagesLanceur loaded = load();
        EXPECT_EQ(loaded.nombreLignes, c.rows) << c.element.toStdString();
        EXPECT_EQ(loaded.couleurFond.red, c.red) << c.element.toStdString();
        EXPECT_EQ(loaded.couleurFond.green, 175) << "a missing component keeps the default's byte";
        EXPECT_EQ(loaded.couleurFond.alpha, 0);
    }
}

TEST_F(SettingsLoading, AFileInAFolderWhoseNameHoldsShellCharactersIsRead)
{
    PreferencesSandbox odd(QStringLiteral("it's \"a\" $HOME `x`; dir"));
    odd.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"));
    EXPECT_EQ(load().nombreLignes, 9);
}

// At start the file is read and parsed once for the ten settings and the
// hidden list: a file at its bound costs one read, not one per key.
TEST_F(SettingsLoading, AtStartTheFileIsOpenedOnceForEverySettingAndTheHiddenList)
{
    preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"
                                       "  <key>NSSwitch1State</key>\n  <true/>\n"
                                       "  <key>AppsMasquees</key>\n  <array>\n"
                                       "    <string>/Applications/A.app</string>\n  </array>\n"));
    OpenCounter counter(preferences.file());

    auto window = std::make_unique<Window1>();
    TestAccess::ChargerConfiguration(*window);
    TestAccess::ChargerAppsMasquees(*window);

    EXPECT_EQ(counter.opens(), 1);
    EXPECT_EQ(window->mNombreLignes, 9);
    EXPECT_TRUE(window->mNSSwitch1State);
    EXPECT_EQ(TestAccess::appsMasquees(*window), QStringList{"/Applications/A.app"});
    EXPECT_TRUE(log.lines.isEmpty());
}

// A file the settings loader could not read is not read again by the hidden
// list's loader a moment later only to fail the same way; each says so.
TEST_F(SettingsLoading, AtStartAFileThatCannotBeReadIsOpenedOnceAndEachLoaderSaysSo)
{
    const UnreadableFile rows[] = {
        {"a file past the bound", [this] { writePastTheBound(); }, ": fichier trop volumineux"},
        {"a binary list cut short", [this] { writeBinaryCutShort(); }, ": n'est pas une liste de propriétés lisible"},
    };
    for (const auto& row : rows) {
        QFile::remove(preferences.file());
        row.make();
        log.lines.clear();
        OpenCounter counter(preferences.file());

        auto window = std::make_unique<Window1>();
        TestAccess::ChargerConfiguration(*window);
        TestAccess::ChargerAppsMasquees(*window);

        EXPECT_EQ(counter.opens(), 1) << row.what;
        EXPECT_EQ(log.lines, QStringList({"Erreur chargement configuration: " + preferences.file() + row.reason,
                                          "Erreur chargement apps masquées: " + preferences.file() + row.reason}))
            << row.what;
        EXPECT_EQ(ReglagesLanceur::Du(*window), kDefaults) << row.what;
        EXPECT_TRUE(TestAccess::appsMasquees(*window).isEmpty()) << row.what;
    }
}

TEST_F(SettingsLoading, TheHiddenListIsReadAgainWhenTheFileChangedSinceTheSettings)
{
    preferences.write(PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n"
                                       "    <string>/Applications/A.app</string>\n  </array>\n"));
    auto window = std::make_unique<Window1>();
    TestAccess::ChargerConfiguration(*window);
    // Another program's save, which renames its new file into place.
    const QString beside = preferences.path() + "/beside.plist";
    QFile out(beside);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n"
                               "    <string>/Applications/B.app</string>\n  </array>\n"));
    out.close();
    ASSERT_EQ(std::rename(QFile::encodeName(beside).constData(), QFile::encodeName(preferences.file()).constData()), 0);
    TestAccess::ChargerAppsMasquees(*window);
    EXPECT_EQ(TestAccess::appsMasquees(*window), QStringList{"/Applications/B.app"});
}

// ---- GetBundleIdentifier ------------------------------------------------------

class ScriptedBundle : public platform::MainBundle {
public:
    ScriptedBundle() : scope_(*this) {}
    QString identifier() override
    {
        if (fails)
            throw MoxelError("NSBundle unavailable");
        return answer;
    }
    QString answer;
    bool fails = false;

private:
    platform::ScopedService<platform::MainBundle> scope_;
};

// What the settings loader could not even open has no stamp to compare: gone
// since, the hidden list finds no file, and makes it.
TEST_F(SettingsLoading, TheHiddenListIsReadAgainWhenWhatCouldNotBeOpenedIsGone)
{
    ASSERT_TRUE(QDir().mkpath(preferences.file()));
    auto window = std::make_unique<Window1>();
    TestAccess::ChargerConfiguration(*window);
    ASSERT_TRUE(QDir().rmdir(preferences.file()));
    log.lines.clear();
    TestAccess::ChargerAppsMasquees(*window);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    EXPECT_TRUE(QFileInfo(preferences.file()).isFile());
}

TEST_F(SettingsLoading, TheBundleIdentifierNamesTheFileAndTheFixedOneStandsInForNone)
{
    ScriptedBundle bundle;
    Window1 window;
    EXPECT_EQ(window.GetBundleIdentifier(), QString());

    bundle.answer = "org.example.other";
    EXPECT_EQ(window.GetBundleIdentifier(), "org.example.other");
    QFile other(preferences.path() + "/org.example.other.plist");
    other.open(QIODevice::WriteOnly);
    other.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>3</integer>\n"));
    other.close();
    EXPECT_EQ(load().nombreLignes, 3);

    bundle.fails = true;
    EXPECT_EQ(window.GetBundleIdentifier(), QString());
    EXPECT_EQ(log.lines, QStringList{"Erreur récupération Bundle ID: NSBundle unavailable"});
    preferences.write(PlistWithEntries("  <key>NombreLignes</key>\n  <integer>4</integer>\n"));
    EXPECT_EQ(load().nombreLignes, 4) << "the fixed identifier names the file";
}

} // namespace
