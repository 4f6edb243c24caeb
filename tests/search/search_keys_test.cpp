/*
 * Checks what each key does in the search field: Escape steps back one level at a time, Return and
 * keypad Enter either focus or launch a match, and the arrows, Home and End either move the caret
 * or are taken by the launcher. KeysTest focuses the field after the shared set-up and makes real
 * bundles under a temporary folder. press() reports whether the launcher's handler consumed a key,
 * and each test reads the paths the launcher opened from the FakeWorkspace member.
 */
#include "search/search_fixture.h"

namespace {

class KeysTest : public SearchWindowTest {
protected:
    void SetUp() override
    {
        // Runs first because focusField needs the window that the shared set-up creates.
        SearchWindowTest::SetUp();
        focusField();
    }

    // Five applications whose bundles exist, all found by "app".
    void addFiveBundles()
    {
        // bundles keeps each chemin in order, so bundles[i] belongs to "App i+1"; for example "app
        // 3" finds only App 3, whose path is bundles[2].
        for (int i = 1; i <= 5; ++i) {
            const SampleBundle bundle(bundleFolder.path(), QStringLiteral("App %1").arg(i));
            // The SampleBundle object ends with each turn, but its files stay on disk until
            // bundleFolder goes.
            bundles.push_back(addApp(QStringLiteral("App %1").arg(i), 3, bundle.path)->chemin);
        }
    }

    QTemporaryDir bundleFolder;
    QStringList bundles;
    FakeWorkspace workspace;
};

TEST_F(KeysTest, EscapeStepsBackFromTheFocusToTheSearchToTheLauncher)
{
    addFiveBundles();
    type(QStringLiteral("app"));
    ASSERT_TRUE(press(Qt::Key_Return)); // focus on the first match
    ASSERT_TRUE(TestAccess::mFocusActif(*window));

    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), -1);
    EXPECT_TRUE(TestAccess::mModeRecherche(*window));
    EXPECT_EQ(field()->text(), QStringLiteral("app"));

    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(TestAccess::mTextRecherche(*window).isEmpty());
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_FALSE(window->mFermetureEnCours);

    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_TRUE(window->mFermetureEnCours);
    EXPECT_TRUE(workspace.opened.isEmpty());
}

// Blank text is no search, so the first Escape closes at once, even with keep-open on.
TEST_F(KeysTest, EscapeOnABlankFieldQuitsEvenWhenKeptOpen)
{
    window->mNSSwitch1State = true;
    type(QStringLiteral("  "));
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_TRUE(window->mFermetureEnCours);
}

// Focus is forced off to show that Return launches a lone match whether it holds the focus or not.
TEST_F(KeysTest, ReturnOnASingleMatchLaunchesItEmptiesTheFieldAndQuits)
{
    addFiveBundles();
    type(QStringLiteral("app 3"));
    TestAccess::mFocusActif(*window) = false; // launched focused or not
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(workspace.opened, QStringList{bundles[2]});
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_TRUE(window->mFermetureEnCours);
}

TEST_F(KeysTest, KeypadEnterLaunchesLikeReturnAndKeepOpenKeepsTheLauncher)
{
    addFiveBundles();
    window->mNSSwitch1State = true;
    type(QStringLiteral("app 5"));
    EXPECT_TRUE(press(Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(workspace.opened, QStringList{bundles[4]});
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_FALSE(TestAccess::mModeRecherche(*window));
    EXPECT_FALSE(window->mFermetureEnCours);
}

TEST_F(KeysTest, ReturnOnSeveralMatchesFocusesTheFirstThenLaunchesIt)
{
    addFiveBundles();
    type(QStringLiteral("app"));
    ASSERT_EQ(TestAccess::apps(*window).size(), 5u);
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), 0);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(workspace.opened, QStringList{bundles[0]});
    EXPECT_TRUE(window->mFermetureEnCours);
}

// The 35 items fill page 0, so Last sits alone on page 1. Only Last has a real bundle, and the
// first Return only focuses it.
TEST_F(KeysTest, ReturnOnAPageOfOneItemFocusesItBeforeLaunchingIt)
{
    // 36 applications: the second page holds the last one alone. Outside a
    // search a lone item is no single match: the first Return only focuses.
    for (int i = 0; i < 35; ++i)
        addApp(QStringLiteral("Item %1").arg(i));
    const SampleBundle last(bundleFolder.path(), QStringLiteral("Last"));
    addApp(QStringLiteral("Last"), 3, last.path);
    window->CalculerDimensionsCanvas();
    window->DernierePage();
    ASSERT_EQ(TestAccess::apps(*window).size(), 1u);

    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), 0);
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_FALSE(window->mFermetureEnCours);

    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_EQ(workspace.opened, QStringList{last.path});
    EXPECT_TRUE(window->mFermetureEnCours);
}

// App 2's bundle is removed after the search. Return is still consumed but opens nothing, and the
// field text and the focus stay as they were.
TEST_F(KeysTest, ReturnOnARemovedBundleChangesNothing)
{
    addFiveBundles();
    type(QStringLiteral("app 2"));
    ASSERT_TRUE(QDir(bundles[1]).removeRecursively());
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_EQ(field()->text(), QStringLiteral("app 2"));
    EXPECT_TRUE(TestAccess::mFocusActif(*window));
    EXPECT_EQ(TestAccess::mIndexFocus(*window), 0);
    EXPECT_FALSE(window->mFermetureEnCours);
}

TEST_F(KeysTest, ReturnWithNothingShownIsConsumedAndDoesNothing)
{
    type(QStringLiteral("zzz"));
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_FALSE(TestAccess::mFocusActif(*window));
    EXPECT_FALSE(window->mFermetureEnCours);
    EXPECT_EQ(field()->text(), QStringLiteral("zzz"));
}

// Keys the launcher does not consume fall to the field. From the caret at 3 after "app", Left
// gives 2, Home 0, Right 1 and End 3, while Up and Down leave it. Nothing may be logged.
TEST_F(KeysTest, DuringASearchWithoutFocusThePageKeysGoToTheField)
{
    addFiveBundles();
    type(QStringLiteral("app"));
    ASSERT_FALSE(TestAccess::mFocusActif(*window));
    LogCapture log;
    const struct {
        const char* key;
        int qtKey;
        int caret;
    } rows[] = {
        {"Left moves the caret back", Qt::Key_Left, 2},
        {"Home goes to the start", Qt::Key_Home, 0},
        {"Right moves the caret on", Qt::Key_Right, 1},
        {"End goes to the end", Qt::Key_End, 3},
        {"Up is not taken", Qt::Key_Up, 3},
        {"Down is not taken", Qt::Key_Down, 3},
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(press(row.qtKey)) << row.key;
        EXPECT_EQ(field()->cursorPosition(), row.caret) << row.key;
        EXPECT_FALSE(TestAccess::mFocusActif(*window)) << row.key;
        EXPECT_TRUE(TestAccess::mModeRecherche(*window)) << row.key;
    }
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
}

// Home and End move the caret while the focused match stays at index 0.
TEST_F(KeysTest, HomeAndEndGoToTheFieldDuringASearchEvenWithTheFocusOn)
{
    addFiveBundles();
    type(QStringLiteral("app"));
    press(Qt::Key_Return);
    ASSERT_TRUE(TestAccess::mFocusActif(*window));
    EXPECT_FALSE(press(Qt::Key_Home));
    EXPECT_EQ(field()->cursorPosition(), 0);
    EXPECT_FALSE(press(Qt::Key_End));
    EXPECT_EQ(field()->cursorPosition(), 3);
    EXPECT_EQ(TestAccess::mIndexFocus(*window), 0);
}

// In direct calls, a letter, a tab, empty text and the escape character followed by "x" are all
// left to the field. Return with Shift and Control held still launches App 4.
TEST_F(KeysTest, OtherKeysAreTypedAndModifiersAreNotLookedAt)
{
    addFiveBundles();
    EXPECT_FALSE(window->TextField1_KeyDown(QStringLiteral("a")));
    EXPECT_FALSE(window->TextField1_KeyDown(QStringLiteral("\t")));
    EXPECT_FALSE(window->TextField1_KeyDown(QString()));
    EXPECT_FALSE(window->TextField1_KeyDown(QString(QChar(27)) + QLatin1Char('x')));
    type(QStringLiteral("App 4"));
    EXPECT_EQ(field()->text(), QStringLiteral("App 4"));
    EXPECT_TRUE(press(Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier));
    EXPECT_EQ(workspace.opened, QStringList{bundles[3]});
}

// A failing workspace is logged under the handler's name with its message. The key is still
// consumed and the launcher closes.
TEST_F(KeysTest, AnErrorIsLoggedAndClosesTheLauncher)
{
    addFiveBundles();
    type(QStringLiteral("app 1"));
    workspace.failWith = QStringLiteral("no launcher");
    LogCapture log;
    EXPECT_TRUE(press(Qt::Key_Return));
    EXPECT_TRUE(log.contains(QStringLiteral("Erreur dans TextField1.KeyDown: no launcher")));
    EXPECT_TRUE(window->mFermetureEnCours);
}

} // namespace
