#include "launcher_fixture.h"

#include "widgets/canvas.h"
#include "widgets/text_field.h"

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
        window->TimerOptionKey()->start();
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
    EXPECT_FALSE(window->TimerOptionKey()->isActive());
    EXPECT_FALSE(window->Canvas1()->isEnabled());
    EXPECT_FALSE(window->TextField1()->isEnabled());
    EXPECT_TRUE(window->apps.empty());
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_EQ(window->toutesLesAppsOriginales.size(), 40u) << "the catalogue stays";
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(window->nombrePages, 0);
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
    window->mModeRecherche = true;
    window->mTextRecherche = QStringLiteral("cal");
    window->TextField1()->setText(QStringLiteral("cal"));
    window->FermetureSecurisee();
    EXPECT_EQ(log.lines.value(1), QStringLiteral("Mode recherche désactivé"));
    EXPECT_FALSE(window->mModeRecherche);
    EXPECT_TRUE(window->mTextRecherche.isEmpty());
    EXPECT_EQ(window->TextField1()->text(), QStringLiteral("cal"));
}

TEST_F(CloseTest, EmptyListsStillGiveTheirLines)
{
    window->apps.clear();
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

} // namespace
