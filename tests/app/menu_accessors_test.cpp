/*
 * Tests on Window1's per-item accessors. Each accessor must find the bar item of its own name at
 * any depth and search again on every call. Accessors for specific kinds must throw
 * IllegalCastError when the item's role gives it another kind, and every accessor must throw
 * NilObjectError once the window no longer holds the bar. Further tests check that
 * SetEnglishMenuTexts changes exactly the texts in kEnglish, and that Event_Opening hides the
 * masked-apps item and checks only FilterAllApps.
 */
#include "app/menu_items.h"
#include "app/moxel.h"
#include "menu_test_support.h"
#include "platform/core/errors.h"
#include "support/doubles.h"
#include "support/preferences_sandbox.h"
#include "support/qt_print.h"

#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A name paired with a pointer to the accessor member that should return the item of that name.
struct Accessor {
    const char* name;
    QAction* (Window1::*get)();
};

// In the order the window declares them.
const Accessor kAccessors[] = {
    {"HelpMenu", &Window1::HelpMenu},
    {"WindowMenu", &Window1::WindowMenu},
    {"FiltersMenu", &Window1::FiltersMenu},
    {"CategorySubItem", &Window1::CategorySubItem},
    {"CategoryMisc", &Window1::CategoryMisc},
    {"CategoryNews", &Window1::CategoryNews},
    {"CategoryEducation", &Window1::CategoryEducation},
    {"CategoryDev", &Window1::CategoryDev},
    {"CategoryBusiness", &Window1::CategoryBusiness},
    {"CategoryUtilities", &Window1::CategoryUtilities},
    {"CategorySocialNetwork", &Window1::CategorySocialNetwork},
    {"CategoryCreativity", &Window1::CategoryCreativity},
    {"CategoryProductivity", &Window1::CategoryProductivity},
    {"CategoryGame", &Window1::CategoryGame},
    {"UntitledSeparator", &Window1::UntitledSeparator},
    {"mnuFilterMaskedApps", &Window1::mnuFilterMaskedApps},
    {"FilterRecentsApps", &Window1::FilterRecentsApps},
    {"FilterPopularApps", &Window1::FilterPopularApps},
    {"FilterOthers", &Window1::FilterOthers},
    {"FilterMASApps", &Window1::FilterMASApps},
    {"FilterSysAppleApps", &Window1::FilterSysAppleApps},
    {"FilterAllApps", &Window1::FilterAllApps},
    {"EditMenu", &Window1::EditMenu},
    {"EditSelectAll", &Window1::EditSelectAll},
    {"EditSeparator2", &Window1::EditSeparator2},
    {"EditClear", &Window1::EditClear},
    {"EditPaste", &Window1::EditPaste},
    {"EditCopy", &Window1::EditCopy},
    {"EditCut", &Window1::EditCut},
    {"EditSeparator1", &Window1::EditSeparator1},
    {"EditUndo", &Window1::EditUndo},
    {"FileMenu", &Window1::FileMenu},
    {"FileQuit", &Window1::FileQuit},
    {"UntitledSeparator1", &Window1::UntitledSeparator1},
    {"mnuCheckUpdate", &Window1::mnuCheckUpdate},
    {"UntitledSeparator2", &Window1::UntitledSeparator2},
    {"mnuReglages", &Window1::mnuReglages},
    {"UntitledSeparator0", &Window1::UntitledSeparator0},
    {"mnuAbout", &Window1::mnuAbout},
};

TEST(MenuAccessors, EachFindsTheItemOfItsOwnNameAtAnyDepth)
{
    WindowWithMenuBar fixture;
    for (const Accessor& accessor : kAccessors) {
        // ->* binds the member pointer to the window; the parentheses are needed because a call
        // binds tighter than ->*.
        QAction* item = (fixture.window.get()->*accessor.get)();
        // ASSERT ends the test at the first null, so objectName() is never read through a null
        // pointer.
        ASSERT_NE(item, nullptr) << accessor.name;
        EXPECT_EQ(item->objectName(), QString::fromLatin1(accessor.name));
    }
}

TEST(MenuAccessors, LookTheItemUpAgainAtEveryCall)
{
    WindowWithMenuBar fixture;
    Window1& window = *fixture.window;
    // The old item is renamed and a new one named CategoryDev is added to the categories submenu.
    // If the accessor kept the pointer from its first call, it would still return the old item.
    QAction* old = window.CategoryDev();
    QMenu* categories = window.CategorySubItem()->menu<QMenu*>();
    old->setObjectName(QStringLiteral("retired"));
    // Parented to the submenu, so the new action is deleted along with the bar.
    auto* replacement = new QAction(categories);
    replacement->setObjectName(QStringLiteral("CategoryDev"));
    categories->addAction(replacement);
    EXPECT_EQ(window.CategoryDev(), replacement);
}

// A role that changes an item's kind away from what its accessor accepts; label becomes the test
// instance's name.
struct KindMismatch {
    const char* label;
    const char* name;
    QAction* (Window1::*get)();
    QAction::MenuRole wrongRole;
};

// Makes gtest print the label rather than the struct's raw bytes in failure messages.
void PrintTo(const KindMismatch& mismatch, std::ostream* out)
{
    *out << mismatch.label;
}

class MenuAccessorKinds : public testing::TestWithParam<KindMismatch> {};

TEST_P(MenuAccessorKinds, AnItemOfAnotherKindRaisesTheIllegalCastError)
{
    WindowWithMenuBar fixture;
    Window1& window = *fixture.window;
    // The role is changed through FindMenuItem rather than through the accessor under test, which
    // would throw only on the next call.
    FindMenuItem(fixture.bar, QString::fromLatin1(GetParam().name))->setMenuRole(GetParam().wrongRole);
    EXPECT_THROW((window.*GetParam().get)(), IllegalCastError);
}

// The name generator uses each label as the test suffix, so labels have to be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuAccessorKinds,
    testing::Values(
        KindMismatch{"QuitItemMadePlain", "FileQuit", &Window1::FileQuit, QAction::NoRole},
        KindMismatch{"QuitItemMadeApplicationMenu", "FileQuit", &Window1::FileQuit, QAction::AboutRole},
        KindMismatch{"AboutMadePlain", "mnuAbout", &Window1::mnuAbout, QAction::NoRole},
        KindMismatch{"SettingsMadeQuit", "mnuReglages", &Window1::mnuReglages, QAction::QuitRole},
        KindMismatch{"UpdateCheckMadePlain", "mnuCheckUpdate", &Window1::mnuCheckUpdate, QAction::NoRole},
        KindMismatch{"SeparatorMadePlain", "UntitledSeparator0", &Window1::UntitledSeparator0, QAction::NoRole}),
    [](const testing::TestParamInfo<KindMismatch>& info) { return std::string(info.param.label); });

// Plain accessors do not check the kind: with QuitRole or AboutRole set, they still return the
// item.
TEST(MenuAccessors, APlainAccessorAcceptsAnyKind)
{
    WindowWithMenuBar fixture;
    fixture.window->FilterAllApps()->setMenuRole(QAction::QuitRole);
    EXPECT_NO_THROW(fixture.window->FilterAllApps());
    fixture.window->EditCopy()->setMenuRole(QAction::AboutRole);
    EXPECT_NO_THROW(fixture.window->EditCopy());
}

TEST(MenuAccessors, AWindowWithoutAMenuBarRaisesTheNilObjectError)
{
    // Building the second window moves the one shared bar to it, so HeldBy(first) is null and both
    // accessor kinds throw on the first window.
    WindowWithMenuBar first;
    WindowWithMenuBar second; // the one bar moved to the newer window
    EXPECT_EQ(MainMenu::HeldBy(first.window.get()), nullptr);
    EXPECT_THROW(first.window->FilterAllApps(), NilObjectError);
    EXPECT_THROW(first.window->FileQuit(), NilObjectError);
    EXPECT_NO_THROW(second.window->FilterAllApps());
}

// The texts the opening gives when the interface is English.
const QHash<QString, QString> kEnglish = {
    {"FilterAllApps", "All Applications"},
    {"FilterSysAppleApps", "Apple System Applications"},
    {"FilterMASApps", "Mac App Store Applications"},
    {"FilterOthers", "Third-party Applications"},
    {"FilterPopularApps", "Most Used Applications"},
    {"FilterRecentsApps", "Recent Applications"},
    {"mnuFilterMaskedApps", "Hidden Applications"},
    {"CategorySubItem", "By Categories..."},
    {"CategoryGame", "Entertainment and games"},
    {"CategoryProductivity", "Productivity"},
    {"CategoryCreativity", "Creativity"},
    {"CategorySocialNetwork", "Social media"},
    {"CategoryUtilities", "Utilities"},
    {"CategoryBusiness", "Business and finance"},
    {"CategoryDev", "Development"},
    {"CategoryEducation", "Education"},
    {"CategoryNews", "News and reading"},
    {"CategoryMisc", "Others"},
    {"mnuAbout", "About Moxel"},
    {"mnuReglages", "Settings"},
    {"mnuCheckUpdate", "Check for Updates..."},
    {"FiltersMenu", "View"},
    {"HelpMenu", "Help"},
};

// Maps each item's objectName to its text across the whole tree; separators map to an empty text.
// Names are unique in the bar, so no entry overwrites another.
QHash<QString, QString> TextsOf(const MainMenu* bar)
{
    QHash<QString, QString> texts;
    for (const MenuNode& node : MenuTree(bar->actions()))
        texts.insert(node.item->objectName(), node.item->text());
    return texts;
}

class EnglishMenuTexts : public testing::Test {
protected:
    // App() is shared by every test, so the language flag is set back to French even when a test
    // fails.
    void TearDown() override { App().LangFR = true; }
};

// One case of the English texts: whether the menu system has an application menu, and the texts
// then expected for FileMenu and FileQuit.
struct FileMenuTexts {
    const char* sentence;
    bool applicationMenu;
    const char* fileMenu;
    const char* quit;
};

// CTest names each row after its sentence.
void PrintTo(const FileMenuTexts& row, std::ostream* out)
{
    *out << row.sentence;
}

// Deriving from EnglishMenuTexts gives every parameter row the TearDown that restores LangFR.
class EnglishTextsOfTheBar : public EnglishMenuTexts, public testing::WithParamInterface<FileMenuTexts> {};

TEST_P(EnglishTextsOfTheBar, changeTheListedTextsAndNoOther)
{
    const FileMenuTexts& row = GetParam();
    WindowWithFreshMenuBar fresh(row.applicationMenu);
    WindowWithMenuBar& fixture = fresh.fixture;
    // The French texts are taken before switching, so every name missing from kEnglish is expected
    // to keep its French text.
    const QHash<QString, QString> french = TextsOf(fixture.bar);
    App().LangFR = false;
    fixture.window->SetEnglishMenuTexts();
    const QHash<QString, QString> now = TextsOf(fixture.bar);
    QHash<QString, QString> expected = kEnglish;
    expected.insert("FileMenu", QString::fromUtf8(row.fileMenu));
    expected.insert("FileQuit", QString::fromUtf8(row.quit));
    // The bar has 39 rows; a smaller count would mean two items share a name and one hash entry
    // hid the other.
    ASSERT_EQ(now.size(), 39);
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        EXPECT_EQ(it.value(), expected.value(it.key(), french.value(it.key()))) << qPrintable(it.key());
    EXPECT_EQ(now.value("EditMenu"), QStringLiteral("&Édition"));
    // Besides the item's text, the submenu it opens must carry the same English title.
    EXPECT_EQ(fixture.window->FiltersMenu()->menu<QMenu*>()->title(), QStringLiteral("View"))
        << "a menu's title follows its item";
}

// With no application menu, the visible File menu and its Quit item get "&File" and "&Quit"; with
// one, both keep their French texts.
INSTANTIATE_TEST_SUITE_P(
    MenuSystems, EnglishTextsOfTheBar,
    testing::Values(FileMenuTexts{"the File menu that shows without an application menu speaks English", false,
                                  "&File", "&Quit"},
                    FileMenuTexts{"the system's application menu keeps the hidden File menu and quit item as built",
                                  true, "&Fichier", "&Quitter"}));

TEST_F(EnglishMenuTexts, AFrenchInterfaceChangesNothing)
{
    WindowWithMenuBar fixture;
    const QHash<QString, QString> french = TextsOf(fixture.bar);
    App().LangFR = true;
    // With LangFR true, SetEnglishMenuTexts must leave every text exactly as built.
    fixture.window->SetEnglishMenuTexts();
    EXPECT_EQ(TextsOf(fixture.bar), french);
}

TEST(MenuAccessors, TheOpeningHidesTheHiddenViewAndChecksOnlyAllApplications)
{
    QTemporaryDir emptyTree;
    // The opening runs with MOXEL_SYSTEM_ROOT set to an empty temporary folder, with sandboxed
    // preferences and with the log captured; the variable is cleared right after the opening.
    qputenv("MOXEL_SYSTEM_ROOT", emptyTree.path().toLocal8Bit());
    PreferencesSandbox preferences;
    LogCapture log;
    WindowWithMenuBar fixture;
    Window1& window = *fixture.window;
    // The bar's definition shows the masked-apps item, so the hidden state checked later can only
    // come from Event_Opening.
    ASSERT_TRUE(window.mnuFilterMaskedApps()->isVisible()) << "the bar's definition shows it";
    window.Event_Opening();
    qunsetenv("MOXEL_SYSTEM_ROOT");

    EXPECT_FALSE(window.mnuFilterMaskedApps()->isVisible());
    QStringList checked;
    for (const MenuNode& node : MenuTree(fixture.bar->actions()))
        if (node.item->isChecked())
            checked.append(node.item->objectName());
    // Exactly one item in the whole tree is checked after the opening.
    EXPECT_EQ(checked, QStringList{"FilterAllApps"});
    // Every item whose check mark the View handlers move can show one.
    for (const char* name : {"FilterSysAppleApps", "FilterMASApps", "FilterOthers", "FilterPopularApps",
                             "FilterRecentsApps", "mnuFilterMaskedApps", "CategorySubItem", "CategoryGame",
                             "CategoryMisc", "CategoryNews"})
        EXPECT_TRUE(FindMenuItem(fixture.bar, name)->isCheckable()) << name;
}

} // namespace
