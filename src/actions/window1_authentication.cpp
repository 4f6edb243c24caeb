#include "launcher/window1.h"

#include "actions/moxel_auth_context.h"
#include "app/moxel.h"
#include "platform/desktop/message_dialogs.h"
#include "platform/system/system_log.h"
#include "settings/window2.h"
#include "widgets/switch_control.h"

// Local authentication guards the hidden view ("menu") and every flip of the
// protection switch ("switch"). The answer is routed by the latest purpose.

namespace {

QString texte(const char* francais, const char* anglais)
{
    return App().LangFR ? QString::fromUtf8(francais) : QString::fromUtf8(anglais);
}

void messageBox(const QString& text)
{
    platform::use<platform::MessageDialogs>().messageBox(text);
}

} // namespace

void Window1::VerifierAuthentification(const QString& action)
{
    currentAuthAction = action;
    try {
        if (!MoxelAuthContextMBS::Available()) {
            messageBox(texte("L'authentification locale n'est pas disponible sur ce système.",
                             "Local authentication is not available on this system."));
            AuthenticationComplete(false, QStringLiteral("Authentication not available"));
            return;
        }
        auto context = std::make_shared<MoxelAuthContextMBS>();
        context->Constructor();
        context->localizedFallbackTitle = texte("Utiliser le mot de passe", "Use Password");
        std::optional<QString> error;
        if (!context->canEvaluatePolicy(platform::kPolicyDeviceOwnerAuthentication, error)) {
            AuthenticationComplete(false, error.value_or(QString()));
            return;
        }
        context->evaluatePolicy(platform::kPolicyDeviceOwnerAuthentication,
                                texte("Authentifiez-vous pour accéder aux applications masquées dans Moxel.",
                                      "Authenticate to access masked applications in Moxel."));
    } catch (const platform::AuthenticationException& exception) {
        AuthenticationComplete(false, exception.message());
    }
}

void Window1::AuthenticationComplete(bool success, const QString& errorText)
{
    if (currentAuthAction.compare(QLatin1String("menu"), Qt::CaseInsensitive) == 0)
        OnAuthenticationResult(success, errorText);
    else if (currentAuthAction.compare(QLatin1String("switch"), Qt::CaseInsensitive) == 0)
        OnSwitchAuthResult(success, errorText);
}

void Window1::OnAuthenticationResult(bool success, const QString& errorText)
{
    if (success)
        AfficherAppsDepuisChemins(appsMasquees);
    else if (!errorText.isEmpty())
        messageBox(texte("Authentification échouée : ", "Authentication failed: ") + errorText);
}

void Window1::OnSwitchAuthResult(bool success, const QString& errorText)
{
    if (success) {
        messageBox(mNSSwitch2State
                       ? texte("Protection par authentification activée.", "Authentication protection enabled.")
                       : texte("Protection par authentification désactivée.", "Authentication protection disabled."));
        return;
    }
    if (!errorText.isEmpty()) {
        messageBox((mNSSwitch2State ? texte("Authentification requise pour activer cette option : ",
                                            "Authentication required to enable this option: ")
                                    : texte("Authentification requise pour désactiver cette option : ",
                                            "Authentication required to disable this option: "))
                   + errorText);
    }
    mNSSwitch2State = mNSSwitch2PreviousState;
    Window2* settings = Window2::Shared();
    if (settings && settings->NSSwitch2()) {
        settings->NSSwitch2()->setValue(mNSSwitch2PreviousState);
        SystemLogWrite(QStringLiteral("État du switch restauré à: ")
                       + (mNSSwitch2PreviousState ? QStringLiteral("True") : QStringLiteral("False")));
    }
}
