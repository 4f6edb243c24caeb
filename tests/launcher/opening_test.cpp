#include "launcher_fixture.h"

#include "app/moxel.h"
#include "platform/core/errors.h"
#include "support/preferences_sandbox.h"
#include "widgets/canvas.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <optional>

namespace {

using OpeningTest = LauncherTest;

// Runs the whole opening against an applications tree of the test's own,
// empty unless the test fills it, with a Preferences folder of its own.
class FullOpeningTest : public LauncherTest {
protected:
    void SetUp() override { qputenv("MOXEL_SYSTEM_ROOT", emptyTree.path().toLocal8Bit()); }
    void TearDown() override
    {
        qunsetenv("MOXEL_SYSTEM_ROOT");
        App().LangFR = true;
        LauncherTest::TearDown();
    }
    QTemporaryDir emptyTree;
    PreferencesSandbox preferences;
};

TEST_F(OpeningTest, WindowCoversTheMainScreenWithCellsSizedForIt)
{
    const struct {
        QRectF frame;
        QSize size;
        qint64 side;
        const char* reads;
    } rows[] = {
        {QRectF(0, 0, 1440, 900), QSize(1440, 900), 95, "a 1440 x 900 screen"},
        {QRectF(0, 0, 1280, 720), QSize(1280, 720), 78, "the cells follow the final height too"},
        {QRectF(0, 0, 1439.9, 899.6), QSize(1439, 899), 95, "fractional sizes are truncated"},
    };
    for (const auto& row : rows) {
        open(600, 400);
        window->move(30, 40);
        screens.mainFrame = row.frame;
        window->PlacerSurEcranPrincipal();
        EXPECT_EQ(window->pos(), QPoint(0, 0)) << row.reads;
        EXPECT_EQ(window->size(), row.size) << row.reads;
        EXPECT_EQ(window->Canvas1()->size(), row.size) << row.reads;
        EXPECT_EQ(window->tailleIconePoints, row.side) << row.reads;
    }
}

TEST_F(OpeningTest, HiddenWindowIsFittedBeforeItIsShown)
{
    open(600, 400);
    window->hide();
    window->PlacerSurEcranPrincipal();
    EXPECT_EQ(window->Canvas1()->size(), QSize(1440, 900));
    EXPECT_EQ(window->tailleIconePoints, 95);
}

TEST_F(OpeningTest, NoMainScreenStopsBeforeTheWindowIsPlaced)
{
    open(600, 400);
    screens.hasMainScreen = false;
    EXPECT_THROW(window->PlacerSurEcranPrincipal(), NilObjectError);
    EXPECT_EQ(window->size(), QSize(600, 400));
}

TEST_F(OpeningTest, ResizeFitsCanvasAndCellsButKeepsTheShownCells)
{
    open(1440, 900);
    showView(records(10, false));
    const qint64 firstX = window->apps.front()->x;
    window->resize(2560, 1440);
    EXPECT_EQ(window->Canvas1()->size(), QSize(2560, 1440));
    EXPECT_EQ(window->tailleIconePoints, 140);
    EXPECT_EQ(window->espacementPoints, 70);
    EXPECT_EQ(window->apps.front()->x, firstX) << "no page is laid out until the next display";
}

TEST_F(OpeningTest, CanvasTimerTakesTheFirstScreensWholeSize)
{
    open(600, 400);
    screens.mainFrame = QRectF(0, 0, 1440, 900);
    screens.list = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1440, 900)};
    window->Canvas1()->move(5, 5);
    window->Timer1_Action();
    EXPECT_EQ(window->Canvas1()->geometry(), QRect(0, 0, 1920, 1080));
}

TEST_F(OpeningTest, CanvasTimerDoesNothingOnceTheCloseHasBegun)
{
    open(600, 400);
    window->mFermetureEnCours = true;
    window->Timer1_Action();
    EXPECT_EQ(window->Canvas1()->geometry(), QRect(0, 0, 600, 400));
}

TEST_F(FullOpeningTest, OpeningTurnsTheWindowIntoTheLauncher)
{
    open(600, 400);
    window->Event_Opening();
    EXPECT_EQ(App().Window1, window.get());
    EXPECT_EQ(window->geometry().size(), QSize(1440, 900));
    EXPECT_EQ(window->pos(), QPoint(0, 0));
    EXPECT_EQ(window->tailleIconePoints, 95);
    ASSERT_EQ(presentation.windows.size(), 1);
    EXPECT_EQ(presentation.windows.front(), window.get());
    EXPECT_EQ(presentation.optionsSet.front(), 5u) << "auto-hide Dock and menu bar";
    EXPECT_TRUE(window->badgeSuppressionBlanc);
    EXPECT_TRUE(window->badgeSuppressionPicture);
    EXPECT_FALSE(window->mnuFilterMaskedApps()->isVisible());
    EXPECT_TRUE(window->FilterAllApps()->isChecked());
}

TEST_F(FullOpeningTest, EnglishMenuTextsOnlyWithoutTheFrenchFlag)
{
    open(600, 400);
    App().LangFR = true;
    const QString french = window->FilterAllApps()->text();
    window->Event_Opening();
    EXPECT_EQ(window->FilterAllApps()->text(), french);

    open(600, 400);
    App().LangFR = false;
    window->Event_Opening();
    EXPECT_EQ(window->FilterAllApps()->text(), QStringLiteral("All Applications"));
}

TEST_F(FullOpeningTest, TheScanComesLastWithTheStoredGridAndWithoutTheHiddenApplications)
{
    const QString applications = emptyTree.path() + QStringLiteral("/Applications/");
    for (const char* name : {"Kept.app", "Hidden.app"})
        QDir().mkpath(applications + QLatin1String(name) + QStringLiteral("/Contents"));
    preferences.write(PlistWithEntries(QStringLiteral(
        "  <key>NombreLignes</key>\n  <integer>6</integer>\n"
        "  <key>NombreColonnes</key>\n  <integer>8</integer>\n"
        "  <key>AppsMasquees</key>\n  <array>\n    <string>%1Hidden.app</string>\n  </array>\n")
                                           .arg(applications)));
    open(600, 400);
    window->Event_Opening();
    EXPECT_EQ(window->mNombreLignes, 6);
    EXPECT_EQ(window->mNombreColonnes, 8);
    ASSERT_EQ(window->toutesLesAppsOriginales.size(), 1u) << "the hidden list was loaded first";
    EXPECT_EQ(window->toutesLesAppsOriginales.front()->nom, QStringLiteral("Kept"));
    ASSERT_EQ(window->apps.size(), 1u) << "page 0 is shown";
    // 6 rows of 95 and gaps of 57 are too tall for 900: 760 / 855 shrinks them to 84 and 50.
    EXPECT_EQ(window->tailleIconePoints, 84);
    EXPECT_EQ(window->apps.front()->x, (1440 - (8 * 84 + 7 * 50)) / 2)
        << "laid out for the full-screen window and the stored grid";
}

TEST_F(FullOpeningTest, TheLauncherIsFirstShownOverTheScreenWithCellsSizedForIt)
{
    // A window shown before it is placed meets the window manager at its
    // design size; a late report of that size then shrinks the cells of the
    // page the opening lays out.
    struct FirstShow : QObject {
        std::optional<QSize> size;
        qint64 cellSide = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show && !size) {
                if (const auto* launcher = qobject_cast<Window1*>(watched)) {
                    size = launcher->size();
                    cellSide = launcher->tailleIconePoints;
                }
            }
            return false;
        }
    } firstShow;
    qApp->installEventFilter(&firstShow);
    std::unique_ptr<Window1> launcher(Window1::Shared());
    qApp->removeEventFilter(&firstShow);
    ASSERT_TRUE(firstShow.size.has_value());
    EXPECT_EQ(*firstShow.size, QSize(1440, 900));
    EXPECT_EQ(firstShow.cellSide, 95);
    EXPECT_TRUE(launcher->isVisible());
}

TEST_F(FullOpeningTest, SharedInstanceIsMadeOnceAndForgottenWhenDestroyed)
{
    Window1* first = Window1::Shared();
    EXPECT_EQ(Window1::Shared(), first);
    EXPECT_EQ(Window1::SharedIfOpen(), first);
    delete first;
    EXPECT_EQ(Window1::SharedIfOpen(), nullptr);
}

} // namespace
