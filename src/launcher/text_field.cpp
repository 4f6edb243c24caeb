#include "launcher/text_field.h"

#include <QKeyEvent>

TextField::TextField(QWidget* parent)
    : QLineEdit(parent)
{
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
    if (onFocusLost)
        onFocusLost();
}
