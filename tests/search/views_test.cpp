#include "launcher/window1.h"
#include "search/views_fixtures.h"
#include "support/doubles.h"
#include "support/shared_file_list_fixtures.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Views : public testing::Test {
protected:
    void SetUp() override
    {
        window->toutesLesAppsOriginales = {notes, xcode, slack, unknownKind, safari, calculator, spotify};
    }

    std::unique_ptr<Window1> window = std::make_unique<Window1>();
    AppInfoRef notes = MakeRecord(QStringLiteral("Notes"), QStringLiteral("/System/Applications/Notes.app"), 1, 5);
    AppInfoRef xcode = MakeRecord(QStringLiteral("Xcode"), QStringLiteral("/Applications/Xcode.app"), 2, 10);
    AppInfoRef slack = MakeRecord(QStringLiteral("Slack"), QStringLiteral("/Applications/Slack.app"), 3, 7);
    AppInfoRef unknownKind = MakeRecord(QStringLiteral("Odd"), QStringLiteral("/Applications/Odd.app"), 0, 0);
    AppInfoRef safari = MakeRecord(QStringLiteral("Safari"), QStringLiteral("/Applications/Safari.app"), 1, 12);
    AppInfoRef calculator =
        MakeRecord(QStringLiteral("Calculator"), QStringLiteral("/System/Applications/Calculator.app"), 1, 8);
    AppInfoRef spotify = MakeRecord(QStringLiteral("Spotify"), QStringLiteral("/applications/SPOTIFY.app"), 3, 4);
};

TEST_F(Views, EachCodeKeepsItsKindInCatalogueOrder)
{
    const struct {
        qint64 code;
        AppList expected;
    } rows[] = {
        {0, {notes, xcode, slack, unknownKind, safari, calculator, spotify}},
        {1, {notes, safari, calculator}},
        {2, {xcode}},
        {3, {slack, spotify}},
        {7, {}},
    };
    for (const auto& row : rows) {
        window->pageActuelle = 3;
        LogCapture log;
        window->AppliquerFiltre(row.code);
        EXPECT_EQ(window->toutesLesApps, row.expected) << "code " << row.code;
        EXPECT_EQ(window->pageActuelle, 0);
        EXPECT_EQ(TestAccess::nombrePages(*window), 1);
        EXPECT_TRUE(log.contains(QStringLiteral("Apps après filtrage: %1").arg(row.expected.size())));
        EXPECT_TRUE(log.contains(QStringLiteral("=== FIN AppliquerFiltre - Page 1/1 ===")));
    }
}

TEST_F(Views, TheRecentViewKeepsCatalogueRecordsNamedByTheRealList)
{
    ScopedHome home;
    WriteFile(RecentApplicationsStorePath(home.path()), TestDataFile(QStringLiteral("sfl/fq-recentapps.sfl2")));
    LogCapture log;
    window->AppliquerFiltre(10);
    // Catalogue order, a path differing in case matches, and Terminal (in
    // Utilities, not in the catalogue) is not shown.
    EXPECT_EQ(window->toutesLesApps, (AppList{safari, calculator, spotify}));
    EXPECT_TRUE(log.contains(QStringLiteral("Applications récentes trouvées: 10")));
    EXPECT_TRUE(log.contains(QStringLiteral("App récente trouvée: Spotify")));
    EXPECT_TRUE(log.contains(QStringLiteral("Apps après filtrage: 3")));
}

TEST_F(Views, ABundleNamedTwiceInTheRecentListIsListedOnce)
{
    ScopedHome home;
    const QByteArray notesBookmark =
        MakeBookmark({QStringLiteral("System"), QStringLiteral("Applications"), QStringLiteral("Notes.app")});
    WriteFile(RecentApplicationsStorePath(home.path()), MakeSharedFileListStore({notesBookmark, notesBookmark}));
    LogCapture log;
    window->AppliquerFiltre(10);
    EXPECT_EQ(window->toutesLesApps, AppList{notes});
    EXPECT_EQ(log.count(QStringLiteral("App récente trouvée: Notes")), 1);
}

TEST_F(Views, AnUnreadableRecentListGivesAnEmptyViewOfOnePage)
{
    ScopedHome home;
    WriteFile(RecentApplicationsStorePath(home.path()), QByteArray("garbage"));
    LogCapture log;
    window->AppliquerFiltre(10);
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_EQ(TestAccess::nombrePages(*window), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Applications récentes trouvées: 0")));
}

TEST_F(Views, ACategoryIsDrawnFromTheWholeCatalogue)
{
    window->AppliquerFiltre(2);
    window->pageActuelle = 2;
    TestAccess::AppliquerFiltreCategorie(*window, 5);
    EXPECT_EQ(window->toutesLesApps, AppList{notes});
    EXPECT_EQ(window->pageActuelle, 0);
    // A record without a category is in no category view.
    for (qint64 code = 3; code <= 12; ++code) {
        TestAccess::AppliquerFiltreCategorie(*window, code);
        EXPECT_EQ(std::count(window->toutesLesApps.begin(), window->toutesLesApps.end(), unknownKind), 0) << code;
    }
}

TEST_F(Views, TheMostUsedViewKeepsTheGivenRecordsAndOrder)
{
    window->AfficherAppsPopulaires({spotify, notes, xcode});
    EXPECT_EQ(window->toutesLesApps, (AppList{spotify, notes, xcode}));
    window->AfficherAppsPopulaires({});
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_EQ(TestAccess::nombrePages(*window), 1);
}

// Every builder of a view counts its pages by the same rule.
TEST(ViewPages, ARecordPastAFullGridStartsANewPage)
{
    const struct {
        int records;
        qint64 rows, columns, pages;
    } rows[] = {
        {0, 5, 7, 1}, {35, 5, 7, 1}, {36, 5, 7, 2}, {48, 6, 8, 1}, {49, 6, 8, 2}, {36, 6, 8, 1}, {71, 5, 7, 3},
        {10, 0, 7, 1}, // a grid without cells shows its one empty page, as the scan's does
    };
    const std::function<void(Window1&, const AppList&)> builders[] = {
        [](Window1& w, const AppList& records) {
            w.toutesLesAppsOriginales = records;
            w.AppliquerFiltre(0);
        },
        [](Window1& w, const AppList& records) {
            w.toutesLesAppsOriginales = records;
            TestAccess::AppliquerFiltreCategorie(w, 8);
        },
        [](Window1& w, const AppList& records) { w.AfficherAppsPopulaires(records); },
    };
    for (const auto& row : rows) {
        for (const auto& build : builders) {
            Window1 window;
            window.mNombreLignes = row.rows;
            window.mNombreColonnes = row.columns;
            window.pageActuelle = 4;
            build(window, MakeRecords(row.records, 8));
            EXPECT_EQ(TestAccess::nombrePages(window), row.pages) << row.records << " records on " << row.rows << " x " << row.columns;
            EXPECT_EQ(window.pageActuelle, 0);
        }
    }
}

// Without Full Disk Access nothing of the launcher changes, whatever the answer.
TEST_F(Views, TheMostUsedItemWithoutPermissionExplainsHowToGrantIt)
{
    FakeSystemInfo mojave(true);
    for (const auto answer : {platform::DialogButton::Action, platform::DialogButton::Cancel}) {
        FakeDialogs dialogs;
        dialogs.nextAnswers.enqueue(answer);
        RecordingUrlOpener urls;
        window->toutesLesApps = {slack};
        window->pageActuelle = 0;
        TestAccess::nombrePages(*window) = 1;
        window->mCategorieSelectionnee = 7;

        EXPECT_TRUE(window->_FilterPopularApps_Action());

        ASSERT_EQ(dialogs.shown.size(), 1);
        const platform::MessageDialogRequest& box = dialogs.shown.first();
        EXPECT_EQ(box.title, QStringLiteral("Accès complet au disque requis"));
        EXPECT_EQ(box.message, QStringLiteral("Cette fonctionnalité nécessite l'autorisation « Accès complet au disque »."));
        EXPECT_EQ(box.explanation,
                  QStringLiteral("Pour l'activer :\n\n"
                                 "1. Ouvrez Réglages Système > Confidentialité et sécurité > Accès complet au disque\n"
                                 "2. Activez Moxel dans la liste\n"
                                 "3. Relancez Moxel si nécessaire"));
        EXPECT_EQ(box.iconType, 1);
        EXPECT_EQ(box.actionCaption, QStringLiteral("Ouvrir les réglages"));
        EXPECT_TRUE(box.cancelVisible);
        EXPECT_EQ(box.cancelCaption, QStringLiteral("Plus tard"));
        const QStringList expectedUrls =
            answer == platform::DialogButton::Action
                ? QStringList{QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")}
                : QStringList{};
        EXPECT_EQ(urls.opened, expectedUrls);
        EXPECT_EQ(window->toutesLesApps, AppList{slack});
        EXPECT_EQ(window->mCategorieSelectionnee, 7);
    }
}

} // namespace
