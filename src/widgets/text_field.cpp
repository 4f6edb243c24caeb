#include "widgets/text_field.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

TextField::TextField(QWidget* parent)
    : QLineEdit(parent)
{
    if (parent)
        parent->installEventFilter(this);
    // textChanged, unlike textEdited, also fires for changes made by code.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (onTextChanged)
            onTextChanged();
    });
}

QString TextField::keyText(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: return QString(QChar(27));
    case Qt::Key_Return: return QString(QChar(13));
    case Qt::Key_Enter: return QString(QChar(3));
    case Qt::Key_Left: return QString(QChar(28));
    case Qt::Key_Right: return QString(QChar(29));
    case Qt::Key_Up: return QString(QChar(30));
    case Qt::Key_Down: return QString(QChar(31));
    case Qt::Key_Home: return QString(QChar(1));
    case Qt::Key_End: return QString(QChar(4));
    default: break;
    }
    // Ctrl+letter carries a control character (Ctrl+C is 3, as keypad Enter):
    // such keys are the field's editing commands, never the launcher's keys.
    const QString text = event->text();
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    return text;
}

bool TextField::event(QEvent* event)
{
    // Before a key becomes a shortcut, the focused widget may claim it. A line
    // edit claims its editing keys, and which those are depends on the
    // platform's key scheme (under X11 Ctrl+U deletes the line): the window's
    // shortcuts must not depend on it.
    if (event->type() == QEvent::ShortcutOverride && isWindowShortcut) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeyCombination keys(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
        if (isWindowShortcut(QKeySequence(keys))) {
            event->ignore();
            return true;
        }
    }
    return QLineEdit::event(event);
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    // A field with a background of its own is left out when the control
    // below it repaints: its colour is checked then.
    if (watched == parentWidget() && event->type() == QEvent::Paint)
        followBackgroundColour();
    return QLineEdit::eventFilter(watched, event);
}

void TextField::paintEvent(QPaintEvent* event)
{
    followBackgroundColour();
    QLineEdit::paintEvent(event);
}

void TextField::followBackgroundColour()
{
    if (!backgroundColour)
        return;
    const QColor colour = backgroundColour();
    if (palette().color(QPalette::Base) == colour && palette().color(QPalette::Window) == colour)
        return;
    // A new palette repaints the field.
    QPalette background = palette();
    background.setColor(QPalette::Base, colour);
    background.setColor(QPalette::Window, colour);
    setPalette(background);
}

void TextField::keyPressEvent(QKeyEvent* event)
{
    if (onKeyDown && onKeyDown(keyText(event))) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (onFocusReceived)
        onFocusReceived();
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A menu that opens takes the keyboard only while it is open, and gives
    // it back when it closes: the field has not lost the focus. (Some window
    // systems make the menu the active window for that time.)
    const QWidget* active = QApplication::activeWindow();
    if (event->reason() == Qt::PopupFocusReason || QApplication::activePopupWidget()
        || (active && active->windowType() == Qt::Popup))
        return;
    // A menu of the bar closed with Escape leaves the keyboard to the bar, to
    // move between its menus. The launcher's keys are the field's: it takes
    // the keyboard back at once.
    if (event->reason() == Qt::MenuBarFocusReason) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && isEnabled())
                setFocus(Qt::MenuBarFocusReason);
        });
        return;
    }
    if (onFocusLost)
        onFocusLost();
}
