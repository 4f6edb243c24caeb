#include "platform/desktop/message_dialogs.h"

#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

QMessageBox::Icon iconFor(int iconType)
{
    switch (iconType) {
    case 0: return QMessageBox::Information;
    case 1: return QMessageBox::Warning;
    case 2: return QMessageBox::Critical;
    default: return QMessageBox::NoIcon;
    }
}

class QtMessageDialogs final : public MessageDialogs {
public:
    DialogButton showModal(const MessageDialogRequest& request) override
    {
        QMessageBox box;
        box.setWindowTitle(request.title);
        box.setText(request.message);
        box.setInformativeText(request.explanation);
        box.setIcon(iconFor(request.iconType));
        QPushButton* action = box.addButton(request.actionCaption, QMessageBox::AcceptRole);
        QPushButton* cancel = nullptr;
        if (request.cancelVisible) {
            // Qt's standard button carries the translated caption.
            cancel = request.cancelCaption.isEmpty() ? box.addButton(QMessageBox::Cancel)
                                                     : box.addButton(request.cancelCaption, QMessageBox::RejectRole);
        }
        QPushButton* alternate = request.alternateVisible
                                     ? box.addButton(request.alternateCaption, QMessageBox::DestructiveRole)
                                     : nullptr;
        box.setDefaultButton(action);
        if (cancel)
            box.setEscapeButton(cancel);
        box.exec();
        if (box.clickedButton() == action)
            return DialogButton::Action;
        if (alternate && box.clickedButton() == alternate)
            return DialogButton::Alternate;
        return DialogButton::Cancel;
    }

    void messageBox(const QString& text) override
    {
        QMessageBox box;
        box.setText(text);
        box.exec();
    }
};

} // namespace

template <>
MessageDialogs& defaultImplementation<MessageDialogs>()
{
    static QtMessageDialogs dialogs;
    return dialogs;
}

} // namespace platform
