#include "platform/system/hidden_flag.h"
#include "support/doubles.h"
#include "support/failing_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/time.h>

namespace {

class DotHidden : public testing::Test {
protected:
    QString bundle(const QString& name)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
    QByteArray list() const
    {
        QFile file(folder.path() + QStringLiteral("/.hidden"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    void writeList(const QByteArray& content) const
    {
        QFile file(folder.path() + QStringLiteral("/.hidden"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir folder;
    platform::HiddenFlag& flag = platform::defaultImplementation<platform::HiddenFlag>();
};

TEST_F(DotHidden, HidingAddsTheExactNameOnce)
{
    const QString odd = bundle(QStringLiteral("Bob's \"App\" $x.app"));
    flag.setHidden(odd, true);
    flag.setHidden(odd + QLatin1Char('/'), true);
    EXPECT_EQ(list(), QByteArray("Bob's \"App\" $x.app\n"));
}

TEST_F(DotHidden, OtherNamesStayAsTheyWere)
{
    writeList("notes.txt\nMail.app");
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_EQ(list(), QByteArray("notes.txt\nMail.app")) << "already listed: the file is left alone";

    flag.setHidden(bundle(QStringLiteral("Xcode.app")), true);
    EXPECT_EQ(list(), QByteArray("notes.txt\nMail.app\nXcode.app\n"));

    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("notes.txt\nXcode.app\n"));
}

TEST_F(DotHidden, UnhidingRemovesOnlyTheExactName)
{
    writeList("mail.app\nMail.app\nMail.app.old\nMail.app\n");
    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("mail.app\nMail.app.old\n"));
}

TEST_F(DotHidden, NothingIsWrittenWithoutCause)
{
    flag.setHidden(bundle(QStringLiteral("Mail.app")), false);
    EXPECT_EQ(list(), QByteArray("<none>")) << "unhiding with no list";
    flag.setHidden(folder.path() + QStringLiteral("/Gone.app"), true);
    EXPECT_EQ(list(), QByteArray("<none>")) << "a bundle that is not there";
    flag.setHidden(bundle(QStringLiteral("Two\nLines.app")), true);
    EXPECT_EQ(list(), QByteArray("<none>")) << "a name that no line can hold";
}

TEST_F(DotHidden, AListFarLargerThanAnyRealOneIsLeftUntouchedAndLogged)
{
    writeList("Other.app\n");
    QFile file(folder.path() + QStringLiteral("/.hidden"));
    constexpr qint64 kSize = 64 * 1024 * 1024; // sparse: no disk is used
    ASSERT_TRUE(file.resize(kSize));
    const QString mail = bundle(QStringLiteral("Mail.app"));
    LogCapture log;
    flag.setHidden(mail, true);
    flag.setHidden(mail, false);
    EXPECT_EQ(QFileInfo(file).size(), kSize);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(10), QByteArray("Other.app\n"));
    ASSERT_TRUE(file.seek(kSize - 64));
    EXPECT_EQ(file.read(64), QByteArray(64, '\0'));
    ASSERT_EQ(log.lines.size(), 2);
    EXPECT_EQ(log.lines.first(), QStringLiteral("Liste .hidden trop volumineuse, laissée telle quelle : ") + file.fileName());
}

TEST_F(DotHidden, AListThatIsNotAPlainFileOfTheFolderIsLeftAlone)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/notes");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep\n");
    }
    const QString list = folder.path() + QStringLiteral("/.hidden");
    ASSERT_TRUE(QFile::link(outside, list));
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("keep\n")) << "a linked list would write outside the folder";

    QFile::remove(list);
    const QString dangling = elsewhere.path() + QStringLiteral("/created");
    ASSERT_TRUE(QFile::link(dangling, list));
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_FALSE(QFile::exists(dangling)) << "a dangling link would create a file outside the folder";

    QFile::remove(list);
    QDir().mkdir(list);
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_TRUE(QFileInfo(list).isDir());
}

// A list of some 12 KB, most of it names of other programs' files.
QByteArray longList()
{
    QByteArray list = "Dossier privé\nnotes.txt\n";
    for (int i = 0; list.size() < 12'292; ++i)
        list += "Document " + QByteArray::number(i).rightJustified(5, '0') + ".txt\n";
    return list;
}

TEST_F(DotHidden, ASaveThatFailsLeavesTheListByteForByteAndIsLogged)
{
    const struct {
        const char* what;
        QByteArray list;
        std::function<bool()> makeWritesFail; // run in the child
    } rows[] = {
        {"three names, the disk full after a few bytes", "Dossier privé\nnotes.txt\nY.app\n",
         [] { FailWritesPast(8); return true; }},
        {"12 KB of names, the disk full after 4 KB", longList(), [] { FailWritesPast(4096); return true; }},
        {"a read-only folder", "Dossier privé\nnotes.txt\nY.app\n",
         [this] { return MakeFolderReadOnly(folder.path()); }},
    };
    for (const auto& row : rows) {
        writeList(row.list);
        const QString added = bundle(QStringLiteral("Nouveau.app"));
        const QString listed = bundle(QStringLiteral("notes.txt"));
        const QStringList names = NamesIn(folder.path());

        const ChildEnd end = RunInChild([&] {
            if (!row.makeWritesFail())
                return 3;
            LogCapture log;
            flag.setHidden(added, true);
            flag.setHidden(listed, false);
            const QString expected = QStringLiteral("Erreur sauvegarde liste .hidden: ") + folder.path() + "/.hidden: ";
            return log.lines.size() == 2 && log.lines[0].startsWith(expected) && log.lines[1].startsWith(expected) ? 0 : 2;
        });
        ASSERT_TRUE(end.exited) << row.what << ": signal " << end.signal;
        ASSERT_NE(end.code, 3) << row.what << ": the folder could not be made read-only";
        EXPECT_EQ(end.code, 0) << row.what << ": each failed save is logged with the list's path";
        EXPECT_EQ(list(), row.list) << row.what;
        EXPECT_EQ(NamesIn(folder.path()), names) << row.what << ": no temporary file is left";
    }
}

TEST_F(DotHidden, ASaveKilledPartWayLeavesTheListAndTheNextSaveClearsWhatItLeft)
{
    const QByteArray before = longList();
    writeList(before);
    const QString added = bundle(QStringLiteral("Nouveau.app"));
    const QStringList names = NamesIn(folder.path());

    const ChildEnd end = RunInChild([&] {
        if (!DenyUnnamedFiles())
            return 3;
        KillWriterPast(4096);
        flag.setHidden(added, true);
        return 0;
    });
    ASSERT_NE(end.code, 3) << "unnamed files could not be denied";
    ASSERT_EQ(end.signal, SIGKILL) << "the writer was killed part-way";
    EXPECT_EQ(list(), before);
    QStringList left = NamesIn(folder.path());
    for (const QString& name : names)
        left.removeOne(name);
    ASSERT_EQ(left.size(), 1) << "the killed save left its temporary file";
    const QString leftover = folder.path() + QLatin1Char('/') + left.first();
    EXPECT_EQ(QFileInfo(leftover).size(), 4096);

    // Aged as a leftover found by a later session is.
    const timeval anHourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(leftover).constData(), anHourAgo), 0);
    flag.setHidden(bundle(QStringLiteral("Autre.app")), true);
    EXPECT_EQ(list(), before + "Autre.app\n");
    EXPECT_FALSE(QFile::exists(leftover)) << "the next save removes it";
    QStringList expected = names + QStringList{"Autre.app"};
    expected.sort();
    EXPECT_EQ(NamesIn(folder.path()), expected);
}

} // namespace
