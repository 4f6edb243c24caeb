#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/desktop/colour_panel.h"
#include "support/doubles.h"
#include "support/other_accounts.h"
#include "support/scoped_environment.h"
#include "support/unreadable_files.h"

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

struct LocaleCase {
    const char* output;
    bool french;
};

// Named by its text: the default print is the bytes of the record, an
// address among them, which would rename the test at every run.
void PrintTo(const LocaleCase& locale, std::ostream* out)
{
    *out << testing::PrintToString(std::string(locale.output));
}

class LocaleDecision : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleDecision, FrenchWhenTheLocaleContainsFrInAnyCase)
{
    FakeCommandRunner runner;
    runner.answer = [](const QStringList&) {
        return platform::CommandResult{0, QString::fromUtf8(GetParam().output)};
    };
    App().LangFR = !GetParam().french;
    App().Event_Opening();
    EXPECT_EQ(App().LangFR, GetParam().french);
    ASSERT_EQ(runner.calls.size(), 1);
    EXPECT_EQ(runner.calls.first(),
              (QStringList{"/usr/bin/defaults", "read", "-g", "AppleLocale"}));
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleDecision,
                         testing::Values(LocaleCase{"fr_FR\n", true}, LocaleCase{"fr_CA\n", true},
                                         LocaleCase{"en_FR\n", true}, LocaleCase{"en_US\n", false},
                                         LocaleCase{"de_DE\n", false}, LocaleCase{"", false}),
                         [](const testing::TestParamInfo<LocaleCase>& info) {
                             const std::string text = QString::fromUtf8(info.param.output).trimmed().toStdString();
                             return text.empty() ? std::string("empty") : text;
                         });

TEST(ApplicationObject, OpeningSetsTheDefaultColourAndClosesTheColourPanel)
{
    FakeCommandRunner runner;
    Moxel::CouleurDefaut = Color{};
    platform::use<platform::ColourPanel>().dialog()->show();
    App().Event_Opening();
    EXPECT_EQ(Moxel::CouleurDefaut, Color::rgb(75, 175, 247, 0));
    EXPECT_FALSE(platform::use<platform::ColourPanel>().isVisible());
}

TEST(ApplicationObject, VersionRecordIsOneThreeZero)
{
    const VersionRecord& v = App().versionRecord;
    EXPECT_EQ(v.majorVersion, 1);
    EXPECT_EQ(v.minorVersion, 3);
    EXPECT_EQ(v.bugVersion, 0);
    EXPECT_EQ(v.version, QStringLiteral("1.3"));
}

TEST(FullDiskAccess, OlderSystemsHaveItWithoutLooking)
{
    FakeSystemInfo system(false);
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/nonexistent-home");
    EXPECT_TRUE(App().HasFullDiskAccess());
    qputenv("HOME", home);
}

TEST(FullDiskAccess, NewerSystemsTestThePermissionStore)
{
    FakeSystemInfo system(true);
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString folder = home.path() + "/Library/Application Support/com.apple.TCC";
    const QString store = folder + "/TCC.db";

    EXPECT_FALSE(App().HasFullDiskAccess()) << "missing store";

    QDir().mkpath(folder);
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(App().HasFullDiskAccess()) << "readable store";

    {
        UnreadableFiles unreadable({store});
        EXPECT_FALSE(App().HasFullDiskAccess()) << "unreadable store";
    }
    qputenv("HOME", savedHome);
}

TEST(FullDiskAccess, WithoutHomeThePermissionStoreOfTheAccountsHomeIsTested)
{
    FakeSystemInfo system(true);
    AbsentFiles files;
    const ScopedEnv home("HOME", QByteArray());
    EXPECT_FALSE(App().HasFullDiskAccess());
    EXPECT_EQ(files.asked.value(0), AccountHome(getuid()) + "/Library/Application Support/com.apple.TCC/TCC.db");
}

TEST(ApplicationObject, QuitsCleanlyWhenTheLauncherWindowCloses)
{
    Window1* window = Window1::Shared();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(App().Window1, window);
    QTimer::singleShot(100, window, [window] { window->close(); });
    EXPECT_EQ(App().exec(), 0);
    delete window;
}

} // namespace
