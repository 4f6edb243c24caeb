#include "platform/core/file_replacement.h"
#include "platform/system/hidden_flag.h"
#include "support/child_within.h"
#include "support/contended_saves.h"
#include "support/doubles.h"
#include "support/failing_writes.h"
#include "support/other_accounts.h"
#include "support/system_call_trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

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

TEST_F(DotHidden, AListThatIsNotAPlainFileOfTheFolderIsLeftAloneAndLogged)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/notes");
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep\n");
    }
    const QString list = folder.path() + QStringLiteral("/.hidden");
    const QString refused = QStringLiteral("Erreur sauvegarde liste .hidden: ") + list + QStringLiteral(": ");
    ASSERT_TRUE(QFile::link(outside, list));
    LogCapture log;
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("keep\n")) << "a linked list would write outside the folder";
    EXPECT_EQ(log.lines, QStringList{refused + QStringLiteral("lien symbolique, laissé tel quel")});

    QFile::remove(list);
    const QString dangling = elsewhere.path() + QStringLiteral("/created");
    ASSERT_TRUE(QFile::link(dangling, list));
    log.lines.clear();
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_FALSE(QFile::exists(dangling)) << "a dangling link would create a file outside the folder";
    EXPECT_EQ(log.lines, QStringList{refused + QStringLiteral("lien symbolique, laissé tel quel")});

    QFile::remove(list);
    QDir().mkdir(list);
    log.lines.clear();
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_TRUE(QFileInfo(list).isDir());
    EXPECT_EQ(log.lines, QStringList{refused + QStringLiteral("pas un fichier ordinaire, laissé tel quel")});

    QDir().rmdir(list);
    ASSERT_EQ(mkfifo(QFile::encodeName(list).constData(), 0644), 0);
    log.lines.clear();
    flag.setHidden(bundle(QStringLiteral("Mail.app")), true);
    EXPECT_EQ(log.lines, QStringList{refused + QStringLiteral("pas un fichier ordinaire, laissé tel quel")})
        << "a pipe is neither read nor replaced";
}

// A folder others may write to (a group's applications folder) may have its
// list swapped for a link at any moment; here at the worst ones, made
// certain by stopping the save at its system calls.
TEST_F(DotHidden, AListSwappedForALinkDuringTheSaveCarriesNothingInOrOutOfTheFolder)
{
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "system calls cannot be traced here";
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + QStringLiteral("/secret");
    const QByteArray listPath = QFile::encodeName(folder.path() + QStringLiteral("/.hidden"));
    const auto swapForLink = [&] {
        unlink(listPath.constData());
        symlink(QFile::encodeName(outside).constData(), listPath.constData());
    };
    const auto putBackAFile = [&] {
        unlink(listPath.constData());
        QFile planted(QFile::decodeName(listPath));
        if (planted.open(QIODevice::WriteOnly))
            planted.write("Planted.app\n");
    };
    enum class When { ListOpened, ListRead };
    const struct {
        const char* what;
        When swap;
        bool putBack; // a plain file back in the list's place once the list was read
        QByteArray listAfter; // "<link>" while the link is there
    } rows[] = {
        {"a link swapped in once the list was read: the write does not follow it", When::ListRead, false,
         "<link>"},
        {"a link swapped in as the list is opened, a file put back after: nothing from outside is read into it",
         When::ListOpened, true, "<link>"},
    };
    for (const auto& row : rows) {
        unlink(listPath.constData());
        writeList("Other.app\n");
        {
            QFile secret(outside);
            ASSERT_TRUE(secret.open(QIODevice::WriteOnly | QIODevice::Truncate));
            secret.write("secret\n");
        }
        const QString mail = bundle(QStringLiteral("Mail.app"));
        int listDescriptor = -1;
        bool read = false;
        bool swapped = false;
        const ChildEnd end = RunTracingSystemCalls(
            [&] {
                LogCapture log;
                flag.setHidden(mail, true);
                const QString refused = QStringLiteral("Erreur sauvegarde liste .hidden: ")
                                        + QFile::decodeName(listPath) + QStringLiteral(": ");
                return log.lines.size() == 1 && log.lines[0].startsWith(refused) ? 0 : 2;
            },
            [&](const TracedCall& call) {
                if (call.leaving) {
                    if (call.number == SYS_openat && call.path == listPath)
                        listDescriptor = int(call.result);
                    if (call.number == SYS_read && call.descriptor == listDescriptor && call.result == 0)
                        read = true;
                    return;
                }
                if (!swapped && row.swap == When::ListOpened && call.number == SYS_openat && call.path == listPath) {
                    swapForLink();
                    swapped = true;
                } else if (read && call.path == listPath && (row.swap == When::ListRead || row.putBack)) {
                    row.swap == When::ListRead ? swapForLink() : putBackAFile();
                    swapped = true;
                    read = false;
                }
            });
        ASSERT_TRUE(end.exited) << row.what << ": signal " << end.signal;
        ASSERT_TRUE(swapped) << row.what << ": the save never reached the moment of the swap";
        EXPECT_EQ(end.code, 0) << row.what << ": the refusal is logged once";
        QFile secret(outside);
        ASSERT_TRUE(secret.open(QIODevice::ReadOnly));
        EXPECT_EQ(secret.readAll(), QByteArray("secret\n")) << row.what << ": written through the link";
        EXPECT_EQ(QFileInfo(QFile::decodeName(listPath)).isSymLink() ? QByteArray("<link>") : list(),
                  row.listAfter)
            << row.what;
    }
}

// What file managers do: the list stays its owner's and its group's; an
// account that may not give it to them still saves, and says so.
TEST_F(DotHidden, TheListKeepsItsOwnerAndGroupWhereTheSystemAllows)
{
    if (!CanGiveFilesAway())
        GTEST_SKIP() << "giving files to other accounts takes root";
    // A group's applications folder.
    const QByteArray shared = QFile::encodeName(folder.path());
    ASSERT_EQ(chown(shared.constData(), 0, kSharedGroup), 0);
    ASSERT_EQ(chmod(shared.constData(), 0775), 0);
    const QByteArray listPath = QFile::encodeName(folder.path() + QStringLiteral("/.hidden"));
    const QString mail = bundle(QStringLiteral("Mail.app"));
    const struct {
        const char* what;
        bool asMember; // else as root
        uid_t ownerAfter;
        QStringList logged;
    } rows[] = {
        {"root keeps both", false, kOtherOwner, {}},
        {"a member of the group keeps the group and says the owner was not kept", true, kUser,
         {QStringLiteral("Fichier remplacé sans garder son propriétaire (uid 4201) : ")
          + QFile::decodeName(listPath)}},
    };
    for (const auto& row : rows) {
        unlink(listPath.constData());
        writeList("Other.app\n");
        ASSERT_EQ(chown(listPath.constData(), kOtherOwner, kSharedGroup), 0);
        ASSERT_EQ(chmod(listPath.constData(), 0664), 0);
        const ChildEnd end = RunInChild([&] {
            if (row.asMember && !BecomeAccount(kUser, kUserGroup, {kSharedGroup}))
                return 3;
            LogCapture log;
            flag.setHidden(mail, true);
            return log.lines == row.logged ? 0 : 2;
        });
        ASSERT_TRUE(end.exited) << row.what;
        ASSERT_NE(end.code, 3) << row.what << ": the child could not become the account";
        EXPECT_EQ(end.code, 0) << row.what << ": not the log lines expected";
        EXPECT_EQ(list(), QByteArray("Other.app\nMail.app\n")) << row.what;
        struct stat status {};
        ASSERT_EQ(lstat(listPath.constData(), &status), 0);
        EXPECT_EQ(status.st_uid, row.ownerAfter) << row.what;
        EXPECT_EQ(status.st_gid, kSharedGroup) << row.what << ": the list passed to another group";
        EXPECT_EQ(status.st_mode & 07777, 0664u) << row.what;
    }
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

// Two launchers hiding applications of one folder at the same moment: each
// change applies to the list as the other left it.
TEST_F(DotHidden, TwoLaunchersHidingAtOnceLoseNoName)
{
    constexpr int kHides = 40;
    writeList("notes.txt\n");
    QStringList expected{QStringLiteral("notes.txt")};
    QStringList first;
    QStringList second;
    for (int i = 0; i < kHides; ++i) {
        first << bundle(QStringLiteral("Premier %1.app").arg(i));
        second << bundle(QStringLiteral("Second %1.app").arg(i));
        expected << QFileInfo(first.last()).fileName() << QFileInfo(second.last()).fileName();
    }
    const QString overtaken = QStringLiteral("Erreur sauvegarde liste .hidden: ") + folder.path()
                              + QStringLiteral("/.hidden: replaced by other saves at each of %1 tries")
                                    .arg(platform::kUpdateTries);
    const auto hider = [&](const QStringList& bundles) {
        return [&, bundles] {
            LogCapture log;
            for (const QString& bundle : bundles) {
                const bool saved = SaveDespiteAnotherSaving([&] {
                    log.lines.clear();
                    flag.setHidden(bundle, true);
                    return SaveTryLogged(log.lines, overtaken);
                });
                if (!saved)
                    return 2;
            }
            return 0;
        };
    };
    for (const ChildEnd& end : RunInChildrenAtOnce({hider(first), hider(second)}))
        EXPECT_TRUE(end.exited && end.code == 0) << "a save failed";
    const QByteArray after = list();
    ASSERT_TRUE(after.endsWith('\n'));
    QStringList lines = QString::fromUtf8(after.chopped(1)).split(QLatin1Char('\n'));
    lines.sort();
    expected.sort();
    EXPECT_EQ(lines, expected) << "every name listed once";
}

// Another process holding the folder's lock for good (another account, a
// stopped program) does not veto the hide: after the wait, timed on the
// platform clock, the list is updated without the lock, and the log says so.
TEST_F(DotHidden, AListLockedByAnotherProcessForGoodIsUpdatedWithoutTheLock)
{
    writeList("notes.txt\n");
    const QString mail = bundle(QStringLiteral("Mail.app"));
    SteppingClock clock(5000);
    LogCapture log;
    {
        const LockHolder other(folder.path(), std::chrono::minutes(1));
        ASSERT_TRUE(other.holding());
        flag.setHidden(mail, true);
        EXPECT_EQ(list(), QByteArray("notes.txt\nMail.app\n"));
        EXPECT_FALSE(other.lettingGo());
    }
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Verrou du dossier non obtenu en %1 ms, mise à jour sans lui : ")
                                         .arg(platform::kUpdateLockWaitMs)
                                     + folder.path() + QStringLiteral("/.hidden")});
    EXPECT_LE(clock.now, qint64(platform::kUpdateLockWaitMs) * 1000 + 2 * clock.step);
}

} // namespace
