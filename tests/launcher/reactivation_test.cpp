#include "launcher_fixture.h"

#include "widgets/text_field.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QWindow>
#include <QTest>
#include <QTimer>

namespace {

// The launcher shown and active with its search field focused, as at the
// opening, while other windows of the program come and go.
class Reactivation : public LauncherTest {
protected:
    void SetUp() override
    {
        open(1440, 900);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->TextField1()->setFocus();
    }

    bool launcherActiveWithTheField() const
    {
        return QApplication::activeWindow() == window.get() && window->TextField1()->hasFocus();
    }

    static void show(QWidget& other)
    {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
};

TEST_F(Reactivation, EveryOtherWindowShowsAsATransientOfTheLauncherAndMenusKeepTheirOwn)
{
    QDialog dialog;
    QMessageBox box;
    QColorDialog panel;
    QWidget settings(nullptr, Qt::Dialog);
    QDialog owned(&settings); // a parent of its own stays
    QMenu menu;
    const struct {
        const char* reads;
        QWidget* window;
        QWidget* parent;
    } rows[] = {
        {"a dialog, as the About box or the password dialog", &dialog, window.get()},
        {"a message box", &box, window.get()},
        {"the colour panel", &panel, window.get()},
        {"the settings window", &settings, window.get()},
        {"a dialog the settings window owns", &owned, &settings},
    };
    for (const auto& row : rows) {
        row.window->show();
        ASSERT_TRUE(row.window->windowHandle()) << row.reads;
        EXPECT_EQ(row.window->windowHandle()->transientParent(), row.parent->windowHandle()) << row.reads;
    }
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.windowHandle());
    EXPECT_NE(menu.windowHandle()->transientParent(), window->windowHandle()) << "a menu is no dialog of the launcher";
    for (const auto& row : rows)
        row.window->close();
    menu.close();
}

TEST_F(Reactivation, TheLauncherIsActiveAgainWithTheFieldOnceEveryOtherWindowHasGone)
{
    const struct {
        const char* reads;
        std::function<void()> comeAndGo;
    } rows[] = {
        {"a modal dialog without a parent, as the About box and the message boxes",
         [] {
             QDialog box;
             QTimer::singleShot(0, &box, &QDialog::reject);
             box.exec();
         }},
        {"a window of its own, as the settings window",
         [] {
             QWidget settings(nullptr, Qt::Window);
             show(settings);
             settings.close();
         }},
    };
    for (const auto& row : rows) {
        row.comeAndGo();
        EXPECT_TRUE(QTest::qWaitFor([this] { return launcherActiveWithTheField(); }, 3000)) << row.reads;
    }
}

TEST_F(Reactivation, WhileAnotherWindowStaysTheLauncherWaitsForIt)
{
    QWidget settings(nullptr, Qt::Window);
    QWidget panel(nullptr, Qt::Window);
    show(settings);
    show(panel);
    settings.close();
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeWindow(), &panel) << "the colour panel still open keeps its place";
    panel.close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return launcherActiveWithTheField(); }, 3000));
}

TEST_F(Reactivation, AClosingLauncherIsLeftAlone)
{
    window->mFermetureEnCours = true;
    QWidget other(nullptr, Qt::Window);
    show(other);
    other.close();
    QTest::qWait(50);
    EXPECT_NE(QApplication::activeWindow(), window.get());
}

} // namespace
