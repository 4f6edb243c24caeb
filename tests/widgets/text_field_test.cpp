#include "widgets/text_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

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
