#include "launcher/window1.h"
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
    EXPECT_EQ(window->mIndexFocus, -1);
    EXPECT_EQ(window->mCategorieSelectionnee, -1);
    EXPECT_EQ(window->pageActuelle, 0);
    EXPECT_EQ(window->nombrePages, 0);
    EXPECT_TRUE(window->apps.empty());
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_TRUE(window->toutesLesAppsOriginales.empty());
    EXPECT_TRUE(window->appsMasquees.isEmpty());
    EXPECT_FALSE(window->appSurvolActuelle);
    EXPECT_FALSE(window->mFocusActif);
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
    ASSERT_NE(window->CanvasBadge(), nullptr);
    ASSERT_NE(window->Timer1(), nullptr);
    ASSERT_NE(window->TimerOptionKey(), nullptr);
    EXPECT_EQ(window->TextField1()->parentWidget(), window->Canvas1());
    EXPECT_TRUE(window->CanvasBadge()->isHidden());
    EXPECT_EQ(window->Canvas1()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(window->Timer1()->isSingleShot());
    EXPECT_EQ(window->Timer1()->interval(), 200);
    EXPECT_FALSE(window->TimerOptionKey()->isSingleShot());
    EXPECT_EQ(window->TimerOptionKey()->interval(), 200);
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
    // Ctrl+C, Ctrl+A and Ctrl+D carry 3, 1 and 4: they must not pass for Enter, Home and End.
    for (const auto& [key, code] : {std::pair{Qt::Key_C, 3}, std::pair{Qt::Key_A, 1}, std::pair{Qt::Key_D, 4}}) {
        QKeyEvent control(QEvent::KeyPress, key, Qt::ControlModifier, QString(QChar(code)));
        EXPECT_TRUE(TextField::keyText(&control).isEmpty()) << code;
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
