#include "platform/linux/authentication/pam_password_check.h"

#include "platform/linux/core/current_account.h"

#include <cstdlib>
#include <cstring>
#include <security/pam_appl.h>

namespace platform::linux_pam {
namespace {

struct Credentials {
    const QByteArray* user;
    const QByteArray* password;
};

// Answers PAM's prompts: the password to a hidden prompt, the user name to a
// visible one, nothing to its messages.
int converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    auto* answers = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    const auto* credentials = static_cast<const Credentials*>(data);
    for (int i = 0; i < count; ++i) {
        const QByteArray* text = nullptr;
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
            text = credentials->password;
        else if (messages[i]->msg_style == PAM_PROMPT_ECHO_ON)
            text = credentials->user;
        if (!text)
            continue;
        answers[i].resp = strndup(text->constData(), size_t(text->size()));
        if (!answers[i].resp) {
            for (int j = 0; j < i; ++j) {
                if (answers[j].resp) {
                    explicit_bzero(answers[j].resp, strlen(answers[j].resp));
                    free(answers[j].resp);
                }
            }
            free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

// The text of a failed status. PAM's own texts follow the process's locale
// rather than the interface's language; these are Linux-PAM's English words
// for the statuses that pam_start and pam_authenticate give.
QString failureText(int status, TextLanguage language)
{
    switch (status) {
    case PAM_AUTH_ERR:
        return InLanguage(language, "Authentication failure", "Échec de l'authentification");
    case PAM_MAXTRIES:
        return InLanguage(language, "Have exhausted maximum number of retries for service",
                          "Nombre maximal de tentatives atteint pour ce service");
    case PAM_USER_UNKNOWN:
        return InLanguage(language, "User not known to the underlying authentication module",
                          "Utilisateur inconnu du module d'authentification");
    case PAM_CRED_INSUFFICIENT:
        return InLanguage(language, "Insufficient credentials to access authentication data",
                          "Droits insuffisants pour accéder aux données d'authentification");
    case PAM_AUTHINFO_UNAVAIL:
        return InLanguage(language, "Authentication service cannot retrieve authentication info",
                          "Le service d'authentification ne peut pas obtenir les informations d'authentification");
    case PAM_PERM_DENIED:
        return InLanguage(language, "Permission denied", "Permission refusée");
    case PAM_ABORT:
        return InLanguage(language, "Critical error - immediate abort", "Erreur critique - abandon immédiat");
    case PAM_BUF_ERR:
        return InLanguage(language, "Memory buffer error", "Erreur de mémoire tampon");
    case PAM_SYSTEM_ERR:
        return InLanguage(language, "System error", "Erreur système");
    default:
        return InLanguage(language, "Authentication error", "Erreur d'authentification")
               + QStringLiteral(" (PAM %1)").arg(status);
    }
}

} // namespace

QByteArray CurrentUserName()
{
    const std::optional<linux_impl::Account> account = linux_impl::CurrentAccount();
    return account ? account->name : QByteArray();
}

void Wipe(QByteArray& secret)
{
    if (!secret.isEmpty())
        explicit_bzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

std::optional<QString> CheckAccountPassword(const QByteArray& user, QByteArray& password, TextLanguage language)
{
    const Credentials credentials{&user, &password};
    const pam_conv conversation{&converse, const_cast<Credentials*>(&credentials)};
    pam_handle_t* handle = nullptr;
    int status = pam_start(kServiceName, user.constData(), &conversation, &handle);
    if (status == PAM_SUCCESS)
        status = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    if (handle)
        pam_end(handle, status);
    Wipe(password);
    if (status == PAM_SUCCESS)
        return std::nullopt;
    return failureText(status, language);
}

} // namespace platform::linux_pam
