#include "app/moxel.h"
#include "launcher/window1.h"
#include "platform/desktop/single_instance.h"
#include "support/doubles.h"

#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using platform::ActivationTokens;
using Claim = platform::SingleInstance::Claim;

// The session's copy as the test decides, recording what start-up asks.
class FakeSingleInstance : public platform::SingleInstance {
public:
    explicit FakeSingleInstance(Claim answer) : answer_(answer), scope_(*this) {}
    Claim claim(const QString& identifier, std::function<bool(const ActivationTokens&)> forward) override
    {
        identifiers.append(identifier);
        comeForward = std::move(forward);
        return answer_;
    }
    void bringForward(QWidget& window, const ActivationTokens& tokens) override
    {
        windows.append(&window);
        given.append(tokens);
    }

    QStringList identifiers;
    std::function<bool(const ActivationTokens&)> comeForward;
    QList<QWidget*> windows;
    QList<ActivationTokens> given;

private:
    Claim answer_;
    platform::ScopedService<platform::SingleInstance> scope_;
};

// Every file under the test's home folder, with its size and time.
QStringList filesUnderHome()
{
    QStringList files;
    QDirIterator it(QDir::homePath(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.append(info.filePath() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ')
                     + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    files.sort();
    return files;
}

TEST(RunningCopy, ASecondStartEndsAtOnceWithoutOpeningTheLauncherOrReadingAnything)
{
    ASSERT_EQ(Window1::SharedIfOpen(), nullptr);
    FakeSingleInstance session(Claim::HandedOver);
    FakeCommandRunner commands;
    const QStringList before = filesUnderHome();

    EXPECT_EQ(App().Run(), 0);
    EXPECT_EQ(session.identifiers, QStringList{QStringLiteral("fr.moxel.launcher")});
    EXPECT_EQ(Window1::SharedIfOpen(), nullptr) << "no launcher window was made";
    EXPECT_TRUE(commands.calls.isEmpty()) << "not even the locale was read";
    EXPECT_EQ(filesUnderHome(), before);
}

TEST(RunningCopy, TheRunningLauncherComesForwardAtEachLaterStart)
{
    FakeSingleInstance session(Claim::Running);
    QPointer<Window1> launcher;
    QTimer::singleShot(100, [&] {
        launcher = Window1::SharedIfOpen();
        ASSERT_TRUE(session.comeForward);
        EXPECT_TRUE(session.comeForward({QStringLiteral("token-1"), QStringLiteral("id-1")}));
        EXPECT_TRUE(session.comeForward({}));
        launcher->close();
    });
    EXPECT_EQ(App().Run(), 0);
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(session.windows, (QList<QWidget*>{launcher.data(), launcher.data()}));
    ASSERT_EQ(session.given.size(), 2);
    EXPECT_EQ(session.given[0].activationToken, QStringLiteral("token-1"));
    EXPECT_EQ(session.given[0].startupId, QStringLiteral("id-1"));
    delete launcher.data();
}

TEST(RunningCopy, ADialogWaitingForTheUserComesForwardInsteadOfTheLauncher)
{
    FakeSingleInstance session(Claim::Running);
    Window1* launcher = Window1::Shared();
    {
        QDialog dialog(launcher);
        dialog.setModal(true);
        dialog.show();
        EXPECT_TRUE(App().ComeForward({}));
        EXPECT_EQ(session.windows, QList<QWidget*>{&dialog});
    }
    EXPECT_TRUE(App().ComeForward({}));
    ASSERT_EQ(session.windows.size(), 2);
    EXPECT_EQ(session.windows[1], launcher) << "once the dialog has gone";
    launcher->close();
    delete launcher;
}

// The launcher quits after a launch: a start then must open its own.
TEST(RunningCopy, ALauncherThatIsClosingOrHasClosedDoesNotTakeTheStartsPlace)
{
    FakeSingleInstance session(Claim::Running);
    Window1* launcher = Window1::Shared();
    launcher->mFermetureEnCours = true;
    EXPECT_FALSE(App().ComeForward({})) << "closing";
    launcher->mFermetureEnCours = false;
    launcher->close();
    delete launcher;
    EXPECT_FALSE(App().ComeForward({})) << "closed";
    EXPECT_TRUE(session.windows.isEmpty());
}

} // namespace
