#include "launcher_fixture.h"

#include "support/preferences_sandbox.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

class CloseTest : public LauncherTest {
protected:
    void SetUp() override
    {
        open(1440, 900);
        showView(records(40, false));
        window->toutesLesAppsOriginales = window->toutesLesApps;
        window->findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->start();
        log.lines.clear();
    }
};

TEST_F(CloseTest, OrdinaryCloseEmptiesTheListsDisablesTheControlsAndQuits)
{
    QElapsedTimer elapsed;
    elapsed.start();
    window->FermetureSecurisee();
    EXPECT_GE(elapsed.elapsed(), 150) << "50 ms after the Option-key timer, 100 ms before quitting";
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("TimerOptionKey (détection Option) arrêté"),
                                      QStringLiteral("Canvas désactivé"),
                                      QStringLiteral("TextField désactivé"),
                                      QStringLiteral("Collection apps vidée (35 éléments)"),
                                      QStringLiteral("Collection toutesLesApps vidée (40 éléments)")}));
    EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->isActive());
    EXPECT_FALSE(window->Canvas1()->isEnabled());
    EXPECT_FALSE(window->TextField1()->isEnabled());
    EXPECT_TRUE(TestAccess::apps(*window).empty());
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_EQ(window->toutesLesAppsOriginales.size(), 40u) << "the catalogue stays";
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(TestAccess::nombrePages(*window), 0);
    EXPECT_EQ(eventLoop.quits, QList<int>{0});
}

TEST_F(CloseTest, CloseBeforeTheCanvasTimerFiredStopsItFirst)
{
    window->Timer1()->start();
    window->FermetureSecurisee();
    ASSERT_GE(log.lines.size(), 2);
    EXPECT_EQ(log.lines[0], QStringLiteral("Timer1 (redimensionnement) arrêté"));
    EXPECT_EQ(log.lines[1], QStringLiteral("TimerOptionKey (détection Option) arrêté"));
    EXPECT_FALSE(window->Timer1()->isActive());
}

TEST_F(CloseTest, CloseInSearchModeLeavesItButNotTheFieldsText)
{
    window->TextField1()->setText(QStringLiteral("cal"));
    ASSERT_TRUE(TestAccess::mModeRecherche(*window));
    ASSERT_EQ(TestAccess::mTextRecherche(*window), QStringLiteral("cal"));
    log.lines.clear(); // the close's own lines only
    window->FermetureSecurisee();
    EXPECT_EQ(log.lines.value(1), QStringLiteral("Mode recherche désactivé"));
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_TRUE(TestAccess::mTextRecherche(*window).isEmpty());
    EXPECT_EQ(window->TextField1()->text(), QStringLiteral("cal"));
}

TEST_F(CloseTest, EmptyListsStillGiveTheirLines)
{
    TestAccess::apps(*window).clear();
    window->toutesLesApps.clear();
    window->FermetureSecurisee();
    EXPECT_TRUE(log.contains(QStringLiteral("Collection apps vidée (0 éléments)")));
    EXPECT_TRUE(log.contains(QStringLiteral("Collection toutesLesApps vidée (0 éléments)")));
}

TEST_F(CloseTest, SecondCloseDoesNothing)
{
    window->FermetureSecurisee();
    log.lines.clear();
    window->toutesLesApps = records(3, false);
    window->Canvas1()->setEnabled(true);
    window->FermetureSecurisee();
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(window->toutesLesApps.size(), 3u);
    EXPECT_TRUE(window->Canvas1()->isEnabled());
    EXPECT_EQ(eventLoop.quits, QList<int>{0}) << "asked to quit once";
}

TEST_F(CloseTest, ErrorInAStepIsLoggedAndStillQuits)
{
    delete window->Canvas1(); // the canvas takes the search field with it
    window->FermetureSecurisee();
    EXPECT_EQ(log.lines,
              (QStringList{QStringLiteral("TimerOptionKey (détection Option) arrêté"),
                           QStringLiteral("Erreur lors de la fermeture sécurisée: Canvas1 is nil")}));
    EXPECT_EQ(eventLoop.quits, QList<int>{0});
    EXPECT_EQ(window->toutesLesApps.size(), 40u) << "the later steps were skipped";
    EXPECT_TRUE(window->mFermetureEnCours);
    window->FermetureSecurisee();
    EXPECT_EQ(eventLoop.quits, QList<int>{0});
}

// A hide or unhide that no save could write yet (the preferences file was
// not a property list for a while) has its last chance as the launcher
// closes, by the guarded close or by the end of the event loop (the menu's
// Quit, the window system's close); lost only if that save fails too, and
// then the log names each change lost.
class CloseWithAChangeNotSaved : public CloseTest {
protected:
    void SetUp() override
    {
        preferences.write(kListingB);
        CloseTest::SetUp();
        TestAccess::ChargerAppsMasquees(*window);
        ASSERT_EQ(TestAccess::appsMasquees(*window), QStringList{"/Applications/B.app"});
        preferences.write(kNotAList);
        QStringList& list = TestAccess::appsMasquees(*window);
        list.append("/Applications/A.app");
        list.removeAll("/Applications/B.app");
        TestAccess::SauvegarderAppsMasquees(*window);
        ASSERT_EQ(log.lines.size(), 1);
        ASSERT_TRUE(log.lines[0].startsWith("Erreur sauvegarde apps masquées: " + preferences.file()));
        ASSERT_EQ(preferences.read(), kNotAList);
        log.lines.clear();
    }

    // A's hide and B's unhide in the file, the setting kept.
    void expectSaved() const
    {
        const QByteArray saved = preferences.read();
        EXPECT_TRUE(saved.contains("<string>/Applications/A.app</string>"));
        EXPECT_FALSE(saved.contains("B.app"));
        EXPECT_TRUE(saved.contains("<key>NombreLignes</key>\n  <integer>9</integer>"));
    }

    const QByteArray kListingB = PlistWithEntries("  <key>NombreLignes</key>\n  <integer>9</integer>\n"
                                                  "  <key>AppsMasquees</key>\n  <array>\n"
                                                  "    <string>/Applications/B.app</string>\n  </array>\n");
    const QByteArray kNotAList = "<plist><dict><key>NombreLignes</key><integer>9</integr></dict></plist>";
    PreferencesSandbox preferences;
};

TEST_F(CloseWithAChangeNotSaved, TheGuardedCloseSavesIt)
{
    preferences.write(kListingB);
    window->FermetureSecurisee();
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("TimerOptionKey (détection Option) arrêté"),
                                      QStringLiteral("Canvas désactivé"), QStringLiteral("TextField désactivé"),
                                      QStringLiteral("Collection apps vidée (35 éléments)"),
                                      QStringLiteral("Collection toutesLesApps vidée (40 éléments)")}));
    expectSaved();
}

TEST_F(CloseWithAChangeNotSaved, TheEventLoopsEndSavesIt)
{
    preferences.write(kListingB);
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("apps masquées"))) << log.lines.join('\n').toStdString();
    expectSaved();
}

TEST_F(CloseWithAChangeNotSaved, AChangeTheCloseCannotSaveEitherIsLoggedAsLost)
{
    window->FermetureSecurisee();
    ASSERT_GE(log.lines.size(), 3);
    EXPECT_TRUE(log.lines[0].startsWith("Erreur sauvegarde apps masquées: " + preferences.file()));
    EXPECT_EQ(log.lines[1], QStringLiteral("Changement des apps masquées perdu: masquer /Applications/A.app"));
    EXPECT_EQ(log.lines[2], QStringLiteral("Changement des apps masquées perdu: démasquer /Applications/B.app"));
    EXPECT_EQ(log.lines.size(), 8) << "then the close's own lines";
    EXPECT_EQ(preferences.read(), kNotAList) << "left as it was";

    // The event loop's end after the guarded close tries no more.
    log.lines.clear();
    preferences.write(kListingB);
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("apps masquées"))) << log.lines.join('\n').toStdString();
    EXPECT_EQ(preferences.read(), kListingB);
}

} // namespace
