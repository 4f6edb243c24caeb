#include "platform/linux/authentication/pam_password_check.h"

#include "platform/authentication/local_authentication.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace platform::linux_pam;

TEST(PamPasswordCheck, AWrongPasswordIsRefusedAndWiped)
{
    const QByteArray user = CurrentUserName();
    if (user.isEmpty() || !QFile::exists(QStringLiteral("/etc/pam.d/") + QLatin1String(kServiceName)))
        GTEST_SKIP() << "no account or no PAM service \"" << kServiceName << "\" on this machine";
    QByteArray password("not the password of this account");
    const std::optional<QString> failure = CheckAccountPassword(user, password, platform::TextLanguage::English);
    EXPECT_EQ(failure, QStringLiteral("Authentication failure"));
    EXPECT_TRUE(password.isEmpty()) << "the password is not kept";
}

} // namespace

namespace {

// Answers the password dialog once it is up: types `password` and confirms,
// or cancels when there is none.
void answerDialogWith(std::optional<QString> password)
{
    QTimer::singleShot(20, qApp, [password] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return answerDialogWith(password);
        if (!password)
            return dialog->reject();
        dialog->findChild<QLineEdit*>()->setText(*password);
        dialog->accept();
    });
}

std::optional<platform::AuthenticationAnswer> evaluate(platform::AuthenticationContext& context)
{
    std::optional<platform::AuthenticationAnswer> received;
    context.evaluatePolicy(platform::kPolicyDeviceOwnerAuthentication, QStringLiteral("Why"),
                           [&](const platform::AuthenticationAnswer& answer) {
                               EXPECT_EQ(QThread::currentThread(), qApp->thread());
                               received = answer;
                           });
    EXPECT_FALSE(received) << "the answer comes later";
    QElapsedTimer waited;
    waited.start();
    while (!received && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return received;
}

TEST(PamAuthentication, AsksThePasswordAndAnswersOnTheMainThreadInTheLanguageAsked)
{
    auto& authentication = platform::defaultImplementation<platform::LocalAuthentication>();
    ASSERT_TRUE(authentication.available());
    const auto context = authentication.makeContext();
    context->textLanguage = platform::TextLanguage::French;
    std::optional<QString> error;
    EXPECT_FALSE(context->canEvaluatePolicy(1, error));
    EXPECT_EQ(error, QStringLiteral("Méthode d'authentification non prise en charge."));
    error.reset();
    if (!context->canEvaluatePolicy(platform::kPolicyDeviceOwnerAuthentication, error))
        GTEST_SKIP() << "PAM cannot be used here: " << error.value_or(QString()).toStdString();

    answerDialogWith(std::nullopt);
    const auto cancelled = evaluate(*context);
    ASSERT_TRUE(cancelled);
    EXPECT_FALSE(cancelled->success);
    EXPECT_EQ(cancelled->error, QStringLiteral("Annulé par l'utilisateur."));

    answerDialogWith(QStringLiteral("not the password of this account"));
    const auto refused = evaluate(*context);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->success);
    EXPECT_EQ(refused->error, QStringLiteral("Échec de l'authentification"));

    context->textLanguage = platform::TextLanguage::English;
    answerDialogWith(std::nullopt);
    EXPECT_EQ(evaluate(*context).value_or(platform::AuthenticationAnswer{}).error, QStringLiteral("Canceled by user."));
}

} // namespace
