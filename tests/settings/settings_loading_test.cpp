#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "platform/system/main_bundle.h"
#include "settings/launcher_settings.h"
#include "support/doubles.h"
#include "support/hostile_plists.h"
#include "support/preferences_sandbox.h"

#include <gtest/gtest.h>
#include <memory>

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
        window->ChargerConfiguration();
        return ReglagesLanceur::Du(*window);
    }

    PreferencesSandbox preferences;
    LogCapture log;
};

const ReglagesLanceur kDefaults{5, 7, 14, kBlueDefault, 0, false, false, 30};

TEST_F(SettingsLoading, NoFileGivesTheDefaultsWithoutRunningAQuery)
{
    FakeCommandRunner runner;
    EXPECT_EQ(load(), kDefaults);
    EXPECT_TRUE(runner.calls.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(SettingsLoading, AFileWithoutSettingsGivesTheDefaults)
{
    for (const QByteArray& bytes :
         {PlistWithEntries("  <key>AppsMasquees</key>\n  <array>\n    <string>/Applications/A.app</string>\n  </array>\n"),
          QByteArray(), QByteArray("garbage"), QByteArray("bplist00\x01\x02\x03", 11),
          PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n").left(200),
          PlistWithEntries("  <key>NombreLignes</key>\n  <string>abc</string>\n"
                           "  <key>TaillePolice</key>\n  <real>9.5</real>\n"
                           "  <key>NombreColonnes</key>\n  <data>AAAA</data>\n"
                           "  <key>CouleurFondRouge</key>\n  <string>rouge</string>\n"
                           "  <key>NSSwitch1State</key>\n  <string>yes</string>\n"
                           "  <key>PeriodePopularApps</key>\n  <array/>\n"),
          NestedBinaryPlist(100'000), NulKeyPlist(), SharedDataPlist(512, 2, 64 * 1024),
          DeepWidePlist("NombreLignes", 480, 18)}) {
        preferences.write(bytes);
        EXPECT_EQ(load(), kDefaults) << bytes.left(300).constData();
    }
    EXPECT_TRUE(log.lines.isEmpty());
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

// The tool's output form matters here, so a scripted runner answers.
class ScriptedSettings : public SettingsLoading {
protected:
    ScriptedSettings()
    {
        preferences.write("present");
        runner.answer = [this](const QStringList& arguments) -> platform::CommandResult {
            const auto found = outputs.constFind(arguments.value(3));
            return found == outputs.cend() ? platform::CommandResult{1, QString()} : *found;
        };
    }
    FakeCommandRunner runner;
    QMap<QString, platform::CommandResult> outputs;
};

TEST_F(ScriptedSettings, RunsTenQueriesInOrderWithThePathAsOneArgument)
{
    PreferencesSandbox odd(QStringLiteral("it's \"a\" $HOME `x`; dir"));
    odd.write("present");
    load();
    QStringList keys;
    for (const QStringList& call : runner.calls) {
        ASSERT_EQ(call.size(), 4);
        EXPECT_EQ(call.mid(0, 3), (QStringList{"defaults", "read", odd.file()})) << "named without a folder";
        keys.append(call[3]);
    }
    EXPECT_EQ(keys, (QStringList{"NombreLignes", "NombreColonnes", "TaillePolice", "PeriodePopularApps",
                                 "CouleurFondAlpha", "CouleurFondRouge", "CouleurFondVert", "CouleurFondBleu",
                                 "NSSwitch1State", "NSSwitch2State"}));
}

TEST_F(ScriptedSettings, BooleansAreTrueOnlyForOneOrTrueInAnyCase)
{
    const struct {
        platform::CommandResult answer;
        bool expected;
    } rows[] = {
        {{0, "1\n"}, true},      {{0, "true"}, true},     {{0, " TRUE \n"}, true}, {{0, "True"}, true},
        {{0, "0\n"}, false},     {{0, "false"}, false},   {{0, "yes"}, false},     {{0, ""}, false},
        {{0, "11"}, false},      {{1, "1\n"}, false},
    };
    for (const auto& row : rows) {
        outputs["NSSwitch1State"] = outputs["NSSwitch2State"] = row.answer;
        const ReglagesLanceur loaded = load();
        EXPECT_EQ(loaded.garderOuvert, row.expected) << row.answer.output.toStdString();
        EXPECT_EQ(loaded.protection, row.expected) << row.answer.output.toStdString();
    }
}

TEST_F(ScriptedSettings, NumbersAreReadThroughSpacesAndLineEnds)
{
    const struct {
        QString output;
        qint64 rows;
        int red;
    } cases[] = {
        {"9", 9, 255},                      // a component above 1 is held to 255
        {" 9 \n", 9, 255},
        {"0.5\n", 5, 127},
        {"1", 1, 255},
        {"0", 5, 0},
        {"-1", 5, 0},
        {"abc", 5, 75},                    // not a number: the default
        {"nan", 5, 75},
        {"", 5, 75},
    };
    for (const auto& c : cases) {
        outputs["NombreLignes"] = outputs["CouleurFondRouge"] = {0, c.output};
        const ReglagesLanceur loaded = load();
        EXPECT_EQ(loaded.nombreLignes, c.rows) << c.output.toStdString();
        EXPECT_EQ(loaded.couleurFond.red, c.red) << c.output.toStdString();
        EXPECT_EQ(loaded.couleurFond.green, 175) << "a missing component keeps the default's byte";
        EXPECT_EQ(loaded.couleurFond.alpha, 0);
    }
}

TEST_F(ScriptedSettings, AnErrorMidwayGivesEveryDefaultAndLogsNothing)
{
    outputs["NombreLignes"] = {0, "9\n"};
    outputs["NSSwitch1State"] = {0, "1\n"};
    auto scripted = runner.answer;
    runner.answer = [&](const QStringList& arguments) -> platform::CommandResult {
        if (arguments.value(3) == "TaillePolice")
            throw MoxelError("the shell could not be made");
        return scripted(arguments);
    };
    EXPECT_EQ(load(), kDefaults);
    EXPECT_TRUE(log.lines.isEmpty());

    preferences.failure = IOError("no Preferences folder");
    EXPECT_EQ(load(), kDefaults);
    EXPECT_TRUE(log.lines.isEmpty());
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
