#include "launcher/window1.h"
#include "support/test_access.h"
#include "widgets/canvas.h"
#include "widgets/text_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace {

TEST(LauncherWindow, StartsWithTheStateOfItsTables)
{
    auto window = std::make_unique<Window1>();
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1);
    EXPECT_EQ(window->mCategorieSelectionnee, -1);
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(TestAccess::nombrePages(*window), 0);
    EXPECT_TRUE(TestAccess::apps(*window).empty());
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_TRUE(window->toutesLesAppsOriginales.empty());
    EXPECT_TRUE(TestAccess::appsMasquees(*window).isEmpty());
    EXPECT_FALSE(TestAccess::appSurvolActuelle(*window));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(window->mNombreLignes, 5);
    EXPECT_EQ(window->mNombreColonnes, 7);
    EXPECT_EQ(window->mTaillePolice, 12);
    EXPECT_EQ(window->mAlphaFond, 180);
    EXPECT_EQ(window->mCouleurFond, Color{});
    EXPECT_EQ(window->mPeriodePopularApps, 30);
    EXPECT_DOUBLE_EQ(window->RATIO_OR_HAUT, 0.25);
    EXPECT_FALSE(window->mFermetureEnCours);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Moxel"));
}

TEST(LauncherWindow, HasItsFiveControls)
{
    auto window = std::make_unique<Window1>();
    ASSERT_NE(window->Canvas1(), nullptr);
    ASSERT_NE(window->TextField1(), nullptr);
    ASSERT_NE(window->findChild<Canvas*>(QStringLiteral("CanvasBadge")), nullptr);
    ASSERT_NE(window->Timer1(), nullptr);
    ASSERT_NE(window->findChild<QTimer*>(QStringLiteral("TimerOptionKey")), nullptr);
    EXPECT_EQ(window->TextField1()->parentWidget(), window->Canvas1());
    EXPECT_TRUE(window->findChild<Canvas*>(QStringLiteral("CanvasBadge"))->isHidden());
    EXPECT_EQ(window->Canvas1()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(window->Timer1()->isSingleShot());
    EXPECT_EQ(window->Timer1()->interval(), 200);
    EXPECT_FALSE(window->findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->isSingleShot());
    EXPECT_EQ(window->findChild<QTimer*>(QStringLiteral("TimerOptionKey"))->interval(), 200);
}

TEST(TextFieldKeys, MapsQtKeysOntoTheFrameworkKeyText)
{
    const struct {
        int key;
        int code;
    } cases[] = {{Qt::Key_Escape, 27}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 3},
                 {Qt::Key_Left, 28},   {Qt::Key_Right, 29},  {Qt::Key_Up, 30},
                 {Qt::Key_Down, 31},   {Qt::Key_Home, 1},    {Qt::Key_End, 4}};
    for (const auto& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier);
        EXPECT_EQ(TextField::keyText(&event), QString(QChar(c.code))) << c.key;
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(TextField::keyText(&letter), QStringLiteral("a"));
    // Ctrl with a letter or a sign carries a control character: such keys
    // must not pass for the launcher's.
    const struct {
        const char* reads;
        int key;
        int code;
    } controls[] = {
        {"Ctrl+C does not pass for keypad Enter", Qt::Key_C, 3},
        {"Ctrl+A does not pass for Home", Qt::Key_A, 1},
        {"Ctrl+D does not pass for End", Qt::Key_D, 4},
        {"Ctrl+[ does not pass for Escape", Qt::Key_BracketLeft, 27},
        {"Ctrl+\\ does not pass for Left", Qt::Key_Backslash, 28},
        {"Ctrl+] does not pass for Right", Qt::Key_BracketRight, 29},
        {"Ctrl+^ does not pass for Up", Qt::Key_AsciiCircum, 30},
        {"Ctrl+_ does not pass for Down", Qt::Key_Underscore, 31},
    };
    for (const auto& control : controls) {
        QKeyEvent event(QEvent::KeyPress, control.key, Qt::ControlModifier, QString(QChar(control.code)));
        EXPECT_TRUE(TextField::keyText(&event).isEmpty()) << control.reads;
    }
}

TEST(TextFieldKeys, LeavesTheWindowItsShortcutsEvenWhereTheyWouldEditText)
{
    // Before a key becomes a shortcut the focused field may claim it; whether
    // it does is what the shortcut's fate hangs on.
    TextField field;
    const auto claims = [&field](Qt::Key key) {
        QKeyEvent event(QEvent::ShortcutOverride, key, Qt::ControlModifier);
        event.ignore();
        QApplication::sendEvent(&field, &event);
        return event.isAccepted();
    };
    // Ctrl+A selects the text under every key scheme.
    EXPECT_TRUE(claims(Qt::Key_A)) << "without a word from the window the field keeps its editing key";
    field.isWindowShortcut = [](const QKeySequence& keys) { return keys == QKeySequence(Qt::CTRL | Qt::Key_A); };
    EXPECT_FALSE(claims(Qt::Key_A)) << "a key the window answers is left to the window";
    EXPECT_TRUE(claims(Qt::Key_C)) << "other editing keys stay the field's";
}

} // namespace
