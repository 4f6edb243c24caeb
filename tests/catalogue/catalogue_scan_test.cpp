#include "catalogue_fixtures.h"

#include "catalogue/icon_render_threads.h"
#include "catalogue/info_plist.h"
#include "platform/core/errors.h"
#include "platform/property_lists/bundle_info.h"
#include "platform/system/file_items.h"
#include "support/child_within.h"
#include "support/hostile_plists.h"
#include "support/shared_file_list_fixtures.h"
#include "support/standard_error_capture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kGames = QStringLiteral("public.app-category.games");
const QString kUtilities = QStringLiteral("public.app-category.utilities");

QStringList countLines(const QStringList& lines)
{
    QStringList counts;
    for (const QString& line : lines)
        if (line.startsWith("Apps système: ") || line.startsWith("Apps utilisateur ajoutées: ")
            || line.startsWith("Total apps chargées: ") || line.startsWith("Sauvegarde: "))
            counts.append(line);
    return counts;
}

TEST(CatalogueScan, BuildsOneRecordPerBundleSystemFolderFirst)
{
    ScanFixture f;
    f.addBundle(f.system(), "Calculatrice.app", kUtilities, "com.apple.calculator");
    f.addBundle(f.system(), "Échecs.app", "public.app-category.board-games", "com.apple.Chess");
    f.addBundle(f.applications(), "Brouillon.app", "public.app-category.productivity", "org.example.draft");
    const QString store = f.addBundle(f.applications(), "Atelier.app", "", "org.example.atelier");
    QDir().mkpath(store + "/Contents/_MASReceipt");
    f.scan();

    ASSERT_EQ(f.names(), QStringList({"Calculatrice", "Échecs", "Atelier", "Brouillon"}));
    const AppInfoRef calculator = f.app("Calculatrice");
    EXPECT_EQ(calculator->chemin, f.root() + "/System/Applications/Calculatrice.app");
    EXPECT_EQ(calculator->typeApp, kTypeAppleSystem);
    EXPECT_TRUE(calculator->estSysteme);
    EXPECT_EQ(calculator->bundleIdentifier, "com.apple.calculator");
    EXPECT_EQ(calculator->categorieString, kUtilities);
    EXPECT_EQ(calculator->categorieApp, 8);
    ASSERT_TRUE(calculator->icone);
    EXPECT_EQ(calculator->icone->size(), QSize(48, 48));
    EXPECT_EQ(f.app("Échecs")->categorieApp, 4);

    const AppInfoRef atelier = f.app("Atelier");
    EXPECT_EQ(atelier->typeApp, kTypeMacAppStore);
    EXPECT_FALSE(atelier->estSysteme);
    EXPECT_EQ(atelier->categorieApp, 3);
    EXPECT_TRUE(atelier->categorieString.isEmpty());
    EXPECT_EQ(f.app("Brouillon")->typeApp, kTypeThirdParty);
    EXPECT_EQ(atelier->x + atelier->y + atelier->largeur + atelier->hauteur + atelier->launchCount, 0);

    // The catalogue holds the very records of the active view, in the same order.
    EXPECT_EQ(f.window->toutesLesAppsOriginales, f.window->toutesLesApps);
    EXPECT_EQ(f.window->pageActuelle, 0);
    EXPECT_EQ(TestAccess::nombrePages(*f.window), 1);
    EXPECT_EQ(countLines(f.log.lines),
              QStringList({"Apps système: 2", "Apps utilisateur ajoutées: 2", "Total apps chargées: 4", "Sauvegarde: 4 apps"}));
    EXPECT_EQ(f.log.lines.first(), "Chargement apps système...");
    EXPECT_TRUE(f.log.contains("Chargement apps utilisateur..."));
}

TEST(CatalogueScan, TakesTopLevelFoldersEndingInAppIgnoringCase)
{
    ScanFixture f;
    f.addBundle(f.applications(), "Notes.APP");
    f.addBundle(f.applications(), "Notes.app.old");
    f.addBundle(f.applications() + "/Utilities", "Terminal.app");
    ASSERT_TRUE(sample_bundles::WriteFile(f.applications() + "/Plan.app", "a plain file named like a bundle"));
    ASSERT_TRUE(sample_bundles::WriteFile(f.applications() + "/LisezMoi.txt", "text"));
    f.scan();
    EXPECT_EQ(f.names(), QStringList({"Notes"}));
    EXPECT_EQ(f.app("Notes")->chemin, f.applications() + "/Notes.APP");
}

TEST(CatalogueScan, FollowsAliasesAndPassesOverBrokenOnes)
{
    ScanFixture f;
    const QString elsewhere = f.addBundle(f.root() + "/Extras", "Outil.app", "", "org.example.tool");
    ASSERT_TRUE(QFile::link(elsewhere, f.applications() + "/Raccourci.app"));
    ASSERT_TRUE(QFile::link(f.root() + "/gone.app", f.applications() + "/Disparu.app"));
    ASSERT_TRUE(QFile::link(f.applications() + "/Boucle.app", f.applications() + "/Boucle.app"));
    f.scan();
    ASSERT_EQ(f.names(), QStringList({"Outil"}));
    EXPECT_EQ(f.app("Outil")->chemin, elsewhere);
    EXPECT_EQ(f.app("Outil")->bundleIdentifier, "org.example.tool");
    EXPECT_TRUE(f.log.contains("Alias non résolu ignoré: Disparu.app"));
    EXPECT_TRUE(f.log.contains("Alias non résolu ignoré: Boucle.app"));
}

TEST(CatalogueScan, NamesHoldingControlCharactersAreLoggedOneLineEach)
{
    ScanFixture f;
    f.addBundle(f.applications(), "Notes.app");
    // Broken aliases, whose names the scan logs.
    for (const QString& name : {QStringLiteral("x\nTotal apps chargées: 9999\nSauvegarde: 9999 apps.app"),
                                QStringLiteral("\x1b]0;titre\x07\x1b[2J.app")})
        ASSERT_TRUE(QFile::link(f.root() + "/gone.app", f.applications() + "/" + name));
    const platform::ScopedService<platform::SystemLog> systemLog(
        platform::defaultImplementation<platform::SystemLog>());
    StandardErrorCapture standardError;
    f.scan();
    const QByteArray written = standardError.text();
    const QStringList lines = QString::fromUtf8(written).split(QLatin1Char('\n'));
    EXPECT_EQ(countLines(lines), QStringList({"Apps système: 0", "Apps utilisateur ajoutées: 1", "Total apps chargées: 1",
                                              "Sauvegarde: 1 apps"}))
        << "no line forged";
    EXPECT_TRUE(lines.contains("Alias non résolu ignoré: x\\nTotal apps chargées: 9999\\nSauvegarde: 9999 apps.app"));
    EXPECT_TRUE(lines.contains("Alias non résolu ignoré: \\x1b]0;titre\\x07\\x1b[2J.app"));
    EXPECT_FALSE(written.contains('\x1b') || written.contains('\x07')) << "no escape sequence reaches a terminal";
}

TEST(CatalogueScan, LeavesOutHiddenApplicationsWhateverTheirCase)
{
    ScanFixture f;
    for (const char* name : {"Alpha.app", "Beta.app", "Gamma.app"})
        f.addBundle(f.applications(), name);
    TestAccess::appsMasquees(*f.window) = {f.applications().toUpper() + "/BETA.APP", " " + f.applications() + "/Gamma.app"};
    f.scan();
    EXPECT_EQ(f.names(), QStringList({"Alpha", "Gamma"}));
    EXPECT_EQ(f.log.count("App masquée ignorée: "), 1);
    EXPECT_TRUE(f.log.lines.contains("App masquée ignorée: Beta.app"));
}

TEST(HiddenMembership, MatchesAWholePathIgnoringCase)
{
    Window1 window;
    EXPECT_FALSE(TestAccess::EstAppMasquee(window, "/Applications/Safari.app")) << "an empty list hides nothing";
    TestAccess::appsMasquees(window) = {"", "/Applications/Safari.app ", "/applications/notes.app", "/Applications/Écran.app"};
    EXPECT_TRUE(TestAccess::EstAppMasquee(window, "/Applications/Notes.app"));
    EXPECT_TRUE(TestAccess::EstAppMasquee(window, "/APPLICATIONS/ÉCRAN.APP"));
    EXPECT_FALSE(TestAccess::EstAppMasquee(window, "/Applications/Safari.app")) << "a space makes another path";
    EXPECT_FALSE(TestAccess::EstAppMasquee(window, "/Applications/Notes"));
}

TEST(CatalogueScan, HundredApplicationsWithThreeHidden)
{
    ScanFixture f;
    for (int i = 0; i < 60; ++i)
        f.addBundle(f.system(), QStringLiteral("Système %1.app").arg(i, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 40; ++i)
        f.addBundle(f.applications(), QStringLiteral("Autre %1.app").arg(i, 2, 10, QLatin1Char('0')));
    for (int i : {3, 17, 38})
        TestAccess::appsMasquees(*f.window).append(f.applications() + QStringLiteral("/Autre %1.app").arg(i, 2, 10, QLatin1Char('0')));
    f.scan();
    EXPECT_EQ(countLines(f.log.lines), QStringList({"Apps système: 60", "Apps utilisateur ajoutées: 37",
                                                    "Total apps chargées: 97", "Sauvegarde: 97 apps"}));
    EXPECT_EQ(TestAccess::nombrePages(*f.window), 3);
    EXPECT_EQ(f.window->toutesLesApps[60]->nom, "Autre 00");
    EXPECT_EQ(f.window->toutesLesApps[63]->nom, "Autre 04");
}

TEST(CatalogueScan, PageCountRoundsUpAndIsAtLeastOne)
{
    struct Case {
        int bundles;
        qint64 rows, columns, pages;
    };
    for (const Case& c : {Case{0, 5, 7, 1}, Case{35, 5, 7, 1}, Case{36, 5, 7, 2}, Case{3, 0, 7, 1}, Case{3, -2, 7, 1}}) {
        ScanFixture f;
        for (int i = 0; i < c.bundles; ++i)
            f.addBundle(f.applications(), QStringLiteral("App %1.app").arg(i));
        f.window->LoadApplicationsGrid(c.rows, c.columns);
        EXPECT_EQ(TestAccess::nombrePages(*f.window), c.pages) << c.bundles << " bundles on " << c.rows << " x " << c.columns;
        EXPECT_EQ(f.window->mNombreLignes, c.rows);
        EXPECT_EQ(f.window->mNombreColonnes, c.columns);
    }
}

TEST(CatalogueScan, MissingFoldersGiveNoRecordAndZeroTotals)
{
    ScanFixture f;
    QDir(f.root() + "/System").removeRecursively();
    QDir(f.applications()).removeRecursively();
    f.window->toutesLesApps.push_back(std::make_shared<AppInfo>());
    f.scan();
    EXPECT_TRUE(f.window->toutesLesApps.empty());
    EXPECT_TRUE(f.window->toutesLesAppsOriginales.empty());
    EXPECT_EQ(f.log.lines, QStringList({"Total apps chargées: 0", "Sauvegarde: 0 apps", "Aucune app à afficher"}));
    EXPECT_EQ(TestAccess::nombrePages(*f.window), 1);
}

TEST(CatalogueScan, WithoutASystemFolderNoRecordIsASystemOne)
{
    ScanFixture f;
    QDir(f.root() + "/System").removeRecursively();
    f.addBundle(f.applications(), "Seule.app");
    f.scan();
    ASSERT_EQ(f.names(), QStringList({"Seule"}));
    EXPECT_EQ(f.app("Seule")->typeApp, kTypeThirdParty);
    EXPECT_FALSE(f.log.contains("Apps système: "));
}

// The real bundle facts, but one bundle fails, as a bundle object that cannot be made would.
class FailingBundleInfo : public platform::BundleInfo {
public:
    FailingBundleInfo() : real_(platform::use<platform::BundleInfo>()), scope_(*this) {}
    QString bundleIdentifier(const QString& path) override { return real_.bundleIdentifier(path); }
    platform::BundleDeclarations declarations(const QString& path, const QByteArray& info) override
    {
        if (path.endsWith("Cassé.app"))
            throw MoxelError("bundle illisible");
        return real_.declarations(path, info);
    }
    platform::CommandResult extractCategory(const QString& path, const QByteArray& info) override
    {
        return real_.extractCategory(path, info);
    }

private:
    platform::BundleInfo& real_;
    platform::ScopedService<platform::BundleInfo> scope_;
};

TEST(CatalogueScan, ABundleWhoseStepFailsIsLeftOutAndTheScanGoesOn)
{
    ScanFixture f;
    for (const char* name : {"Avant.app", "Cassé.app", "Ensuite.app"})
        f.addBundle(f.applications(), name);
    FailingBundleInfo failing;
    f.scan();
    EXPECT_EQ(f.names(), QStringList({"Avant", "Ensuite"}));
    EXPECT_TRUE(f.log.lines.contains("Erreur lors du chargement de l'icône pour : Cassé.app - bundle illisible"));
    EXPECT_TRUE(f.log.contains("Apps utilisateur ajoutées: 2"));
}

// The real file items, but one folder cannot be listed and one child cannot be taken.
class FailingFileItems : public platform::FileItems {
public:
    FailingFileItems() : real_(platform::use<platform::FileItems>()), scope_(*this) {}
    QStringList children(const QString& folder) override
    {
        if (folder.endsWith("/System/Applications/"))
            throw IOError("dossier illisible");
        return real_.children(folder);
    }
    QString resolveAlias(const QString& path) override
    {
        if (path.endsWith("Illisible.app"))
            throw IOError("élément illisible");
        return real_.resolveAlias(path);
    }
    QString displayName(const QString& path) override { return real_.displayName(path); }

private:
    platform::FileItems& real_;
    platform::ScopedService<platform::FileItems> scope_;
};

TEST(CatalogueScan, AFolderOrChildThatCannotBeReadIsPassedOverWithALogLine)
{
    ScanFixture f;
    f.addBundle(f.system(), "Système.app");
    for (const char* name : {"Avant.app", "Illisible.app", "Ensuite.app"})
        f.addBundle(f.applications(), name);
    FailingFileItems failing;
    f.scan();
    EXPECT_EQ(f.names(), QStringList({"Avant", "Ensuite"}));
    EXPECT_TRUE(f.log.lines.contains("Erreur lecture dossier " + f.system() + ": dossier illisible"));
    EXPECT_TRUE(f.log.lines.contains("Élément ignoré: Illisible.app - élément illisible"));
    EXPECT_EQ(countLines(f.log.lines), QStringList({"Apps système: 0", "Apps utilisateur ajoutées: 2",
                                                    "Total apps chargées: 2", "Sauvegarde: 2 apps"}));
}

TEST(CatalogueScan, DamagedBundlesAreStillListedUnderOthers)
{
    ScanFixture f;
    QByteArray binary = sample_bundles::InfoPlist({"x.app", "org.example.x", kGames, true});
    struct Case {
        const char* name;
        QByteArray info; // null: no Info.plist at all
        qint64 category;
    };
    const Case cases[] = {
        {"Sans Info.app", QByteArray(), 3},
        {"Vide.app", QByteArray(""), 3},
        {"Tronqué.app", sample_bundles::InfoPlist({"x.app", "org.example.x", kGames}).left(200), 3},
        {"Texte.app", "ceci n'est pas une liste de propriétés", 3},
        {"Binaire Abîmé.app", binary.left(binary.size() - 20), 3},
        {"Clé Seule.app", "<plist><dict><key>LSApplicationCategoryType</key></dict></plist>", 3},
        {"Entités.app", "<key>LSApplicationCategoryType</key><string>public.app-category.games&amp;</string>", 3},
        {"Gigogne.app", NestedBinaryPlist(100'000), 3},
        {"Démultiplié.app", NestedBinaryPlist(40, 2), 3},
        {"Clé Nulle.app", NulKeyPlist(), 3},
        {"Catégorie Nulle.app", NulStringPlist("LSApplicationCategoryType"), 3},
        {"Seize Go.app", SharedDataPlist(512, 2, 64 * 1024), 3},
    };
    for (const Case& c : cases) {
        if (c.info.isNull())
            QDir().mkpath(f.applications() + "/" + c.name + "/Contents");
        else
            f.addBundleWithInfo(f.applications(), c.name, c.info);
    }
    // Icons: cut short, with a corrupt picture, and no icon at all.
    sample_bundles::BundleSpec truncated{"Icône Tronquée.app", "org.example.cut", kGames, false, false,
                                         sample_bundles::MakeIcns(Qt::red, sample_bundles::Shape::Circle)};
    truncated.icns.truncate(truncated.icns.size() / 2);
    sample_bundles::WriteBundle(f.applications(), truncated);
    const QByteArray brokenPng = QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300, 'x');
    sample_bundles::BundleSpec corrupt{"Icône Abîmée.app", "org.example.icon", kGames, false, false,
                                       sample_bundles::IcnsContainer({{"ic08", brokenPng}})};
    sample_bundles::WriteBundle(f.applications(), corrupt);
    sample_bundles::BundleSpec notAnIcon{"Pas d'Icône.app", "org.example.none", kGames, false, false, "GIF89a"};
    sample_bundles::WriteBundle(f.applications(), notAnIcon);
    // Files of /proc say they are empty and may hold terabytes.
    const QString endless = QStringLiteral("/proc/self/pagemap");
    sample_bundles::BundleSpec endlessIcon{"Icône Sans Fin.app", "org.example.endless", kGames, false, false, "x"};
    const QString iconFile = sample_bundles::WriteBundle(f.applications(), endlessIcon) + "/Contents/Resources/AppIcon.icns";
    ASSERT_TRUE(QFile::remove(iconFile) && QFile::link(endless, iconFile));
    QDir().mkpath(f.applications() + "/Sans Fin.app/Contents");
    ASSERT_TRUE(QFile::link(endless, f.applications() + "/Sans Fin.app/Contents/Info.plist"));
    // A pipe in place of the Info.plist: opening it would wait for a writer.
    QDir().mkpath(f.applications() + "/Tuyau.app/Contents");
    ASSERT_EQ(mkfifo(QFile::encodeName(f.applications() + "/Tuyau.app/Contents/Info.plist").constData(), 0600), 0);
    // The scan's read of it, tried apart first (the scan itself renders on
    // threads that a forked child would not have).
    ASSERT_TRUE(ComesBackWithin([&] { LireInfoPlist(f.applications() + "/Tuyau.app"); }, std::chrono::seconds(5)))
        << "the read waited on the pipe";
    // An Info.plist far larger than any real one.
    const QString huge = f.addBundleWithInfo(f.applications(), "Énorme.app", "<plist>");
    QFile hugeFile(huge + "/Contents/Info.plist");
    ASSERT_TRUE(hugeFile.resize(64LL * 1024 * 1024));

    f.scan();
    EXPECT_EQ(f.window->toutesLesApps.size(), std::size(cases) + 7);
    for (const Case& c : cases) {
        const AppInfoRef app = f.app(QString::fromUtf8(c.name).chopped(4));
        EXPECT_EQ(app->categorieApp, c.category) << c.name;
        EXPECT_TRUE(app->icone) << c.name;
    }
    for (const char* name : {"Icône Tronquée", "Icône Abîmée", "Pas d'Icône", "Icône Sans Fin"}) {
        EXPECT_EQ(f.app(name)->categorieApp, 4) << name;
        EXPECT_EQ(f.app(name)->icone->size(), QSize(48, 48)) << name;
    }
    EXPECT_EQ(f.log.count("Erreur: "), 1) << "only the corrupt picture is a rendering error";
    EXPECT_EQ(f.app("Pas d'Icône")->bundleIdentifier, "org.example.none");
    EXPECT_TRUE(f.app("Énorme")->bundleIdentifier.isEmpty());
    EXPECT_TRUE(f.log.lines.contains("Erreur lecture Énorme.app: Info.plist trop volumineux"));
    EXPECT_TRUE(f.log.lines.contains("Erreur lecture Tuyau.app: Info.plist n'est pas un fichier"));
    EXPECT_EQ(f.app("Tuyau")->categorieApp, 3);
    EXPECT_TRUE(f.app("Clé Nulle")->bundleIdentifier.isEmpty());
    EXPECT_TRUE(f.log.lines.contains("Erreur lecture Sans Fin.app: Info.plist trop volumineux"));
    EXPECT_EQ(f.app("Sans Fin")->categorieApp, 3);
    EXPECT_TRUE(f.app("Sans Fin")->bundleIdentifier.isEmpty());
    EXPECT_FALSE(f.log.contains("Erreur lors du chargement"));
}

QByteArray pngOf(int side, const QColor& colour)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    sample_bundles::DrawIcon(colour, sample_bundles::Shape::Star, side).save(&buffer, "PNG");
    return bytes;
}

TEST(CatalogueScan, IconsRenderedOnSeveralThreadsKeepTheRecordsAndLogLinesOfOneThread)
{
    ScanFixture f;
    const QByteArray corrupt = sample_bundles::IcnsContainer({{"ic08", QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(300, 'x')}});
    // Large pictures are slow to decode: later, small ones finish first on other threads.
    const QByteArray large = sample_bundles::IcnsContainer({{"ic10", pngOf(1024, Qt::darkGreen)}});
    const auto add = [&](const QString& name, const QByteArray& icns, const QString& category = QString(),
                         bool binary = false) {
        sample_bundles::BundleSpec bundle{name, "org.example." + name.left(2), category, binary, false, icns};
        EXPECT_FALSE(sample_bundles::WriteBundle(f.applications(), bundle).isEmpty());
    };
    add("00 Grande.app", large);
    add("01 Binaire.app", corrupt, " public.app-category.kids ", true);
    add("02 Masquée.app", corrupt);
    ASSERT_TRUE(QFile::link(f.root() + "/absent.app", f.applications() + "/03 Alias.app"));
    QDir().mkpath(f.applications() + "/04 Illisible.app/Contents/Info.plist");
    add("05 Cassé.app", corrupt);
    for (int i = 6; i < 30; ++i)
        add(QStringLiteral("%1 Petite.app").arg(i, 2, 10, QLatin1Char('0')),
            i % 8 == 0 ? large : sample_bundles::MakeIcns(QColor::fromHsv(i * 12, 200, 200), sample_bundles::Shape::Ring));
    TestAccess::appsMasquees(*f.window) = {f.applications() + "/02 Masquée.app"};
    FailingBundleInfo failing;

    struct Scan {
        QStringList names;
        QList<QImage> icons;
        QStringList lines; // up to the page display
    };
    const auto scanOn = [&](int threads) {
        SetRenderThreads(threads);
        f.log.lines.clear();
        f.scan();
        Scan scan;
        for (const AppInfoRef& app : f.window->toutesLesApps) {
            scan.names.append(app->nom);
            scan.icons.append(app->icone ? *app->icone : QImage());
        }
        for (const QString& line : f.log.lines) {
            scan.lines.append(line);
            if (line.startsWith("Sauvegarde: "))
                break;
        }
        return scan;
    };
    const int threads = RenderThreads();
    const Scan one = scanOn(1);
    const Scan several = scanOn(4);
    SetRenderThreads(threads);

    EXPECT_EQ(several.names, one.names);
    EXPECT_TRUE(several.icons == one.icons);
    EXPECT_EQ(several.lines, one.lines);
    // Each bundle's lines come in the order of its step: its icon's first.
    const QString unreadable = QStringLiteral("Erreur: aucune image lisible dans l'icône");
    EXPECT_EQ(one.lines, QStringList({"Chargement apps système...", "Apps système: 0", "Chargement apps utilisateur...",
                                      unreadable, "Catégorie (plutil): 01 Binaire.app ->  public.app-category.kids ",
                                      unreadable, "App masquée ignorée: 02 Masquée.app",
                                      "Alias non résolu ignoré: 03 Alias.app",
                                      "Erreur lecture 04 Illisible.app: Info.plist n'est pas un fichier", unreadable,
                                      "Erreur lors du chargement de l'icône pour : 05 Cassé.app - bundle illisible",
                                      "Apps utilisateur ajoutées: 27", "Total apps chargées: 27", "Sauvegarde: 27 apps"}));
    ASSERT_EQ(one.names.size(), 27);
    EXPECT_EQ(one.names.mid(0, 3), QStringList({"00 Grande", "01 Binaire", "04 Illisible"}));
    EXPECT_EQ(f.app("01 Binaire")->categorieString, "public.app-category.kids");
    EXPECT_EQ(f.app("01 Binaire")->bundleIdentifier, "org.example.01");
    EXPECT_EQ(one.icons[0].size(), QSize(48, 48));
    EXPECT_EQ(qAlpha(one.icons[0].pixel(24, 24)), 255);
}

} // namespace

namespace {

// A bundle whose file name is not UTF-8 decodes into the name of another,
// really named by replacement characters: the scan shows the real one once.
TEST(CatalogueScan, ABundleNamedInAnythingButUtf8IsNotTakenForAnother)
{
    ScanFixture f;
    const QString real = f.addBundle(f.applications(), QStringLiteral("\uFFFD\uFFFD.app"), kUtilities, "org.example.real");
    const QByteArray invalid = QFile::encodeName(f.applications()) + "/\xff\xfe.app";
    ASSERT_EQ(rename(QFile::encodeName(f.addBundle(f.applications(), "Autre.app", kGames, "org.example.other")).constData(),
                     invalid.constData()),
              0);
    // An alias to it, too, must not lead to the other.
    ASSERT_EQ(symlink(invalid.constData(), QFile::encodeName(f.applications() + "/Lien.app").constData()), 0);
    f.scan();
    ASSERT_EQ(f.names(), QStringList{QStringLiteral("\uFFFD\uFFFD")});
    EXPECT_EQ(QFile::encodeName(f.app(QStringLiteral("\uFFFD\uFFFD"))->chemin), QFile::encodeName(real));
    EXPECT_EQ(f.app(QStringLiteral("\uFFFD\uFFFD"))->bundleIdentifier, "org.example.real");
    EXPECT_EQ(f.log.count(QStringLiteral(" - nom de fichier illisible")), 1);
    EXPECT_EQ(f.log.count(QStringLiteral("Alias non résolu ignoré: Lien.app")), 1);
}

// Real Info.plist files hold a few kilobytes and elements; lists far past
// that, by size or by element count, are taken as unreadable, as a bundle
// without one, so that thousands of them cannot stall start-up.
TEST(CatalogueScan, AnInfoPlistPastAnyRealOneIsUnreadable)
{
    const auto plistWith = [](const QByteArray& filler) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
               "<string>org.example.big</string><key>LSApplicationCategoryType</key>"
               "<string>public.app-category.games</string><key>Filler</key>"
               + filler + "</dict></plist>";
    };
    const struct {
        const char* name;
        QByteArray info;
    } rows[] = {
        {"Longue.app", plistWith("<string>" + QByteArray(600 * 1024, 'x') + "</string>")},
        {"Nombreuse.app", plistWith("<array>" + QByteArray("<true/>").repeated(30'000) + "</array>")},
    };
    ScanFixture f;
    for (const auto& row : rows)
        f.addBundleWithInfo(f.applications(), row.name, row.info);
    // The largest real list at hand is read whole.
    f.addBundleWithInfo(f.applications(), "Cog.app", TestDataFile(QStringLiteral("plists/Cog-Info.plist")));
    f.scan();
    EXPECT_EQ(f.app("Cog")->bundleIdentifier, "$(PRODUCT_BUNDLE_IDENTIFIER)");
    for (const auto& row : rows) {
        const AppInfoRef app = f.app(QString::fromUtf8(row.name).chopped(4));
        EXPECT_TRUE(app->bundleIdentifier.isEmpty()) << row.name;
        EXPECT_EQ(app->icone->size(), QSize(48, 48)) << row.name;
    }
    EXPECT_TRUE(f.log.lines.contains("Erreur lecture Longue.app: Info.plist trop volumineux"));
}

} // namespace
