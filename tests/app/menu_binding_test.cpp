/*
 * Tests how Window1 binds its menu items to handlers. Twenty items are bound in a fixed order to
 * WindowMenuAction objects that call the window's own methods. Binding again adds no duplicates,
 * and a target that is not a launcher window throws and binds nothing. MenuChoices then swaps each
 * registration for a recorder, so clicks and Ctrl shortcuts can be checked to run exactly one
 * handler, also from the search field. A last test triggers the quit item and expects the event
 * loop to end with code 0.
 */
#include "app/menu_handlers.h"
#include "app/window_menu_action.h"
#include "menu_test_support.h"
#include "platform/core/errors.h"
#include "widgets/text_field.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One bound item: its name, the window method its handler should call, its accessor and its
// shortcut key.
struct Binding {
    const char* name;
    bool (Window1::*handler)();
    QAction* (Window1::*item)();
    Qt::Key key; // with the command modifier; Qt::Key_unknown for none
};

// The twenty bindings in the order they are made.
const Binding kBindings[] = {
    {"FilterAllApps", &Window1::_FilterAllApps_Action, &Window1::FilterAllApps, Qt::Key_A},
    {"FilterSysAppleApps", &Window1::_FilterSysAppleApps_Action, &Window1::FilterSysAppleApps, Qt::Key_L},
    {"FilterMASApps", &Window1::_FilterMASApps_Action, &Window1::FilterMASApps, Qt::Key_M},
    {"FilterOthers", &Window1::_FilterOthers_Action, &Window1::FilterOthers, Qt::Key_T},
    {"CategoryGame", &Window1::_CategoryGame_Action, &Window1::CategoryGame, Qt::Key_G},
    {"CategoryProductivity", &Window1::_CategoryProductivity_Action, &Window1::CategoryProductivity, Qt::Key_D},
    {"CategorySocialNetwork", &Window1::_CategorySocialNetwork_Action, &Window1::CategorySocialNetwork, Qt::Key_S},
    {"CategoryUtilities", &Window1::_CategoryUtilities_Action, &Window1::CategoryUtilities, Qt::Key_U},
    {"CategoryBusiness", &Window1::_CategoryBusiness_Action, &Window1::CategoryBusiness, Qt::Key_B},
    {"CategoryDev", &Window1::_CategoryDev_Action, &Window1::CategoryDev, Qt::Key_V},
    {"CategoryEducation", &Window1::_CategoryEducation_Action, &Window1::CategoryEducation, Qt::Key_K},
    {"CategoryMisc", &Window1::_CategoryMisc_Action, &Window1::CategoryMisc, Qt::Key_O},
    {"mnuFilterMaskedApps", &Window1::_mnuFilterMaskedApps_Action, &Window1::mnuFilterMaskedApps, Qt::Key_unknown},
    {"CategoryNews", &Window1::_CategoryNews_Action, &Window1::CategoryNews, Qt::Key_N},
    {"mnuAbout", &Window1::_mnuAbout_Action, &Window1::mnuAbout, Qt::Key_I},
    {"mnuCheckUpdate", &Window1::_mnuCheckUpdate_Action, &Window1::mnuCheckUpdate, Qt::Key_unknown},
    {"mnuReglages", &Window1::_mnuReglages_Action, &Window1::mnuReglages, Qt::Key_Comma},
    {"FilterRecentsApps", &Window1::_FilterRecentsApps_Action, &Window1::FilterRecentsApps, Qt::Key_R},
    {"FilterPopularApps", &Window1::_FilterPopularApps_Action, &Window1::FilterPopularApps, Qt::Key_P},
    {"CategoryCreativity", &Window1::_CategoryCreativity_Action, &Window1::CategoryCreativity, Qt::Key_C},
};

QStringList BoundNames()
{
    QStringList names;
    for (const Binding& binding : kBindings)
        names.append(QString::fromLatin1(binding.name));
    return names;
}

TEST(MenuBinding, TheWindowBindsTheTwentyItemsToTheirOwnActionsInOrder)
{
    WindowWithMenuBar fixture;
    // The handlers exist as soon as the window is built, with no separate binding call.
    const MenuHandlers* handlers = MenuHandlers::Of(fixture.window.get(), false);
    ASSERT_NE(handlers, nullptr) << "bound while the window is made";
    EXPECT_EQ(handlers->Names(), BoundNames());
    for (const Binding& binding : kBindings) {
        const MenuHandlers::Handler* handler = handlers->Find(QString::fromLatin1(binding.name));
        ASSERT_NE(handler, nullptr) << binding.name;
        // target<WindowMenuAction>() gives the stored action only when the handler holds one, so
        // another kind of callable yields null.
        const auto* action = handler->target<WindowMenuAction>();
        ASSERT_NE(action, nullptr) << binding.name;
        EXPECT_EQ(action->target, fixture.window.get()) << binding.name;
        // EXPECT_TRUE with == because gtest cannot print member-function pointers.
        EXPECT_TRUE(action->method == binding.handler) << binding.name;
    }
}

TEST(MenuBinding, BindingAgainKeepsOneHandlerPerItem)
{
    WindowWithMenuBar fixture;
    // A second AddMenuHandlers call leaves the same twenty names in the same order.
    fixture.window->AddMenuHandlers(fixture.window.get());
    EXPECT_EQ(MenuHandlers::Of(fixture.window.get(), false)->Names(), BoundNames());
}

TEST(MenuBinding, ATargetThatIsNotALauncherWindowBindsNothing)
{
    WindowWithMenuBar fixture;
    // The handlers are deleted first, so a null result afterwards shows the failed call created
    // none.
    delete MenuHandlers::Of(fixture.window.get(), false);
    QObject stranger;
    EXPECT_THROW(fixture.window->AddMenuHandlers(&stranger), IllegalCastError);
    EXPECT_EQ(MenuHandlers::Of(fixture.window.get(), false), nullptr);
}

// A shown, active launcher window whose twenty registrations record which
// one ran instead of running the real actions.
class MenuChoices : public testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Keys go to the window, not to the search field's own editing keys.
        window.TextField1()->clearFocus();
        MenuHandlers* handlers = MenuHandlers::Of(&window, false);
        for (const Binding& binding : kBindings) {
            const QString name = QString::fromLatin1(binding.name);
            // Registering under a name already bound replaces its handler, so triggering an item
            // records its name instead of running the real action.
            handlers->Register(name, [this, name] {
                ran.append(name);
                return true;
            });
        }
    }

    QStringList Choose(QAction* (Window1::*item)())
    {
        ran.clear();
        (window.*item)()->trigger();
        return ran;
    }

    QStringList Press(Qt::Key key)
    {
        ran.clear();
        // Keys reach the focused control, or the window when none has the focus.
        QWidget* focused = window.focusWidget();
        // Qt::ControlModifier is the Command key on macOS, so this sends Cmd plus the key there.
        QTest::keyClick(focused ? focused : &window, key, Qt::ControlModifier);
        return ran;
    }

    Window1 window;
    QStringList ran;
};

TEST_F(MenuChoices, AClickRunsExactlyTheChosenItemsHandler)
{
    for (const Binding& binding : kBindings)
        EXPECT_EQ(Choose(binding.item), QStringList{QString::fromLatin1(binding.name)});
}

TEST_F(MenuChoices, AShortcutRunsExactlyItsItemsHandlerWhileTheBarIsHidden)
{
    // The bar starts hidden, so this shows the shortcuts work without the bar showing.
    ASSERT_FALSE(MainMenu::HeldBy(&window)->isVisible());
    for (const Binding& binding : kBindings) {
        if (binding.key != Qt::Key_unknown)
            EXPECT_EQ(Press(binding.key), QStringList{QString::fromLatin1(binding.name)}) << binding.name;
    }
}

// Ctrl+A, Ctrl+C and Ctrl+V are also the shortcuts of EditSelectAll, EditCopy and EditPaste; the
// View items must still get them while the bar shows.
TEST_F(MenuChoices, TheSharedShortcutsReachTheViewItemsAlsoWhileTheBarShows)
{
    MainMenu::HeldBy(&window)->show();
    EXPECT_EQ(Press(Qt::Key_A), QStringList{"FilterAllApps"});
    EXPECT_EQ(Press(Qt::Key_C), QStringList{"CategoryCreativity"});
    EXPECT_EQ(Press(Qt::Key_V), QStringList{"CategoryDev"});
}

TEST_F(MenuChoices, InTheSearchFieldEveryShortcutChoosesItsItemAndTheOtherEditingKeysEditItsText)
{
    window.TextField1()->setFocus();
    window.TextField1()->setText(QStringLiteral("mail"));
    // Cmd+A, Cmd+C and Cmd+V belong to the View items, as the Edit menu is hidden.
    for (const Binding& binding : kBindings) {
        if (binding.key == Qt::Key_unknown)
            continue;
        EXPECT_EQ(Press(binding.key), QStringList{QString::fromLatin1(binding.name)}) << binding.name;
        // Choosing an item through a shortcut leaves the keyboard focus in the field.
        EXPECT_TRUE(window.TextField1()->hasFocus()) << binding.name;
    }
    window.TextField1()->setText(QStringLiteral("mail"));
    window.TextField1()->selectAll();
    // Cmd+X and Cmd+Z belong to no binding, so the field handles them as editing keys and no
    // handler runs.
    EXPECT_TRUE(Press(Qt::Key_X).isEmpty());
    EXPECT_EQ(window.TextField1()->text(), QString()) << "Cmd+X cuts the field's text";
    EXPECT_TRUE(Press(Qt::Key_Z).isEmpty());
    EXPECT_EQ(window.TextField1()->text(), QStringLiteral("mail")) << "Cmd+Z undoes the cut";
}

TEST_F(MenuChoices, MenusSeparatorsAndEditItemsRunNoHandler)
{
    // Menus, separators and Edit items have no registration, so triggering them records nothing.
    for (auto item : {&Window1::CategorySubItem, &Window1::FiltersMenu, &Window1::UntitledSeparator,
                      &Window1::UntitledSeparator0, &Window1::EditCopy, &Window1::EditSelectAll})
        EXPECT_TRUE(Choose(item).isEmpty());
    EXPECT_TRUE(Press(Qt::Key_Z).isEmpty()) << "Cmd+Z belongs to the hidden Edit menu";
}

// The recorders change no check state, so triggering by click or by Ctrl+G leaves each item's
// check mark as it was.
TEST_F(MenuChoices, CheckMarksMoveOnlyWhenTheHandlersMoveThem)
{
    window.FilterAllApps()->setChecked(true);
    Choose(&Window1::FilterAllApps);
    EXPECT_TRUE(window.FilterAllApps()->isChecked());
    Choose(&Window1::CategoryGame);
    EXPECT_FALSE(window.CategoryGame()->isChecked());
    Press(Qt::Key_G);
    EXPECT_FALSE(window.CategoryGame()->isChecked());
}

TEST(MenuQuitItem, QuitsTheApplication)
{
    WindowWithMenuBar fixture;
    // The trigger is queued so that it runs only after exec() has started the event loop.
    QTimer::singleShot(0, fixture.window.get(), [&] { fixture.window->FileQuit()->trigger(); });
    QTimer stuck;
    stuck.setSingleShot(true);
    // If quitting fails, this timer ends the loop with code 1 after five seconds, so the test
    // fails instead of hanging.
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

} // namespace
