#include "action_doubles.h"
#include "launcher/launcher_doubles.h"
#include "launcher/window1.h"
#include "support/doubles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AppActions : public testing::Test {
protected:
    AppInfoRef record(const QString& nom, bool onDisk = true)
    {
        auto app = std::make_shared<AppInfo>();
        app->nom = nom;
        app->chemin = folder.filePath(nom + QStringLiteral(".app"));
        if (onDisk)
            QDir().mkpath(app->chemin + QStringLiteral("/Contents"));
        return app;
    }

    QTemporaryDir folder;
    LogCapture log;
    FakeWorkspace workspace;
    FakeFileManager fileManager;
    std::unique_ptr<Window1> window = std::make_unique<Window1>();
};

TEST_F(AppActions, OpenStartsAnExistingBundleAndIgnoresAMissingOneSilently)
{
    window->OuvrirApplication(record("Notes"));
    window->OuvrirApplication(record("Gone", false));
    window->OuvrirApplication(nullptr);
    EXPECT_EQ(workspace.opened, QStringList{folder.filePath("Notes.app")});
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(AppActions, RevealAsksTheFileManagerAndReportsNothing)
{
    TestAccess::AfficherDansFinder(*window, record("Gone", false));
    EXPECT_EQ(fileManager.revealed, QStringList{folder.filePath("Gone.app")});
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(AppActions, RevealFallsBackToTheParentFolderWhenTheFileManagerCannotBeAsked)
{
    fileManager.revealError = "Aucun bus de session D-Bus";
    TestAccess::AfficherDansFinder(*window, record("Notes"));
    EXPECT_EQ(log.lines, QStringList{"Erreur Finder: Aucun bus de session D-Bus"});
    EXPECT_EQ(workspace.opened, QStringList{QDir(folder.path()).absolutePath()});

    log.lines.clear();
    TestAccess::AfficherDansFinder(*window, record("Gone", false));
    EXPECT_EQ(log.lines, (QStringList{"Erreur Finder: Aucun bus de session D-Bus",
                                      "Le fichier n'existe pas pour le fallback."}));
    EXPECT_EQ(workspace.opened.size(), 1);
}

TEST_F(AppActions, InformationWindowLogsItsOutcome)
{
    TestAccess::ShowAppInfo(*window, record("Notes"));
    fileManager.answer = {1, "org.freedesktop.DBus.Error.ServiceUnknown"};
    TestAccess::ShowAppInfo(*window, record("Notes"));
    EXPECT_EQ(log.lines, (QStringList{"Infos affichées pour: Notes",
                                      "Erreur AppleScript pour Notes: org.freedesktop.DBus.Error.ServiceUnknown"}));
    EXPECT_EQ(fileManager.properties.size(), 2);
}

TEST_F(AppActions, AliasIsNamedAfterTheDisplayNameWhateverItHolds)
{
    const AppInfoRef app = record("Bob's \"Editor\"");
    TestAccess::CreerAlias(*window, app);
    ASSERT_EQ(fileManager.aliases.size(), 1);
    EXPECT_EQ(fileManager.aliases[0].first, app->chemin);
    EXPECT_EQ(fileManager.aliases[0].second, "Bob's \"Editor\" alias");
    EXPECT_EQ(log.lines, QStringList{"Alias créé sur le Bureau pour: Bob's \"Editor\""});

    log.lines.clear();
    fileManager.answer = {1, "existe déjà"};
    TestAccess::CreerAlias(*window, app);
    EXPECT_EQ(log.lines, QStringList{"Erreur création alias pour Bob's \"Editor\": existe déjà"});
}

TEST_F(AppActions, InformationAndAliasNeedTheBundleOnDisk)
{
    const AppInfoRef gone = record("Gone", false);
    TestAccess::ShowAppInfo(*window, gone);
    TestAccess::CreerAlias(*window, gone);
    const QString line = "Application introuvable: " + gone->chemin;
    EXPECT_EQ(log.lines, (QStringList{line, line}));

    // No path, or no record at all: nothing asked, nothing logged.
    log.lines.clear();
    auto empty = std::make_shared<AppInfo>();
    TestAccess::ShowAppInfo(*window, empty);
    TestAccess::CreerAlias(*window, empty);
    TestAccess::ShowAppInfo(*window, nullptr);
    TestAccess::CreerAlias(*window, nullptr);
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_TRUE(fileManager.properties.isEmpty());
    EXPECT_TRUE(fileManager.aliases.isEmpty());
}

TEST_F(AppActions, ActionsFollowAnAliasToTheBundle)
{
    const AppInfoRef real = record("Notes");
    auto link = std::make_shared<AppInfo>(*real);
    link->chemin = folder.filePath("Link.app");
    ASSERT_TRUE(QFile::link(real->chemin, link->chemin));
    TestAccess::ShowAppInfo(*window, link);
    TestAccess::CreerAlias(*window, link);
    EXPECT_EQ(fileManager.properties, QStringList{real->chemin});
    EXPECT_EQ(fileManager.aliases[0].first, real->chemin);
}

TEST_F(AppActions, PreviewRunsWithoutExistenceTestAndLogsAFailure)
{
    const AppInfoRef gone = record("Gone", false);
    TestAccess::AfficherQuickLook(*window, gone);
    EXPECT_EQ(fileManager.previewed, QStringList{gone->chemin});
    EXPECT_TRUE(log.lines.isEmpty());

    fileManager.onPreview = [] { throw MoxelError("pas de visionneuse"); };
    TestAccess::AfficherQuickLook(*window, gone);
    EXPECT_EQ(log.lines, QStringList{"Erreur QuickLook: pas de visionneuse"});
}

TEST_F(AppActions, HostilePathsReachTheFileManagerUnchanged)
{
    const AppInfoRef app = record("a\"b'c\\d$e`f");
    TestAccess::AfficherDansFinder(*window, app);
    TestAccess::ShowAppInfo(*window, app);
    TestAccess::AfficherQuickLook(*window, app);
    TestAccess::CreerAlias(*window, app);
    EXPECT_EQ(fileManager.revealed, QStringList{app->chemin});
    EXPECT_EQ(fileManager.properties, QStringList{app->chemin});
    EXPECT_EQ(fileManager.previewed, QStringList{app->chemin});
    EXPECT_EQ(fileManager.aliases[0].first, app->chemin);
}

} // namespace
