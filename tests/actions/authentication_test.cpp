#include "actions/action_doubles.h"
#include "app/moxel.h"
#include "launcher/window1.h"
#include "settings/window2.h"
#include "support/doubles.h"
#include "support/preferences_sandbox.h"
#include "widgets/switch_control.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Authentication : public testing::Test {
protected:
    void SetUp() override
    {
        window = Window1::Shared();
        App().Window1 = window;
        App().LangFR = true;
        ASSERT_TRUE(QDir().mkpath(bundle));
        window->appsMasquees = {bundle};
    }
    void TearDown() override
    {
        closeSettings();
        delete window;
        App().LangFR = true;
    }

    static void closeSettings()
    {
        if (Window2* settings = Window2::SharedIfOpen())
            settings->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The user flips the protection switch to `on`.
    void flip(bool on)
    {
        SwitchControl* protection = Window2::Shared()->NSSwitch2();
        protection->setValue(on);
        Window2::Shared()->NSSwitch2_Action();
    }

    PreferencesSandbox preferences;
    FakeAuthentication authentication;
    FakeDialogs dialogs;
    LogCapture log;
    QTemporaryDir folder;
    QString bundle = folder.path() + QStringLiteral("/Secret.app");
    Window1* window = nullptr;
};

TEST_F(Authentication, TheHiddenViewOpensOnlyAfterASuccessfulAnswer)
{
    window->mNSSwitch2State = true;
    window->_mnuFilterMaskedApps_Action();
    EXPECT_TRUE(window->toutesLesApps.empty()) << "nothing is shown before the answer";
    EXPECT_EQ(authentication.policies, (QList<int>{2, 2}));
    EXPECT_EQ(authentication.reason, QStringLiteral("Authentifiez-vous pour accéder aux applications masquées dans Moxel."));
    EXPECT_EQ(authentication.fallbackTitle, QStringLiteral("Utiliser le mot de passe"));
    EXPECT_EQ(authentication.textLanguage, platform::TextLanguage::French) << "the system's texts follow the interface";

    // The launcher holds no context: the answer still arrives, once.
    auto answered = authentication.pending;
    authentication.answer(true);
    ASSERT_EQ(window->toutesLesApps.size(), 1u);
    EXPECT_EQ(window->toutesLesApps[0]->chemin, bundle);
    answered({false, QStringLiteral("late")});
    EXPECT_TRUE(dialogs.boxes.isEmpty());
}

TEST_F(Authentication, ACancelledHiddenViewKeepsThePreviousViewAndItsMark)
{
    const AppList previous = {std::make_shared<AppInfo>()};
    window->toutesLesApps = previous;
    window->mNSSwitch2State = true;
    window->_mnuFilterMaskedApps_Action();
    authentication.answer(false, QStringLiteral("Canceled by user."));
    EXPECT_EQ(dialogs.boxes, QStringList{QStringLiteral("Authentification échouée : Canceled by user.")});
    EXPECT_EQ(window->toutesLesApps, previous);
    EXPECT_TRUE(window->mnuFilterMaskedApps()->isChecked());

    authentication.pending = nullptr;
    dialogs.boxes.clear();
    window->VerifierAuthentification(QStringLiteral("menu"));
    authentication.answer(false);
    EXPECT_TRUE(dialogs.boxes.isEmpty()) << "a failure without text shows nothing";
}

TEST_F(Authentication, RequestsThatCannotBeMadeCompleteAtOnce)
{
    const struct {
        const char* what;
        bool available;
        bool throwOnMake;
        bool canEvaluate;
        std::optional<QString> refusal;
        QStringList boxes;
    } rows[] = {
        {"no local authentication", false, false, true, std::nullopt,
         {QStringLiteral("L'authentification locale n'est pas disponible sur ce système."),
          QStringLiteral("Authentification échouée : Authentication not available")}},
        {"a failing native call", true, true, true, std::nullopt,
         {QStringLiteral("Authentification échouée : native call failed")}},
        {"a refusal with the system's text", true, false, false, QStringLiteral("No password set."),
         {QStringLiteral("Authentification échouée : No password set.")}},
        {"a refusal without text", true, false, false, std::nullopt, {}},
    };
    for (const auto& row : rows) {
        authentication.isAvailable = row.available;
        authentication.throwOnMake = row.throwOnMake;
        authentication.canEvaluate = row.canEvaluate;
        authentication.refusal = row.refusal;
        dialogs.boxes.clear();
        window->toutesLesApps.clear();
        window->VerifierAuthentification(QStringLiteral("menu"));
        EXPECT_EQ(dialogs.boxes, row.boxes) << row.what;
        EXPECT_FALSE(authentication.pending) << row.what;
        EXPECT_TRUE(window->toutesLesApps.empty()) << row.what;
    }
}

TEST_F(Authentication, TheAnswerFollowsTheLatestPurpose)
{
    window->mNSSwitch2State = true;
    window->VerifierAuthentification(QStringLiteral("MENU"));
    authentication.answer(true);
    EXPECT_EQ(window->toutesLesApps.size(), 1u) << "the purpose ignores case";

    window->toutesLesApps.clear();
    window->VerifierAuthentification(QStringLiteral("menu"));
    auto menuAnswer = std::move(authentication.pending);
    window->currentAuthAction = QStringLiteral("switch");
    menuAnswer({true, std::nullopt});
    EXPECT_TRUE(window->toutesLesApps.empty());
    EXPECT_EQ(dialogs.boxes, QStringList{QStringLiteral("Protection par authentification activée.")});

    dialogs.boxes.clear();
    window->currentAuthAction = QStringLiteral("other");
    window->AuthenticationComplete(false, QStringLiteral("text"));
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    EXPECT_EQ(window->currentAuthAction, QStringLiteral("other"));
}

TEST_F(Authentication, TurningProtectionOnAndAuthenticating)
{
    window->mNSSwitch2State = false;
    flip(true);
    EXPECT_TRUE(window->mNSSwitch2State);
    EXPECT_FALSE(window->mNSSwitch2PreviousState);
    EXPECT_EQ(window->currentAuthAction, QStringLiteral("switch"));
    const QByteArray fileBefore = preferences.read();
    authentication.answer(true);
    EXPECT_EQ(dialogs.boxes, QStringList{QStringLiteral("Protection par authentification activée.")});
    EXPECT_TRUE(Window2::Shared()->NSSwitch2()->value());
    EXPECT_EQ(preferences.read(), fileBefore) << "only OK saves";
}

TEST_F(Authentication, ACancelledFlipSetsTheSwitchBack)
{
    App().LangFR = false;
    window->mNSSwitch2State = true;
    Window2::Shared()->NSSwitch2()->setValue(true);
    flip(false);
    EXPECT_EQ(authentication.textLanguage, platform::TextLanguage::English);
    authentication.answer(false, QStringLiteral("Canceled by user."));
    EXPECT_EQ(dialogs.boxes,
              QStringList{QStringLiteral("Authentication required to disable this option: Canceled by user.")});
    EXPECT_TRUE(window->mNSSwitch2State);
    EXPECT_TRUE(Window2::Shared()->NSSwitch2()->value());
    EXPECT_TRUE(log.contains(QStringLiteral("État du switch restauré à: True")));
}

TEST_F(Authentication, AFailedAnswerAfterTheWindowClosedOpensItAgain)
{
    window->mNSSwitch2State = false;
    flip(true);
    closeSettings();
    ASSERT_EQ(Window2::SharedIfOpen(), nullptr);
    authentication.isAvailable = false;
    authentication.answer(false);
    EXPECT_TRUE(dialogs.boxes.isEmpty());
    ASSERT_NE(Window2::SharedIfOpen(), nullptr);
    EXPECT_FALSE(Window2::SharedIfOpen()->NSSwitch2()->value());
    EXPECT_FALSE(window->mNSSwitch2State);
    EXPECT_TRUE(log.contains(QStringLiteral("État du switch restauré à: False")));

    // No local authentication: both boxes, then the switch goes back.
    dialogs.boxes.clear();
    flip(true);
    EXPECT_EQ(dialogs.boxes,
              (QStringList{QStringLiteral("L'authentification locale n'est pas disponible sur ce système."),
                           QStringLiteral("Authentification requise pour activer cette option : "
                                          "Authentication not available")}));
    EXPECT_FALSE(Window2::Shared()->NSSwitch2()->value());
}

TEST_F(Authentication, RestoringTheSwitchesAsksForNothing)
{
    Window2* settings = Window2::Shared();
    authentication.policies.clear(); // the window's opening asks whether a policy can be evaluated
    settings->mIsRestoringValues = true;
    window->mNSSwitch2PreviousState = true;
    flip(true);
    EXPECT_TRUE(window->mNSSwitch2State);
    EXPECT_TRUE(window->mNSSwitch2PreviousState);
    EXPECT_TRUE(authentication.policies.isEmpty());
    EXPECT_TRUE(window->currentAuthAction.isEmpty());
}

} // namespace
