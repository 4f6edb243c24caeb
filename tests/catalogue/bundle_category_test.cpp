#include "catalogue_fixtures.h"

#include "platform/core/errors.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kData = QStringLiteral(MOXEL_TEST_DATA);

TEST(CategoryCode, FollowsTheTableInOrder)
{
    Window1 window;
    const struct {
        const char* text;
        qint64 code;
    } rows[] = {
        {"public.app-category.games", 4},
        {"PUBLIC.APP-CATEGORY.GAMES", 4},
        {"public.app-category.entertainment", 4},
        {"public.app-category.productivity", 5},
        {"public.app-category.photography", 6},
        {"public.app-category.video", 6},
        {"public.app-category.music", 6},
        {"public.app-category.graphics-design", 6},
        {"public.app-category.social-networking", 7},
        {"public.app-category.utilities", 8},
        {"public.app-category.business", 9},
        {"public.app-category.finance", 9},
        {"public.app-category.developer-tools", 10},
        {"public.app-category.education", 11},
        {"public.app-category.kids", 11},
        {"public.app-category.news", 12},
        {"public.app-category.books", 12},
        {"public.app-category.action-games", 4},
        {"public.app-category.puzzle-games", 4},
        {"Public.App-Category.Word-Games", 4},
        {"public.app-category.lifestyle", 3},
        {"public.app-category.${CATEGORY}", 3},
        {"", 3},
        {"puzzle-games", 3},
        {" public.app-category.games", 3},
    };
    for (const auto& row : rows)
        EXPECT_EQ(window.GetCategorieFromPlist(QString::fromUtf8(row.text)), row.code) << row.text;
}

TEST(StoreReceipt, IsAnyItemNamedSoInContents)
{
    ScanFixture f;
    const QString folderReceipt = f.addBundle(f.applications(), "Dossier.app");
    QDir().mkpath(folderReceipt + "/Contents/_MASReceipt");
    const QString fileReceipt = f.addBundle(f.applications(), "Fichier.app");
    sample_bundles::WriteFile(fileReceipt + "/Contents/_MASReceipt", "receipt");
    const QString none = f.addBundle(f.applications(), "Aucun.app", "public.app-category.games");
    EXPECT_TRUE(f.window->EstAppMacAppStore(folderReceipt));
    EXPECT_TRUE(f.window->EstAppMacAppStore(fileReceipt));
    EXPECT_FALSE(f.window->EstAppMacAppStore(none));
    EXPECT_FALSE(f.window->EstAppMacAppStore(f.applications() + "/Absent.app"));
}

TEST(CategoryText, SearchesTheXmlTextForTheFirstStringAfterTheKey)
{
    ScanFixture f;
    const struct {
        const char* info;
        const char* expected;
    } rows[] = {
        {"<key>LSApplicationCategoryType</key>\n\t<string>  public.app-category.music \n</string>", "public.app-category.music"},
        {"<KEY>lsapplicationcategorytype</KEY><STRING>public.app-category.news</STRING>", "public.app-category.news"},
        {"<key>LSApplicationCategoryType</key><array/><key>X</key><string>later</string>", "later"},
        {"<key>CFBundleName</key><string>Nom</string>", ""},
        {"<key>LSApplicationCategoryType</key></dict></plist>", ""},
        {"<key>LSApplicationCategoryType</key><string>unterminated", ""},
        {"<key>LSApplicationCategoryType</key><string>a &amp; b</string>", "a &amp; b"},
        {"<key>LSApplicationCategoryType</key><string>Catégorie élevée</string>", "Catégorie élevée"},
        {"", ""},
    };
    for (const auto& row : rows) {
        const QString bundle = f.addBundleWithInfo(f.applications(), "Test.app", row.info);
        EXPECT_EQ(f.window->LireCategorieApplication(bundle), QString::fromUtf8(row.expected)) << row.info;
    }
    EXPECT_TRUE(f.log.lines.isEmpty()) << qPrintable(f.log.lines.join('\n'));
}

TEST(CategoryText, RealInfoPlistsGiveTheirDeclaredCategory)
{
    ScanFixture f;
    const struct {
        const char* file;
        const char* category;
    } rows[] = {
        {"Sloth-Info.plist", "public.app-category.utilities"},
        {"iina-Info.plist", "public.app-category.video"},
        {"HexFiend-Info.plist", "public.app-category.developer-tools"},
        {"Cog-Info.plist", "public.app-category.music"},
        {"OpenEmu-Info.plist", "public.app-category.games"},
        {"gzdoom-Info.plist", "public.app-category.action-games"},
        {"CotEditor-Info.plist", "public.app-category.productivity"},
        {"alacritty-Info.plist", ""},
        {"qBittorrent-Info.plist", ""},
        {"mpv-Info.plist", "public.app-category.${CATEGORY}"},
        {"idb-TableSearch-Info.plist", ""},
        {"idb-iOSAppFixture-Info.plist", ""},
    };
    for (const auto& row : rows) {
        QFile real(kData + "/plists/" + row.file);
        ASSERT_TRUE(real.open(QIODevice::ReadOnly)) << row.file;
        const QString bundle = f.addBundleWithInfo(f.applications(), "Réelle.app", real.readAll());
        EXPECT_EQ(f.window->LireCategorieApplication(bundle), QString::fromUtf8(row.category)) << row.file;
    }
    EXPECT_TRUE(f.log.lines.isEmpty()) << "no binary one declares a category";
}

TEST(CategoryText, BinaryInfoPlistGoesThroughPlutil)
{
    ScanFixture f;
    sample_bundles::BundleSpec sample{"Binaire $(x) \"q\".app", "org.example.bin", " public.app-category.kids ", true};
    const QString bundle = sample_bundles::WriteBundle(f.applications(), sample);
    EXPECT_EQ(f.window->LireCategorieApplication(bundle), "public.app-category.kids");
    EXPECT_EQ(f.log.lines, QStringList({"Catégorie (plutil): Binaire $(x) \"q\".app ->  public.app-category.kids "}));

    f.log.lines.clear();
    sample.category.clear();
    const QString withoutKey = sample_bundles::WriteBundle(f.applications(), sample);
    EXPECT_EQ(f.window->LireCategorieApplication(withoutKey), "");
    EXPECT_TRUE(f.log.lines.isEmpty()) << "a missing key writes no log line";
}

TEST(CategoryText, BplistInCapitalsIsTakenAsBinary)
{
    ScanFixture f;
    const QString bundle = f.addBundleWithInfo(
        f.applications(), "Capitales.app",
        "BPLIST<key>LSApplicationCategoryType</key><string>public.app-category.games</string>");
    FakeCommandRunner runner;
    runner.answer = [](const QStringList&) {
        return platform::CommandResult{0, "<plist version=\"1.0\">\n<STRING>public.app-category.news</STRING>\n</plist>\n"};
    };
    EXPECT_EQ(f.window->LireCategorieApplication(bundle), "public.app-category.news");
    ASSERT_EQ(runner.calls.size(), 1);
    EXPECT_EQ(runner.calls[0], QStringList({"plutil", "-extract", "LSApplicationCategoryType", "xml1", "-o", "-",
                                            bundle + "/Contents/Info.plist"}));
}

TEST(CategoryText, PlutilAnswersWithoutAValueGiveNothing)
{
    ScanFixture f;
    FakeCommandRunner runner;
    const struct {
        int exitCode;
        const char* output;
    } rows[] = {
        {1, "<string>public.app-category.games</string>"},
        {0, ""},
        {0, "<plist><integer>3</integer></plist>"},
        {0, "<string>public.app-category.games"},
    };
    for (const auto& row : rows) {
        runner.answer = [&row](const QStringList&) { return platform::CommandResult{row.exitCode, row.output}; };
        EXPECT_EQ(f.window->LireCategorieAvecPlutil("/x/Y.app/Contents/Info.plist"), "") << row.output;
    }
    EXPECT_TRUE(f.log.lines.isEmpty());

    runner.answer = [](const QStringList&) -> platform::CommandResult { throw IOError("no shell"); };
    EXPECT_EQ(f.window->LireCategorieAvecPlutil("/x/Y.app/Contents/Info.plist"), "");
    EXPECT_EQ(f.log.lines, QStringList({"Erreur plutil: no shell"}));
}

TEST(CategoryText, UnreadableInfoPlistIsLoggedAndGivesNothing)
{
    ScanFixture f;
    const QString folder = f.applications() + "/Dossier.app";
    QDir().mkpath(folder + "/Contents/Info.plist");
    EXPECT_EQ(f.window->LireCategorieApplication(folder), "");
    EXPECT_EQ(f.log.lines, QStringList({"Erreur lecture Dossier.app: Info.plist n'est pas un fichier"}));

    f.log.lines.clear();
    QDir().mkpath(f.applications() + "/Vide.app/Contents");
    EXPECT_EQ(f.window->LireCategorieApplication(f.applications() + "/Vide.app"), "");
    EXPECT_TRUE(f.log.lines.isEmpty()) << "a missing Info.plist is no failure";
}

} // namespace
