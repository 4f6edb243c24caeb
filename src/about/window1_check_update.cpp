#include "launcher/window1.h"

#include "app/moxel.h"
#include "platform/core/errors.h"
#include "platform/desktop/message_dialogs.h"
#include "platform/system/http_client.h"

namespace {

platform::MessageDialogRequest upToDateRequest()
{
    platform::MessageDialogRequest request;
    request.iconType = 0;
    request.actionCaption = QStringLiteral("OK");
    if (App().LangFR) {
        request.title = QStringLiteral("Votre logiciel est à jour");
        request.message = QStringLiteral("Vous utilisez la dernière version actuellement disponible.");
    } else {
        request.title = QStringLiteral("Your software is up to date");
        request.message = QStringLiteral("You are using the latest version currently available.");
    }
    return request;
}

platform::MessageDialogRequest connectionErrorRequest(const NetworkError& error)
{
    const bool fr = App().LangFR;
    platform::MessageDialogRequest request;
    request.iconType = 1;
    request.actionCaption = QStringLiteral("OK");
    request.title = fr ? QStringLiteral("Erreur de connexion") : QStringLiteral("Connection Error");
    request.message = error.message();
    switch (error.errorNumber()) {
    case platform::url_error::kCannotFindHost:
        request.explanation = fr ? QStringLiteral("Vérifiez que le serveur est en ligne ou réessayez ultérieurement.")
                                 : QStringLiteral("Check that the server is online or try again later.");
        break;
    case platform::url_error::kCannotConnectToHost:
        request.explanation =
            fr ? QStringLiteral("Essayez de fermer puis rouvrir l'application ou redémarrez l'appareil.")
               : QStringLiteral("Try closing and reopening the application or restart the device.");
        break;
    case platform::url_error::kNotConnectedToInternet:
        request.explanation = fr ? QStringLiteral("Vérifiez votre connexion filaire ou Wi-Fi\n"
                                                  "Vérifiez les paramètres de votre pare-feu.")
                                 : QStringLiteral("Check your wired or Wi-Fi connection\n"
                                                  "Check your firewall settings.");
        break;
    default:
        request.title = (fr ? QStringLiteral("Erreur ") : QStringLiteral("Error "))
                        + QString::number(error.errorNumber());
        request.explanation.clear();
        break;
    }
    return request;
}

} // namespace

bool Window1::_mnuCheckUpdate_Action()
{
    try {
        if (App().CheckUpdate())
            return true; // the newer-version box has been shown
        platform::use<platform::MessageDialogs>().showModal(upToDateRequest());
    } catch (const NetworkError& error) {
        platform::use<platform::MessageDialogs>().showModal(connectionErrorRequest(error));
    }
    return true;
}
