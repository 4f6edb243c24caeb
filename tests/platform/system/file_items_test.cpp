#include "platform/core/errors.h"
#include "platform/system/file_items.h"
#include "support/doubles.h"
#include "sample_bundles/sample_bundles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileItems, ListsEveryItemInNameOrderIgnoringCase)
{
    QTemporaryDir root;
    for (const char* name : {"beta.app/x", "Alpha.app/x", ".Cachée.app/x", "Gamma.txt"})
        ASSERT_TRUE(sample_bundles::WriteFile(root.filePath(name), "x"));
    ASSERT_TRUE(QFile::link(root.filePath("absent"), root.filePath("Delta.app")));
    QStringList names;
    for (const QString& path : platform::use<platform::FileItems>().children(root.path()))
        names.append(path.mid(root.path().size() + 1));
    EXPECT_EQ(names, QStringList({".Cachée.app", "Alpha.app", "beta.app", "Delta.app", "Gamma.txt"}));
}

TEST(FileItems, AFolderThatCannotBeListedIsAnError)
{
    QTemporaryDir root;
    EXPECT_THROW(platform::use<platform::FileItems>().children(root.filePath("missing")), IOError);
}

TEST(FileItems, AliasesAreSymbolicLinksResolved)
{
    QTemporaryDir root;
    ASSERT_TRUE(sample_bundles::WriteFile(root.filePath("real/Outil.app/Contents/Info.plist"), "x"));
    ASSERT_TRUE(QFile::link(root.filePath("real/Outil.app"), root.filePath("Lien.app")));
    ASSERT_TRUE(QFile::link("real/Outil.app", root.filePath("Relatif.app")));
    ASSERT_TRUE(QFile::link(root.filePath("Lien.app"), root.filePath("Chaîne.app")));
    ASSERT_TRUE(QFile::link(root.filePath("nowhere"), root.filePath("Cassé.app")));
    ASSERT_TRUE(QFile::link(root.filePath("Boucle.app"), root.filePath("Boucle.app")));
    platform::FileItems& items = platform::use<platform::FileItems>();
    const QString target = QFileInfo(root.filePath("real/Outil.app")).canonicalFilePath();
    EXPECT_EQ(items.resolveAlias(root.filePath("Lien.app")), target);
    EXPECT_EQ(items.resolveAlias(root.filePath("Relatif.app")), target);
    EXPECT_EQ(items.resolveAlias(root.filePath("Chaîne.app")), target);
    EXPECT_EQ(items.resolveAlias(root.filePath("real/Outil.app")), root.filePath("real/Outil.app"));
    EXPECT_EQ(items.resolveAlias(root.filePath("Cassé.app")), "");
    EXPECT_EQ(items.resolveAlias(root.filePath("Boucle.app")), "");
}

// A name that is not UTF-8 decodes with replacement characters, the very
// text of another name that holds them: it must never stand for that file.
TEST(FileItems, ANameThatIsNotUtf8NeverStandsForTheFileItsDecodingNames)
{
    QTemporaryDir root;
    const QByteArray folder = QFile::encodeName(root.path());
    const QByteArray invalid = folder + "/\xff\xfe.app";
    const QByteArray replaced = folder + "/\xef\xbf\xbd\xef\xbf\xbd.app";
    ASSERT_EQ(mkdir(invalid.constData(), 0700), 0);
    ASSERT_EQ(mkdir(replaced.constData(), 0700), 0);
    ASSERT_EQ(symlink(invalid.constData(), (folder + "/Lien.app").constData()), 0);
    platform::FileItems& items = platform::use<platform::FileItems>();

    LogCapture log;
    const QStringList children = items.children(root.path());
    QList<QByteArray> listed;
    for (const QString& child : children)
        listed.append(QFile::encodeName(child));
    EXPECT_EQ(listed, (QList<QByteArray>{folder + "/Lien.app", replaced}));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Élément ignoré: \uFFFD\uFFFD.app - nom de fichier illisible")});
    // The link to it is an alias that cannot be resolved, not the other bundle.
    EXPECT_EQ(items.resolveAlias(QFile::decodeName(folder + "/Lien.app")), QString());

}

TEST(FileItems, DisplayNameHidesTheAppExtension)
{
    const struct {
        const char* path;
        const char* shown;
    } rows[] = {
        {"/Applications/Calculatrice.app", "Calculatrice"},
        {"/Applications/Notes.APP", "Notes"},
        {"/Applications/Préférences Système.app", "Préférences Système"},
        {"/Applications/Notes.app.old", "Notes.app.old"},
        {"/Applications/Lisez-moi.txt", "Lisez-moi.txt"},
        {"/Applications/.app", ".app"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::use<platform::FileItems>().displayName(QString::fromUtf8(row.path)), QString::fromUtf8(row.shown));
}

} // namespace
