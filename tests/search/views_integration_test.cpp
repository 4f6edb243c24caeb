#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/errors.h"
#include "search/views_fixtures.h"
#include "support/doubles.h"
#include "support/shared_file_list_fixtures.h"
#include "widgets/text_field.h"

#include <QAction>
#include <gtest/gtest.h>

// The views with the real menu bar, page display, hidden list and search.

namespace {

using Accessor = QAction* (Window1::*)();
using Handler = bool (Window1::*)();

const Accessor kViewItems[] = {&Window1::FilterAllApps,    &Window1::FilterSysAppleApps, &Window1::FilterMASApps,
                               &Window1::FilterOthers,     &Window1::FilterPopularApps,  &Window1::FilterRecentsApps,
                               &Window1::mnuFilterMaskedApps};
const Accessor kCategoryItems[] = {&Window1::CategorySubItem,      &Window1::CategoryGame,
                                   &Window1::CategoryProductivity, &Window1::CategoryCreativity,
                                   &Window1::CategorySocialNetwork, &Window1::CategoryUtilities,
                                   &Window1::CategoryBusiness,     &Window1::CategoryDev,
                                   &Window1::CategoryEducation,    &Window1::CategoryNews,
                                   &Window1::CategoryMisc};

class ViewsWithMenus : public testing::Test, protected SampleCatalogue {
protected:
    void SetUp() override
    {
        window = Window1::Shared();
        App().Window1 = window;
        window->toutesLesAppsOriginales = all();
        window->mCategorieSelectionnee = -1;
    }
    void TearDown() override { delete window; }

    // The items of the View menu that carry a check mark.
    QList<QAction*> checked()
    {
        QList<QAction*> marked;
        for (Accessor item : kViewItems)
            if ((window->*item)()->isChecked())
                marked.append((window->*item)());
        for (Accessor item : kCategoryItems)
            if ((window->*item)()->isChecked())
                marked.append((window->*item)());
        return marked;
    }

    void check(Accessor item)
    {
        (window->*item)()->setCheckable(true);
        (window->*item)()->setChecked(true);
    }

    ScopedHome home;
    Window1* window = nullptr;
};

TEST_F(ViewsWithMenus, AViewChoiceLeavesOnlyItsOwnMark)
{
    const struct {
        Handler handler;
        Accessor item;
    } rows[] = {
        {&Window1::_FilterAllApps_Action, &Window1::FilterAllApps},
        {&Window1::_FilterSysAppleApps_Action, &Window1::FilterSysAppleApps},
        {&Window1::_FilterMASApps_Action, &Window1::FilterMASApps},
        {&Window1::_FilterOthers_Action, &Window1::FilterOthers},
        {&Window1::_FilterRecentsApps_Action, &Window1::FilterRecentsApps},
    };
    for (const auto& row : rows) {
        check(&Window1::CategoryProductivity);
        check(&Window1::FilterPopularApps);
        window->mCategorieSelectionnee = 5;
        EXPECT_TRUE((window->*row.handler)());
        EXPECT_EQ(checked(), QList<QAction*>{(window->*row.item)()});
        EXPECT_EQ(window->mCategorieSelectionnee, -1);
    }
}

TEST_F(ViewsWithMenus, ACategoryChoiceLeavesOnlyItsOwnMarkAndShowsTheWholeCatalogue)
{
    // One more record in each category the sample leaves empty, of every kind.
    const auto record = [](const char* name, qint64 typeApp, qint64 categorie) {
        return MakeRecord(QString::fromUtf8(name), QStringLiteral("/Applications/%1.app").arg(name), typeApp,
                          categorie);
    };
    const AppInfoRef chess = record("Chess", 1, 4), pixelmator = record("Pixelmator", 2, 6),
                     terminal = record("Terminal", 1, 8), ledger = record("Ledger", 3, 9),
                     atlas = record("Atlas", 2, 11), news = record("News", 1, 12), misc = record("Misc", 3, 3);
    for (const AppInfoRef& added : {chess, pixelmator, terminal, ledger, atlas, news, misc})
        window->toutesLesAppsOriginales.push_back(added);
    const struct {
        Handler handler;
        Accessor item;
        qint64 code;
        AppList shown;
    } rows[] = {
        {&Window1::_CategoryGame_Action, &Window1::CategoryGame, 4, {chess}},
        {&Window1::_CategoryProductivity_Action, &Window1::CategoryProductivity, 5, {notes, pages, keynote}},
        {&Window1::_CategoryCreativity_Action, &Window1::CategoryCreativity, 6, {pixelmator}},
        {&Window1::_CategorySocialNetwork_Action, &Window1::CategorySocialNetwork, 7, {slack}},
        {&Window1::_CategoryUtilities_Action, &Window1::CategoryUtilities, 8, {terminal}},
        {&Window1::_CategoryBusiness_Action, &Window1::CategoryBusiness, 9, {ledger}},
        {&Window1::_CategoryDev_Action, &Window1::CategoryDev, 10, {xcode}},
        {&Window1::_CategoryEducation_Action, &Window1::CategoryEducation, 11, {atlas}},
        {&Window1::_CategoryNews_Action, &Window1::CategoryNews, 12, {news}},
        {&Window1::_CategoryMisc_Action, &Window1::CategoryMisc, 3, {misc}},
    };
    for (const auto& row : rows) {
        window->_FilterMASApps_Action();
        EXPECT_TRUE((window->*row.handler)());
        EXPECT_EQ(checked(), QList<QAction*>{(window->*row.item)()});
        EXPECT_EQ(window->mCategorieSelectionnee, row.code);
        EXPECT_EQ(window->toutesLesApps, row.shown) << "category " << row.code;
    }
    // Productivity while the Mac App Store view is shown: every kind.
    window->_FilterMASApps_Action();
    window->_CategoryProductivity_Action();
    EXPECT_EQ(window->toutesLesApps, (AppList{notes, pages, keynote}));
    window->pageActuelle = 1;
    window->_CategoryProductivity_Action();
    EXPECT_EQ(window->pageActuelle, 0);
    // A view item afterwards clears the category for later searches.
    window->_FilterAllApps_Action();
    EXPECT_EQ(checked(), QList<QAction*>{window->FilterAllApps()});
    EXPECT_EQ(window->mCategorieSelectionnee, -1);
}

TEST_F(ViewsWithMenus, ACategoryWithoutTheApplicationsWindowStopsBeforeTheView)
{
    window->toutesLesApps = {slack};
    App().Window1 = nullptr;
    EXPECT_THROW(window->_CategoryDev_Action(), NilObjectError);
    App().Window1 = window;
    EXPECT_EQ(window->mCategorieSelectionnee, 10);
    EXPECT_EQ(checked(), QList<QAction*>{window->CategoryDev()});
    EXPECT_EQ(window->toutesLesApps, AppList{slack});
}

TEST_F(ViewsWithMenus, TheMostUsedItemMovesTheMarkOnlyWithPermission)
{
    FakeDialogs dialogs;
    window->_FilterOthers_Action();
    const AppList shown = window->toutesLesApps;

    FakeSystemInfo withoutPermission(true);
    window->_FilterPopularApps_Action();
    EXPECT_EQ(checked(), QList<QAction*>{window->FilterOthers()});

    FakeSystemInfo olderSystem(false);
    window->_FilterPopularApps_Action();
    // No usage data: the mark moves, the grid keeps the previous view.
    EXPECT_EQ(checked(), QList<QAction*>{window->FilterPopularApps()});
    EXPECT_EQ(window->toutesLesApps, shown);
    EXPECT_EQ(dialogs.shown.last().title, QStringLiteral("Aucune donnée"));
}

TEST_F(ViewsWithMenus, TheRecentViewEndsTheSearchButKeepsTheField)
{
    window->TextField1()->setText(QStringLiteral("sa"));
    TestAccess::mTextRecherche(*window) = QStringLiteral("sa");
    TestAccess::mModeRecherche(*window) = true;
    window->_FilterRecentsApps_Action();
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_EQ(TestAccess::mTextRecherche(*window), QStringLiteral("sa"));
    EXPECT_EQ(window->TextField1()->text(), QStringLiteral("sa"));
}

class ViewsWithLauncher : public testing::Test, protected SampleCatalogue {
protected:
    void SetUp() override { window->toutesLesAppsOriginales = all(); }

    std::unique_ptr<Window1> window = std::make_unique<Window1>();
};

TEST_F(ViewsWithLauncher, AHiddenApplicationIsInNoView)
{
    TestAccess::appsMasquees(*window) = {QStringLiteral("/applications/PAGES.app")};
    ScopedHome home;
    WriteFile(RecentApplicationsStorePath(home.path()),
              MakeSharedFileListStore({MakeBookmark({QStringLiteral("Applications"), QStringLiteral("Pages.app")})}));
    for (const qint64 code : {0, 2, 10}) {
        window->AppliquerFiltre(code);
        EXPECT_EQ(std::count(window->toutesLesApps.begin(), window->toutesLesApps.end(), pages), 0) << code;
    }
    TestAccess::AppliquerFiltreCategorie(*window, 5);
    EXPECT_EQ(window->toutesLesApps, (AppList{notes, keynote}));
}

TEST_F(ViewsWithLauncher, ANewViewShowsItsFirstPageAsCopies)
{
    window->toutesLesAppsOriginales = MakeRecords(36);
    window->AppliquerFiltre(0);
    ASSERT_EQ(TestAccess::apps(*window).size(), 35u);
    EXPECT_NE(TestAccess::apps(*window).front(), window->toutesLesApps.front());
    EXPECT_EQ(TestAccess::apps(*window).front()->chemin, window->toutesLesApps.front()->chemin);
}

// During a search a new view shows its own matches for the text in the field.
TEST_F(ViewsWithLauncher, AViewChosenDuringASearchShowsItsMatches)
{
    TestAccess::mModeRecherche(*window) = true;
    TestAccess::mTextRecherche(*window) = QStringLiteral("e");
    window->AppliquerFiltre(2);
    auto names = [this] {
        QStringList shown;
        for (const AppInfoRef& app : TestAccess::apps(*window))
            shown.append(app->nom);
        return shown;
    };
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Pages"), QStringLiteral("Xcode"), QStringLiteral("Keynote")}));
    EXPECT_TRUE(TestAccess::mModeRecherche(*window));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));

    window->mCategorieSelectionnee = 10;
    TestAccess::AppliquerFiltreCategorie(*window, 10);
    EXPECT_EQ(names(), QStringList{QStringLiteral("Xcode")});
    EXPECT_TRUE(TestAccess::mFocusActif(*window));

    window->mCategorieSelectionnee = -1;
    window->AfficherAppsPopulaires({slack, notes});
    EXPECT_EQ(names(), QStringList{QStringLiteral("Notes")});
}

} // namespace
