#pragma once

#include "platform/core/service.h"

#include <QString>

namespace platform {

// A message dialog as the framework builds it: title, message, explanation,
// icon type (0 note, 1 caution, 2 stop, -1 none) and up to three buttons.
struct MessageDialogRequest {
    QString title;
    QString message;
    QString explanation;
    int iconType = 0;
    QString actionCaption = QStringLiteral("OK");
    // Empty: the framework's own caption, in the user's language.
    QString cancelCaption;
    bool cancelVisible = false;
    QString alternateCaption;
    bool alternateVisible = false;
};

enum class DialogButton { Action, Cancel, Alternate };

// Modal dialogs. Tests answer them through a double.
class MessageDialogs {
public:
    virtual ~MessageDialogs() = default;
    virtual DialogButton showModal(const MessageDialogRequest& request) = 0;
    // The framework's simple message box with an OK button.
    virtual void messageBox(const QString& text) = 0;
};

template <>
MessageDialogs& defaultImplementation<MessageDialogs>();

} // namespace platform
