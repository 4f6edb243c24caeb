/*
 * Exercises hiding and unhiding in Window1. Hiding lists the path, saves it in the preferences and
 * marks it through the hidden flag; it also takes the item off the grid. Unhiding puts the record
 * back in the catalogue in name order. Other tests drive AfficherAppsDepuisChemins, which builds
 * the hidden view from a list of paths, keeping only bundle folders that exist, once per bundle,
 * in list order. The Hiding fixture seeds a window with SampleCatalogue records and registers it
 * as App().Window1, while its doubles record flag marks and log lines. Further tests cover the
 * menu action, the option-key poll and saving while locks are held.
 */
#include "actions/action_doubles.h"
#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/core/file_replacement.h"
#include "search/views_fixtures.h"
#include "support/doubles.h"
#include "support/failing_writes.h"
#include "support/preferences_sandbox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The window is given copies, so a change made through it, such as a rewritten chemin, never
// reaches the shared catalogue records that the expectations compare against.
AppInfoRef CopyOf(const AppInfoRef& record)
{
    return std::make_shared<AppInfo>(*record);
}

class Hiding : public testing::Test, protected SampleCatalogue {
protected:
    void SetUp() override
    {
        window = Window1::Shared();
        App().Window1 = window;
        // One row of two columns makes a page of two, so the two copies in apps fill exactly one
        // page.
        window->mNombreLignes = 1;
        window->mNombreColonnes = 2;
        window->toutesLesAppsOriginales = all();
        window->toutesLesApps = all();
        TestAccess::apps(*window) = {CopyOf(notes), CopyOf(pages)};
        // Three is not what two records give, so the tests can see whether an action recounts the
        // pages.
        TestAccess::nombrePages(*window) = 3;
    }
    void TearDown() override { delete window; }

    PreferencesSandbox preferences;
    RecordingHiddenFlag flags;
    LogCapture log;
    Window1* window = nullptr;
};

TEST_F(Hiding, HidingListsSavesMarksAndTakesTheItemOffTheScreen)
{
    const AppInfoRef shown = TestAccess::apps(*window)[1];
    // Hiding must still match the catalogue's pages record case-insensitively, while the list and
    // the flag keep this spelling as given.
    shown->chemin = QStringLiteral("/APPLICATIONS/pages.app"); // the same bundle, another case
    TestAccess::appSurvolActuelle(*window) = shown;
    TestAccess::mFocusActif(*window) = true;
    // The focused item, at index 1, is the one being hidden, so focus and hover must be cleared.
    TestAccess::mIndexFocus(*window) = 1;

    TestAccess::ToggleMasquerApplication(*window, shown);

    EXPECT_EQ(TestAccess::appsMasquees(*window), QStringList{QStringLiteral("/APPLICATIONS/pages.app")});
    EXPECT_TRUE(preferences.read().contains("<string>/APPLICATIONS/pages.app</string>"));
    EXPECT_EQ(flags.marks, (QList<QPair<QString, bool>>{{QStringLiteral("/APPLICATIONS/pages.app"), true}}));
    EXPECT_EQ(TestAccess::apps(*window).size(), 1u);
    EXPECT_EQ(TestAccess::apps(*window)[0]->nom, QStringLiteral("Notes"));
    // The catalogue's own pages record leaves the view, although the toggled record is a copy with
    // a differently cased path.
    EXPECT_EQ(window->toutesLesApps, (AppList{notes, xcode, slack, keynote}));
    EXPECT_EQ(window->toutesLesAppsOriginales, all()) << "the catalogue keeps the record";
    EXPECT_EQ(TestAccess::nombrePages(*window), 3) << "the page count waits for the next view";
    EXPECT_EQ(TestAccess::appSurvolActuelle(*window), nullptr);
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1);

    flags.marks.clear();
    // Pages is already listed under another case, so it gains no entry and no flag mark.
    TestAccess::MasquerApplication(*window, CopyOf(pages));
    EXPECT_EQ(TestAccess::appsMasquees(*window).size(), 1) << "an application already hidden is not listed twice";
    EXPECT_TRUE(flags.marks.isEmpty());
}

TEST_F(Hiding, APathWithAQuoteReachesTheFlagUnchanged)
{
    // The quote checks that the path reaches the flag double as given.
    const AppInfoRef odd = MakeRecord(QStringLiteral("Bob's"), QStringLiteral("/Applications/Bob's App.app"), 3);
    TestAccess::MasquerApplication(*window, odd);
    EXPECT_EQ(flags.marks.value(0).first, QStringLiteral("/Applications/Bob's App.app"));
}

TEST_F(Hiding, UnhidingAnAppHiddenBeforeStartUpPutsItBackInNameOrder)
{
    const AppInfoRef mail = MakeRecord(QStringLiteral("mail"), QStringLiteral("/Applications/Mail.app"), 0, 0);
    // Mail is in no catalogue list yet, and is listed twice under different cases, around an
    // unrelated entry.
    TestAccess::appsMasquees(*window) = {QStringLiteral("/Applications/MAIL.app"), QStringLiteral("/x.app"),
                            QStringLiteral("/applications/mail.app")};
    window->pageActuelle = 2;

    // The path is listed, so the toggle unhides.
    TestAccess::ToggleMasquerApplication(*window, mail);

    EXPECT_EQ(TestAccess::appsMasquees(*window), (QStringList{QStringLiteral("/Applications/MAIL.app"), QStringLiteral("/x.app")}))
        << "only the last equal entry goes";
    EXPECT_TRUE(preferences.read().contains("<string>/x.app</string>"));
    // The flag gets the record's own path, not the spelling of the list entry that was removed.
    EXPECT_EQ(flags.marks, (QList<QPair<QString, bool>>{{QStringLiteral("/Applications/Mail.app"), false}}));
    EXPECT_EQ(window->toutesLesAppsOriginales, (AppList{keynote, mail, notes, pages, slack, xcode}));
    // Unhiding sends the view back to its first page.
    EXPECT_EQ(window->pageActuelle, 0);
    // Still listed once more, so the views leave it out.
    EXPECT_EQ(window->toutesLesApps, (AppList{keynote, notes, pages, slack, xcode}));

    // Hiding Mail again, then emptying the list, lets the filters show whatever the catalogue
    // holds.
    TestAccess::ToggleMasquerApplication(*window, mail);
    TestAccess::appsMasquees(*window).clear();
    // Six records means the second toggle did not add Mail to the catalogue once more.
    window->AppliquerFiltre(0);
    EXPECT_EQ(window->toutesLesApps.size(), 6u) << "the record is not added twice";
    window->AppliquerFiltre(1);
    EXPECT_EQ(window->toutesLesApps, AppList{notes}) << "a record without a kind is in no kind's view";
}

TEST_F(Hiding, TheHiddenViewShowsTheBundlesThatStillExist)
{
    // QTemporaryDir removes the folder and its bundles when the test ends.
    QTemporaryDir folder;
    const QStringList bundles = {folder.path() + QStringLiteral("/Zed.app"), folder.path() + QStringLiteral("/Alpha.app"),
                                 folder.path() + QStringLiteral("/Beta.app")};
    for (const QString& bundle : bundles)
        ASSERT_TRUE(QDir().mkpath(bundle));
    // The icon size set here is the width the built record's icon must have.
    TestAccess::tailleIconePoints(*window) = 64;
    // A nonzero page shows that building the view resets it.
    window->pageActuelle = 1;
    // Gone.app is never created, so it is dropped and three records remain.
    TestAccess::AfficherAppsDepuisChemins(*window, {bundles[0], folder.path() + QStringLiteral("/Gone.app"), bundles[1], bundles[2]});

    ASSERT_EQ(window->toutesLesApps.size(), 3u);
    EXPECT_EQ(window->toutesLesApps[0]->chemin, bundles[0]) << "list order, not name order";
    EXPECT_EQ(window->toutesLesApps[0]->nom, QStringLiteral("Zed"));
    ASSERT_TRUE(window->toutesLesApps[0]->icone);
    EXPECT_EQ(window->toutesLesApps[0]->icone->width(), 64);
    EXPECT_EQ(window->toutesLesApps[0]->typeApp, 0);
    EXPECT_EQ(TestAccess::nombrePages(*window), 2) << "its own records fill two pages of two";
    EXPECT_EQ(window->pageActuelle, 0);
    // apps holds only the first page: two of the three records.
    EXPECT_EQ(TestAccess::apps(*window).size(), 2u);

    // An empty list still gives one page, not zero, and logs the message checked below.
    TestAccess::AfficherAppsDepuisChemins(*window, {});
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_EQ(TestAccess::nombrePages(*window), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Aucune app à afficher")));
}

// The paths of the hidden view's records, in order.
QStringList ShownPaths(const Window1& window)
{
    QStringList shown;
    for (const AppInfoRef& record : window.toutesLesApps)
        shown.append(record->chemin);
    return shown;
}

TEST_F(Hiding, TheHiddenViewShowsEachListedPathOnceInListOrder)
{
    QTemporaryDir folder;
    const QString zed = folder.path() + QStringLiteral("/Zed.app");
    const QString alpha = folder.path() + QStringLiteral("/Alpha.app");
    // Another bundle to the file system, the same path to the list's comparison.
    const QString zedInCapitals = folder.path() + QStringLiteral("/ZED.APP");
    for (const QString& bundle : {zed, alpha, zedInCapitals})
        ASSERT_TRUE(QDir().mkpath(bundle));
    TestAccess::tailleIconePoints(*window) = 64;
    // Another case of a listed bundle's path that names no file stands for that bundle.
    const QString zedInOtherCase = folder.path() + QStringLiteral("/zEd.aPp");
    // zEd.aPp names no folder and stands for Zed; ZED.APP and the upper-cased Alpha path equal
    // earlier entries under the list's comparison, so they are dropped.
    const QStringList list = {zedInOtherCase, zed, alpha, zed, zedInCapitals, alpha.toUpper(), zed};
    TestAccess::appsMasquees(*window) = list;

    TestAccess::AfficherAppsDepuisChemins(*window, list);

    // Zed is shown under its own spelling, although zEd.aPp comes first.
    EXPECT_EQ(ShownPaths(*window), (QStringList{zed, alpha})) << "each path as first listed";
    EXPECT_EQ(TestAccess::nombrePages(*window), 1);
    EXPECT_EQ(TestAccess::appsMasquees(*window), list) << "the list keeps every entry";
}

TEST_F(Hiding, TheHiddenViewShowsABundleOnceWhateverPathNamesIt)
{
    QTemporaryDir folder;
    const QString zed = folder.path() + QStringLiteral("/Zed.app");
    ASSERT_TRUE(QDir().mkpath(zed));
    // Link.app is a symbolic link to Zed.app, a fourth name for the same bundle.
    ASSERT_TRUE(QFile::link(zed, folder.path() + QStringLiteral("/Link.app")));
    TestAccess::tailleIconePoints(*window) = 64;

    // A plain path, one with "/./", one with "//" and the link all lead to one folder, so one
    // record is shown, under the first path.
    TestAccess::AfficherAppsDepuisChemins(*window, {zed, folder.path() + QStringLiteral("/./Zed.app"),
                                                    folder.path() + QStringLiteral("//Zed.app"),
                                                    folder.path() + QStringLiteral("/Link.app")});

    EXPECT_EQ(ShownPaths(*window), QStringList{zed});
}

TEST_F(Hiding, TheHiddenViewShowsOnlyBundles)
{
    QTemporaryDir folder;
    // An upper-case extension still makes a bundle.
    const QString bundle = folder.path() + QStringLiteral("/Zed.APP");
    ASSERT_TRUE(QDir().mkpath(bundle));
    ASSERT_TRUE(QDir().mkpath(folder.path() + QStringLiteral("/Folder")));
    QFile file(folder.path() + QStringLiteral("/File.app"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TestAccess::tailleIconePoints(*window) = 64;

    // A folder without the extension, a file with it, and two directories without it are all left
    // out.
    TestAccess::AfficherAppsDepuisChemins(*window, {folder.path() + QStringLiteral("/Folder"),
                                                    folder.path() + QStringLiteral("/File.app"), folder.path(),
                                                    QStringLiteral("/"), bundle});

    EXPECT_EQ(ShownPaths(*window), QStringList{bundle}) << "a folder named as an application, and nothing else";
}

TEST_F(Hiding, AnApplicationUnhiddenFromTheHiddenViewIsFoundBySearchingItsName)
{
    QTemporaryDir folder;
    // The accented name lets the unaccented, lower-case search "ecr" below show that search folds
    // both.
    const QString bundle = folder.path() + QStringLiteral("/Écran.app");
    ASSERT_TRUE(QDir().mkpath(bundle));
    TestAccess::appsMasquees(*window) = {bundle};
    TestAccess::tailleIconePoints(*window) = 64;
    TestAccess::AfficherAppsDepuisChemins(*window, {bundle});
    ASSERT_EQ(TestAccess::apps(*window).size(), 1u);

    TestAccess::ToggleMasquerApplication(*window, TestAccess::apps(*window).front()); // the shown copy joins the catalogue
    TestAccess::FiltrerEtAfficherRecherche(*window, QStringLiteral("ecr"));
    ASSERT_EQ(TestAccess::apps(*window).size(), 1u);
    EXPECT_EQ(TestAccess::apps(*window).front()->chemin, bundle);
}

TEST_F(Hiding, TheMenuActionMarksItsItemAndShowsTheViewWithoutProtection)
{
    FakeAuthentication authentication;
    // The system-apps filter is checked beforehand, so the test can see the action uncheck it.
    window->FilterSysAppleApps()->setCheckable(true);
    window->FilterSysAppleApps()->setChecked(true);
    // A selected category must be cleared to -1.
    window->mCategorieSelectionnee = 5;
    // With mNSSwitch2State false, the action is expected to start no authentication, which
    // authentication.pending shows.
    window->mNSSwitch2State = false;

    EXPECT_TRUE(window->_mnuFilterMaskedApps_Action());

    EXPECT_FALSE(window->FilterSysAppleApps()->isChecked());
    EXPECT_TRUE(window->mnuFilterMaskedApps()->isChecked());
    EXPECT_EQ(window->mCategorieSelectionnee, -1);
    // The fixture lists nothing, so the hidden view is empty.
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_FALSE(authentication.pending) << "no authentication without protection";
}

TEST_F(Hiding, TheOptionPollFollowsTheKey)
{
    FakeKeyboard keyboard;
    QAction* item = window->mnuFilterMaskedApps();
    item->setVisible(false);
    const struct {
        bool option;
        bool visible;
    } polls[] = {{false, false}, {true, true}, {true, true}, {false, false}, {true, true}};
    for (const auto& poll : polls) {
        keyboard.option = poll.option;
        window->TimerOptionKey_Action();
        EXPECT_EQ(item->isVisible(), poll.visible) << "option " << poll.option;
        EXPECT_EQ(TestAccess::OptionKeyWasPressed(*window), poll.option);
    }

    // Once mFermetureEnCours is set, a false poll must leave the item as it was.
    window->mFermetureEnCours = true;
    keyboard.option = false;
    window->TimerOptionKey_Action();
    EXPECT_TRUE(item->isVisible()) << "the poll stops once the close has begun";
}

// Another process holding, for good, the locks of both the preferences
// folder and the applications folder (another account on a shared folder, a
// launcher stopped in a debugger): a click on the hide badge still saves the
// hide in the preferences file and in the folder's `.hidden`, and the window
// waits for locks half a second at most, as timed on the platform clock.
TEST(HidingWhileLocked, TheHideIsSavedInBothListsAndTheWaitStaysShort)
{
    PreferencesSandbox preferences;
    QTemporaryDir applications;
    const QString chemin = applications.path() + QStringLiteral("/Mail.app");
    ASSERT_TRUE(QDir().mkpath(chemin));
    LogCapture log;
    const auto window = std::make_unique<Window1>();
    // Loading from an empty sandbox must log nothing, so that the final log holds only the lock
    // messages.
    TestAccess::ChargerAppsMasquees(*window);
    ASSERT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
    const AppInfoRef mail = MakeRecord(QStringLiteral("Mail"), chemin, 0);
    window->toutesLesApps = {mail};
    TestAccess::apps(*window) = {CopyOf(mail)};

    SteppingClock clock(5000);
    {
        // Each lock is held for a minute, far longer than the window may wait for it.
        const LockHolder preferencesHeld(preferences.path(), std::chrono::minutes(1));
        const LockHolder applicationsHeld(applications.path(), std::chrono::minutes(1));
        ASSERT_TRUE(preferencesHeld.holding() && applicationsHeld.holding());
        TestAccess::ToggleMasquerApplication(*window, mail);
        EXPECT_LE(clock.now, 500'000) << "microseconds waited for locks";
        // QFile::encodeName gives the path's bytes in the local file-name encoding, as they appear
        // in the preferences file.
        EXPECT_TRUE(preferences.read().contains("<string>" + QFile::encodeName(chemin) + "</string>"));
        QFile list(applications.path() + QStringLiteral("/.hidden"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly));
        // .hidden holds the bundle's name relative to its folder, one name per line.
        EXPECT_EQ(list.readAll(), QByteArray("Mail.app\n"));
    }
    const QString without = QStringLiteral("Verrou du dossier non obtenu en %1 ms, mise à jour sans lui : ")
                                .arg(platform::kUpdateLockWaitMs);
    // One line for each file written without its lock, the preferences file first, then .hidden.
    EXPECT_EQ(log.lines, (QStringList{without + preferences.file(), without + applications.path() + "/.hidden"}));
    EXPECT_TRUE(window->toutesLesApps.empty()) << "off the grid";
    // Reading the preferences back shows the saved hide survives without the lock.
    TestAccess::ChargerAppsMasquees(*window);
    EXPECT_EQ(TestAccess::appsMasquees(*window), QStringList{chemin}) << "the next start reads it";
}

} // namespace
