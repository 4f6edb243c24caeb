/*
 * Shared fixture for the settings window tests. SetUp points the system root at a temporary
 * folder, selects French and a known default colour, and installs a shown 1440 × 900 launcher as
 * the shared Window1 with fixed settings and 60 apps. A fake local authentication object is
 * exposed through public fields that each test sets before it opens a window. Helpers open the
 * shared settings window, pick popup rows by text, click controls, reach the colour panel and
 * flush deferred deletions. TearDown closes the panel and deletes any settings window still open
 * before it deletes the launcher.
 */
#pragma once

#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/authentication/local_authentication.h"
#include "platform/desktop/colour_panel.h"
#include "settings/window2.h"
#include "support/doubles.h"
#include "support/preferences_sandbox.h"
#include "widgets/canvas.h"
#include "widgets/switch_control.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// Answers whether local authentication can be asked for.
class FakeAuthAvailability : public platform::LocalAuthentication {
public:
    // scope_ is built from this object. The tests steer the window's authentication checks only
    // through the public fields below.
    FakeAuthAvailability() : scope_(*this) {}
    bool available() override { return isAvailable; }
    // Each context keeps a reference back to its owner, so field changes a test makes after
    // construction still reach contexts made later.
    std::unique_ptr<platform::AuthenticationContext> makeContext() override
    {
        return std::make_unique<Context>(*this);
    }
    bool isAvailable = true;
    bool canEvaluate = true;
    // When set, canEvaluatePolicy throws AuthenticationException with this text instead of
    // answering.
    std::optional<QString> failWith;
    // Records the policy passed to the last canEvaluatePolicy call.
    int askedPolicy = 0;
    // Counts evaluatePolicy calls; zero means no authentication prompt was started.
    int evaluations = 0;

private:
    class Context : public platform::AuthenticationContext {
    public:
        explicit Context(FakeAuthAvailability& owner) : owner_(owner) {}
        bool canEvaluatePolicy(int policy, std::optional<QString>&) override
        {
            owner_.askedPolicy = policy;
            // A set failure takes precedence: the exception is thrown before canEvaluate is read.
            if (owner_.failWith)
                throw platform::AuthenticationException(*owner_.failWith);
            return owner_.canEvaluate;
        }
        // Only counts the call; the answer callback is never invoked, so no answer ever arrives.
        void evaluatePolicy(int, const QString&, std::function<void(const platform::AuthenticationAnswer&)>) override
        {
            ++owner_.evaluations;
        }

    private:
        FakeAuthAvailability& owner_;
    };
    platform::ScopedService<platform::LocalAuthentication> scope_;
};

// The shared launcher window on a 1440 × 900 canvas with an empty view, its
// settings mirror as given, preferences in a folder of the test's own; the
// settings window is opened by the test through the real accessor.
class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("MOXEL_SYSTEM_ROOT", systemRoot.path().toLocal8Bit());
        Moxel::CouleurDefaut = Color::rgb(75, 175, 247);
        App().LangFR = true;
        launcher = new Window1();
        // Installing the shared instance directly means code that reaches the shared launcher
        // finds this test's window.
        Window1::sharedInstance_ = launcher;
        launcher->show();
        launcher->resize(1440, 900);
        launcher->Canvas1()->setGeometry(0, 0, 1440, 900);
        launcher->tailleIconePoints = 95;
        launcher->espacementPoints = 57;
        // In field order: 6 rows, 8 columns, title size 16, colour (10, 20, 30), alpha 120, both
        // switch states off, and a popular-apps period of 90. Several tests expect exactly these
        // values.
        setLauncher({6, 8, 16, Color::rgb(10, 20, 30), 120, false, false, 90});
        // 60 apps fill more than one page at 5 × 7 = 35 cells, which gives two pages.
        for (int i = 0; i < 60; ++i) {
            auto app = std::make_shared<AppInfo>();
            app->nom = QStringLiteral("App %1").arg(i);
            app->chemin = QStringLiteral("/Applications/App %1.app").arg(i);
            launcher->toutesLesApps.push_back(app);
        }
    }

    void TearDown() override
    {
        platform::use<platform::ColourPanel>().close();
        delete Window2::SharedIfOpen();
        launcher->hide();
        delete launcher;
        App().LangFR = true;
        qunsetenv("MOXEL_SYSTEM_ROOT");
    }

    void setLauncher(const ReglagesLanceur& r) { r.AppliquerA(*launcher); }
    ReglagesLanceur launcherSettings() const { return ReglagesLanceur::Du(*launcher); }

    // Opens the shared window, or returns it if it is already open, and dereferences the result
    // without a null check.
    Window2& open() { return *Window2::Shared(); }

    // A user's choice of a popup row, by its text.
    static void choose(QComboBox* popup, const QString& text) { popup->setCurrentIndex(popup->findText(text)); }
    static void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }
    static QColorDialog* panel() { return platform::use<platform::ColourPanel>().dialog(); }

    // The window is closed and gone once pending deletions have run.
    static bool settingsWindowGone()
    {
        // Runs pending DeferredDelete events at once, so a window closed with deleteLater is
        // destroyed before SharedIfOpen is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Window2::SharedIfOpen() == nullptr;
    }

    QTemporaryDir systemRoot;
    PreferencesSandbox preferences;
    LogCapture log;
    FakeDialogs dialogs;
    FakeAuthAvailability authentication;
    // Created in SetUp and deleted in TearDown after any settings window has been deleted.
    Window1* launcher = nullptr;
};
