#include "action_doubles.h"
#include "app/main_menu.h"
#include "app/moxel.h"
#include "launcher/launcher_doubles.h"
#include "launcher/window1.h"
#include "support/doubles.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

AppInfoRef cell(const QString& nom, qint64 x, qint64 y)
{
    auto app = std::make_shared<AppInfo>();
    app->nom = nom;
    app->chemin = "/nowhere/" + nom + ".app";
    app->x = x;
    app->y = y;
    app->largeur = 100;
    app->hauteur = 100;
    return app;
}

class ContextMenu : public testing::Test {
protected:
    ContextMenu()
    {
        window->Timer1()->stop();
        window->TimerOptionKey()->stop();
        Window1::sharedInstance_ = window.get();
        // Two cells sharing the edge x = 200.
        window->apps = {cell("Left", 100, 50), cell("Right", 200, 50)};
    }
    ~ContextMenu() override { Window1::sharedInstance_ = nullptr; }

    // Asks for a menu at x, y and returns its item texts.
    QStringList request(qint64 x, qint64 y)
    {
        EXPECT_FALSE(window->Canvas1_ConstructContextualMenu(&menu, x, y));
        QStringList texts;
        for (QAction* action : menu.actions())
            texts.append(action->text());
        return texts;
    }

    // Chooses the menu item carrying the tag.
    bool choose(const QString& tag)
    {
        for (QAction* action : menu.actions())
            if (action->data().toString() == tag)
                return window->Canvas1_ContextualMenuItemSelected(action);
        ADD_FAILURE() << "no item tagged " << tag.toStdString();
        return false;
    }

    bool closed() const { return window->mFermetureEnCours; }

    LogCapture log;
    FakeWorkspace workspace;
    FakeFileManager fileManager;
    FakeEventLoop eventLoop;
    QMenu menu;
    std::unique_ptr<Window1> window = std::make_unique<Window1>();
};

TEST_F(ContextMenu, OffersTheFiveFrenchItemsAndFocusesTheIconUnderThePointer)
{
    App().LangFR = false;
    const QStringList texts = request(250, 100);
    App().LangFR = true;
    EXPECT_EQ(texts, (QStringList{"Ouvrir", "Afficher dans le Finder", "Lire les informations",
                                  "Coup d'œil", "Créer un alias"}));
    QStringList tags;
    for (QAction* action : menu.actions())
        tags.append(action->data().toString());
    EXPECT_EQ(tags, (QStringList{"open", "finder", "infos", "quicklook", "alias"}));
    EXPECT_EQ(window->appContextuelle, window->apps[1]);
    EXPECT_EQ(window->mIndexFocus, 1);
    EXPECT_TRUE(window->mFocusActif);
}

struct HitCase {
    const char* where;
    qint64 x, y;
    const char* hit; // empty: no cell
};

TEST_F(ContextMenu, EdgesBelongToTheCellAndTheEarlierCellWinsASharedEdge)
{
    const HitCase cases[] = {
        {"the top-left corner", 100, 50, "Left"},
        {"the shared edge, Left earlier in the list", 200, 100, "Left"},
        {"the right edge of the last cell", 300, 150, "Right"},
        {"the bottom edge", 250, 150, "Right"},
        {"just past the bottom edge", 250, 151, ""},
        {"just left of the first cell", 99, 100, ""},
    };
    for (const HitCase& c : cases) {
        menu.clear();
        const bool offered = !request(c.x, c.y).isEmpty();
        const QString hit = window->appContextuelle ? window->appContextuelle->nom : QString();
        EXPECT_EQ(hit, QString(c.hit)) << c.where;
        EXPECT_EQ(offered, !hit.isEmpty()) << c.where;
    }
}

TEST_F(ContextMenu, EmptyCanvasClearsTheRecordAndKeepsTheFocus)
{
    request(150, 100);
    window->mIndexFocus = 1;
    menu.clear();
    EXPECT_TRUE(request(10, 10).isEmpty());
    EXPECT_EQ(window->appContextuelle, nullptr);
    EXPECT_EQ(window->mIndexFocus, 1);
    EXPECT_TRUE(window->mFocusActif);

    // A choice with no record at hand runs nothing.
    QAction stray("Ouvrir");
    stray.setData(QString("open"));
    EXPECT_FALSE(window->Canvas1_ContextualMenuItemSelected(&stray));
    EXPECT_FALSE(closed());
}

TEST_F(ContextMenu, EachTagRunsItsActionOnTheRecordThenTheLauncherCloses)
{
    struct Row { const char* tag; std::function<int()> runs; };
    const Row rows[] = {
        {"open", [&] { return int(workspace.opened.size()); }},
        {"finder", [&] { return int(fileManager.revealed.size()); }},
        {"quicklook", [&] { return int(fileManager.previewed.size()); }},
    };
    for (const Row& row : rows) {
        window = std::make_unique<Window1>();
        window->Timer1()->stop();
        window->TimerOptionKey()->stop();
        Window1::sharedInstance_ = window.get();
        window->apps = {cell("Left", 100, 50)};
        // A bundle on disk, so that open acts.
        window->apps[0]->chemin = QCoreApplication::applicationFilePath();
        menu.clear();
        request(150, 100);
        const int before = row.runs();
        EXPECT_TRUE(choose(row.tag)) << row.tag;
        EXPECT_EQ(row.runs(), before + 1) << row.tag;
        EXPECT_TRUE(closed()) << row.tag;
    }
    EXPECT_EQ(eventLoop.quits, (QList<int>{0, 0, 0}));
}

TEST_F(ContextMenu, ClosesAfterAnActionThatOnlyLoggedAFailure)
{
    request(150, 100);
    EXPECT_TRUE(choose("infos")); // the bundle is gone: logged only
    EXPECT_TRUE(log.contains("Application introuvable: /nowhere/Left.app"));
    EXPECT_TRUE(closed());
    // The choice keeps the record it ran on.
    ASSERT_NE(window->appContextuelle, nullptr);
    EXPECT_EQ(window->appContextuelle->nom, "Left");
}

TEST_F(ContextMenu, KeepOpenLeavesTheLauncherOpenAndAnUnknownTagRunsNothing)
{
    window->mNSSwitch1State = true;
    request(150, 100);
    EXPECT_TRUE(choose("quicklook"));
    EXPECT_FALSE(closed());
    EXPECT_EQ(fileManager.previewed.size(), 1);

    QAction other("Autre");
    other.setData(QString("other"));
    EXPECT_TRUE(window->Canvas1_ContextualMenuItemSelected(&other));
    EXPECT_EQ(fileManager.previewed.size(), 1);
    EXPECT_TRUE(fileManager.revealed.isEmpty());
    EXPECT_FALSE(closed());
}

TEST_F(ContextMenu, TheLauncherClosesOnlyOnceThePreviewRequestHasReturned)
{
    bool closedDuringPreview = true;
    fileManager.onPreview = [&] { closedDuringPreview = closed(); };
    request(150, 100);
    choose("quicklook");
    EXPECT_FALSE(closedDuringPreview);
    EXPECT_TRUE(closed());
}

TEST_F(ContextMenu, AnUncaughtErrorInAnActionLeavesTheLauncherOpen)
{
    fileManager.onPreview = [] { throw std::runtime_error("crash"); };
    request(150, 100);
    EXPECT_THROW(choose("quicklook"), std::runtime_error);
    EXPECT_FALSE(closed());
}

TEST_F(ContextMenu, TheCanvasShowsTheMenuAndHandsTheChosenItemBack)
{
    const struct {
        const char* gesture;
        std::function<void(Canvas*)> ask;
    } rows[] = {
        {"a secondary click",
         [](Canvas* canvas) {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(150, 100), canvas->mapToGlobal(QPoint(150, 100)));
             QApplication::sendEvent(canvas, &event);
         }},
        {"Super with the primary button, as Control-click on the Mac",
         [](Canvas* canvas) { QTest::mouseClick(canvas, Qt::LeftButton, Qt::MetaModifier, QPoint(150, 100)); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.gesture);
        window = std::make_unique<Window1>();
        Window1::sharedInstance_ = window.get();
        window->apps = {cell("Left", 100, 50)};
        window->Canvas1()->resize(400, 300);
        fileManager.previewed.clear();
        bool shown = false;
        QTimer::singleShot(0, [&shown] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup)
                return;
            shown = true;
            popup->setActiveAction(popup->actions().at(3)); // "Coup d'œil"
            QTest::keyClick(popup, Qt::Key_Return);
        });
        row.ask(window->Canvas1());
        QApplication::processEvents();
        EXPECT_TRUE(shown);
        EXPECT_EQ(fileManager.previewed, QStringList{"/nowhere/Left.app"});
        EXPECT_TRUE(closed());
    }
}

// The launcher as the user has it: shown and active, its search field
// holding the keyboard, with an empty view behind the two cells.
class MenuOverTheLauncher : public ContextMenu {
protected:
    void SetUp() override
    {
        window->Canvas1()->resize(400, 300);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->TextField1()->setFocus();
        ASSERT_TRUE(window->TextField1()->hasFocus());
    }

    // Opens a menu, notes the launcher's state while it is open, then
    // dismisses it with Escape.
    void openAndDismiss(const std::function<void()>& open)
    {
        whileOpen.reset();
        QTimer::singleShot(0, [this] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            whileOpen = State{window->mFocusActif, window->mIndexFocus, window->apps.size()};
            QTest::keyClick(popup, Qt::Key_Escape);
        });
        open();
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    struct State {
        bool focused;
        qint64 index;
        size_t shown;
        friend bool operator==(const State&, const State&) = default;
    };
    std::optional<State> whileOpen;
};

TEST_F(MenuOverTheLauncher, AMenuDismissedLeavesTheFocusOnItsItemAndTheFieldWithTheKeyboard)
{
    MainMenu* bar = MainMenu::HeldBy(window.get());
    const struct {
        const char* menu;
        std::function<void()> open;
    } rows[] = {
        {"the icon's context menu",
         [this] {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(250, 100),
                                     window->Canvas1()->mapToGlobal(QPoint(250, 100)));
             QApplication::sendEvent(window->Canvas1(), &event);
         }},
        {"a menu of the menu bar",
         [this, bar] {
             window->mFocusActif = true;
             window->mIndexFocus = 1;
             bar->show();
             bar->setActiveAction(window->FiltersMenu());
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.menu);
        window->mFocusActif = false;
        window->mIndexFocus = -1;
        openAndDismiss(row.open);
        const State focusOnRight{true, 1, 2};
        ASSERT_TRUE(whileOpen.has_value()) << "the menu opened";
        EXPECT_EQ(*whileOpen, focusOnRight) << "the ring is drawn on the item while the menu is open";
        EXPECT_EQ((State{window->mFocusActif, window->mIndexFocus, window->apps.size()}), focusOnRight);
        EXPECT_EQ(window->focusWidget(), window->TextField1()) << "the keyboard goes back to the field";
        bar->hide();
    }
    EXPECT_EQ(window->appContextuelle, window->apps[1]) << "the record stays";
}

} // namespace
