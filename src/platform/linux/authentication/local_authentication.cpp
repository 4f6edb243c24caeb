#include "platform/authentication/local_authentication.h"

#include "platform/linux/authentication/pam_password_check.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

// Local authentication on Linux: the account password, asked in a dialog of
// ours and checked by PAM on a worker thread; the answer comes back on the
// main thread.

namespace platform {
namespace {

using Answered = std::function<void(const AuthenticationAnswer&)>;

QString userCancelText(TextLanguage language)
{
    return InLanguage(language, "Canceled by user.", "Annulé par l'utilisateur.");
}

void deliver(Answered answered, AuthenticationAnswer answer)
{
    QMetaObject::invokeMethod(
        qApp, [answered = std::move(answered), answer = std::move(answer)] { answered(answer); },
        Qt::QueuedConnection);
}

// Asks the password; empty optional when the user cancels. The field is
// emptied before the dialog goes.
std::optional<QByteArray> askPassword(const QString& reason, const QString& confirmCaption)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Moxel"));
    dialog.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QLabel(reason, &dialog);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* field = new QLineEdit(&dialog);
    field->setEchoMode(QLineEdit::Password);
    layout->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    if (!confirmCaption.isEmpty())
        buttons->button(QDialogButtonBox::Ok)->setText(confirmCaption);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    const bool confirmed = dialog.exec() == QDialog::Accepted;
    std::optional<QByteArray> password;
    if (confirmed) {
        QString typed = field->text();
        password = typed.toUtf8();
        typed.fill(QChar(0));
    }
    field->clear();
    return password;
}

class PamContext final : public AuthenticationContext {
public:
    bool canEvaluatePolicy(int policy, std::optional<QString>& error) override
    {
        if (policy != kPolicyDeviceOwnerAuthentication)
            error = InLanguage(textLanguage, "Unsupported authentication policy.",
                               "Méthode d'authentification non prise en charge.");
        else if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            error = InLanguage(textLanguage, "No user interface to ask the password.",
                               "Aucune interface pour demander le mot de passe.");
        else if (linux_pam::CurrentUserName().isEmpty())
            error = InLanguage(textLanguage, "The current account cannot be found.", "Le compte actuel est introuvable.");
        else if (!QFile::exists(QStringLiteral("/etc/pam.d/")
                                + QLatin1String(linux_pam::kServiceName))
                 && !QFile::exists(QStringLiteral("/etc/pam.conf")))
            error = InLanguage(textLanguage, "No password check is configured on this system.",
                               "Aucune vérification du mot de passe n'est configurée sur ce système.");
        return !error;
    }

    void evaluatePolicy(int policy, const QString& reason, Answered answered) override
    {
        std::optional<QString> refused;
        if (!canEvaluatePolicy(policy, refused)) {
            deliver(std::move(answered), {false, refused});
            return;
        }
        // The dialog runs from the event loop so that this call returns at once.
        QTimer::singleShot(0, qApp, [reason, caption = localizedFallbackTitle, language = textLanguage,
                                     answered = std::move(answered)] {
            std::optional<QByteArray> password = askPassword(reason, caption);
            if (!password) {
                deliver(answered, {false, userCancelText(language)});
                return;
            }
            QThreadPool::globalInstance()->start([answered, language, secret = std::move(*password)]() mutable {
                const std::optional<QString> failure =
                    linux_pam::CheckAccountPassword(linux_pam::CurrentUserName(), secret, language);
                deliver(answered, {!failure, failure});
            });
        });
    }
};

class PamAuthentication final : public LocalAuthentication {
public:
    bool available() override { return true; }
    std::unique_ptr<AuthenticationContext> makeContext() override { return std::make_unique<PamContext>(); }
};

} // namespace

template <>
LocalAuthentication& defaultImplementation<LocalAuthentication>()
{
    static PamAuthentication authentication;
    return authentication;
}

} // namespace platform
