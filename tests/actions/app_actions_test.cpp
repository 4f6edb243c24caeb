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
    window->AfficherDansFinder(record("Gone", false));
    EXPECT_EQ(fileManager.revealed, QStringList{folder.filePath("Gone.app")});
    EXPECT_TRUE(workspace.opened.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(AppActions, RevealFallsBackToTheParentFolderWhenTheFileManagerCannotBeAsked)
{
    fileManager.revealError = "Aucun bus de session D-Bus";
    window->AfficherDansFinder(record("Notes"));
    EXPECT_EQ(log.lines, QStringList{"Erreur Finder: Aucun bus de session D-Bus"});
    EXPECT_EQ(workspace.opened, QStringList{QDir(folder.path()).absolutePath()});

    log.lines.clear();
    window->AfficherDansFinder(record("Gone", false));
    EXPECT_EQ(log.lines, (QStringList{"Erreur Finder: Aucun bus de session D-Bus",
                                      "Le fichier n'existe pas pour le fallback."}));
    EXPECT_EQ(workspace.opened.size(), 1);
}

TEST_F(AppActions, InformationWindowLogsItsOutcome)
{
    window->ShowAppInfo(record("Notes"));
    fileManager.answer = {1, "org.freedesktop.DBus.Error.ServiceUnknown"};
    window->ShowAppInfo(record("Notes"));
    EXPECT_EQ(log.lines, (QStringList{"Infos affichées pour: Notes",
                                      "Erreur AppleScript pour Notes: org.freedesktop.DBus.Error.ServiceUnknown"}));
    EXPECT_EQ(fileManager.properties.size(), 2);
}

TEST_F(AppActions, AliasIsNamedAfterTheDisplayNameWhateverItHolds)
{
    const AppInfoRef app = record("Bob's \"Editor\"");
    window->CreerAlias(app);
    ASSERT_EQ(fileManager.aliases.size(), 1);
    EXPECT_EQ(fileManager.aliases[0].first, app->chemin);
    EXPECT_EQ(fileManager.aliases[0].second, "Bob's \"Editor\" alias");
    EXPECT_EQ(log.lines, QStringList{"Alias créé sur le Bureau pour: Bob's \"Editor\""});

    log.lines.clear();
    fileManager.answer = {1, "existe déjà"};
    window->CreerAlias(app);
    EXPECT_EQ(log.lines, QStringList{"Erreur création alias pour Bob's \"Editor\": existe déjà"});
}

TEST_F(AppActions, InformationAndAliasNeedTheBundleOnDisk)
{
    const AppInfoRef gone = record("Gone", false);
    window->ShowAppInfo(gone);
    window->CreerAlias(gone);
    const QString line = "Application introuvable: " + gone->chemin;
    EXPECT_EQ(log.lines, (QStringList{line, line}));

    // No path, or no record at all: nothing asked, nothing logged.
    log.lines.clear();
    auto empty = std::make_shared<AppInfo>();
    window->ShowAppInfo(empty);
    window->CreerAlias(empty);
    window->ShowAppInfo(nullptr);
    window->CreerAlias(nullptr);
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
    window->ShowAppInfo(link);
    window->CreerAlias(link);
    EXPECT_EQ(fileManager.properties, QStringList{real->chemin});
    EXPECT_EQ(fileManager.aliases[0].first, real->chemin);
}

TEST_F(AppActions, PreviewRunsWithoutExistenceTestAndLogsAFailure)
{
    const AppInfoRef gone = record("Gone", false);
    window->AfficherQuickLook(gone);
    EXPECT_EQ(fileManager.previewed, QStringList{gone->chemin});
    EXPECT_TRUE(log.lines.isEmpty());

    fileManager.onPreview = [] { throw MoxelError("pas de visionneuse"); };
    window->AfficherQuickLook(gone);
    EXPECT_EQ(log.lines, QStringList{"Erreur QuickLook: pas de visionneuse"});
}

TEST_F(AppActions, HostilePathsReachTheFileManagerUnchanged)
{
    const AppInfoRef app = record("a\"b'c\\d$e`f");
    window->AfficherDansFinder(app);
    window->ShowAppInfo(app);
    window->AfficherQuickLook(app);
    window->CreerAlias(app);
    EXPECT_EQ(fileManager.revealed, QStringList{app->chemin});
    EXPECT_EQ(fileManager.properties, QStringList{app->chemin});
    EXPECT_EQ(fileManager.previewed, QStringList{app->chemin});
    EXPECT_EQ(fileManager.aliases[0].first, app->chemin);
}

} // namespace
