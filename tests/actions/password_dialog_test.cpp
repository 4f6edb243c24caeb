/*
 * Cancels the system's PAM password dialog, raised by the hidden-view menu action with protection
 * on, once for each interface language. A single-shot timer retries until a modal QDialog is up.
 * It then records whether every label is shown whole and the Cancel caption, and rejects the
 * dialog. The test spins the event loop until the fake dialogs catch the failure box, whose text
 * must be in the row's language.
 */
#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/authentication/local_authentication.h"
#include "support/doubles.h"
#include "support/labels_shown_whole.h"
#include "support/preferences_sandbox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// One parameter row: a sentence naming it, the locale given at start-up, and the Cancel caption
// and failure text expected in that locale.
struct Language {
    const char* sentence;
    const char* appleLocale;
    const char* cancelCaption;
    const char* failureBox;
};

// CTest names each row after its sentence.
void PrintTo(const Language& row, std::ostream* out)
{
    *out << row.sentence;
}

// The hidden view behind the system's own password dialog (PAM), which the
// user cancels, after a start-up that read the system locale.
class PasswordDialog : public testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        // The locale is read before the window is built, so the window's texts follow it.
        StartUpWithLocale(GetParam().appleLocale);
        window = Window1::Shared();
        App().Window1 = window;
    }
    void TearDown() override
    {
        delete window;
        // Restores Qt's English and then the French flag the other tests expect.
        StartUpWithLocale("en_US");
        App().LangFR = true;
    }

    PreferencesSandbox preferences;
    FakeDialogs dialogs;
    LogCapture log;
    Window1* window = nullptr;
};

TEST_P(PasswordDialog, speaksTheInterfacesLanguageWholeAndReportsTheCancelInIt)
{
    std::optional<QString> refusal;
    // Skipped rather than failed where device-owner authentication cannot be evaluated, reporting
    // the reason given.
    if (!platform::use<platform::LocalAuthentication>().makeContext()->canEvaluatePolicy(
            platform::kPolicyDeviceOwnerAuthentication, refusal))
        GTEST_SKIP() << "PAM cannot be used here: " << refusal.value_or(QString()).toStdString();

    bool shown = false;
    QStringList cutShort;
    QString cancelCaption;
    // A std::function so the timer's lambda can call it again every 20 ms until a QDialog is the
    // active modal widget.
    std::function<void()> cancelOnceShown = [&] {
        QTimer::singleShot(20, qApp, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return cancelOnceShown();
            shown = true;
            cutShort = LabelsNotShownWhole(*dialog);
            cancelCaption = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
            dialog->reject();
        });
    };
    cancelOnceShown();
    // Protection on, so the action must ask for the password first.
    window->mNSSwitch2State = true;
    window->_mnuFilterMaskedApps_Action();
    QElapsedTimer waited;
    waited.start();
    // Waits at most 20 seconds, in 50 ms slices of event processing, and stops as soon as the
    // failure box is recorded.
    while (dialogs.boxes.isEmpty() && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    EXPECT_TRUE(shown);
    // An empty list means every label of the dialog fit whole.
    EXPECT_EQ(cutShort, QStringList());
    EXPECT_EQ(cancelCaption, QString::fromUtf8(GetParam().cancelCaption));
    EXPECT_EQ(dialogs.boxes, QStringList{QString::fromUtf8(GetParam().failureBox)});
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PasswordDialog,
    testing::Values(Language{"on a French system", "fr_FR", "Annuler",
                             "Authentification échouée : Annulé par l'utilisateur."},
                    Language{"on an English system", "en_GB", "Cancel", "Authentication failed: Canceled by user."}));

} // namespace
