#pragma once

#include <QColor>
#include <QKeySequence>
#include <QLineEdit>
#include <functional>

// A single-line text field whose key and focus events go to handlers that its
// window registers. Keys reach the key handler as the framework's key text:
// Escape 27, Return 13, keypad Enter 3, Left 28, Right 29, Up 30, Down 31,
// Home 1, End 4, any other key its typed text. A key the handler takes never
// reaches the field. Focus changes while a menu is open are not passed on.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    explicit TextField(QWidget* parent = nullptr);

    std::function<void()> onTextChanged;
    std::function<bool(const QString& key)> onKeyDown;
    std::function<void()> onFocusReceived;
    std::function<void()> onFocusLost;
    // Whether a key combination is one of the window's shortcuts, which the
    // field then leaves to the window instead of using it to edit its text.
    std::function<bool(const QKeySequence& keys)> isWindowShortcut;
    // The colour of the field's background, taken again whenever the field
    // or the control below it paints.
    std::function<QColor()> backgroundColour;

    static QString keyText(const QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void followBackgroundColour();
};
