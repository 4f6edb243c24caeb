#include "platform/core/errors.h"
#include "platform/core/file_replacement.h"
#include "platform/core/file_stamp.h"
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
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

class FileReplacement : public testing::Test {
protected:
    QString path(const QString& name) const { return folder.path() + QLatin1Char('/') + name; }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("<none>");
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    static mode_t modeOf(const QString& file)
    {
        struct stat status {};
        lstat(QFile::encodeName(file).constData(), &status);
        return status.st_mode;
    }
    static void age(const QString& file, time_t seconds)
    {
        const timeval then[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
        ASSERT_EQ(utimes(QFile::encodeName(file).constData(), then), 0);
    }

    // Replaces `file` with 64 KB in a child killed after 4 KB; the name of
    // the temporary file it leaves.
    QString killedSave(const QString& file)
    {
        const QStringList before = NamesIn(folder.path());
        const ChildEnd end = RunInChild([&] {
            KillWriterPast(4096);
            platform::ReplaceFile(file, QByteArray(64 * 1024, 'n'));
            return 0;
        });
        EXPECT_EQ(end.signal, SIGKILL);
        QStringList left = NamesIn(folder.path());
        for (const QString& name : before)
            left.removeOne(name);
        EXPECT_EQ(left.size(), 1);
        return left.isEmpty() ? QString() : left.first();
    }

    QTemporaryDir folder;
};

TEST_F(FileReplacement, ReplacesTheWholeFileAndKeepsItsPermissionBits)
{
    const QString file = path("liste");
    write(file, QByteArray(100'000, 'a'));
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0604), 0);
    platform::ReplaceFile(file, "court\n");
    EXPECT_EQ(read(file), QByteArray("court\n"));
    EXPECT_EQ(modeOf(file) & 07777, 0604u);

    const mode_t mask = umask(022);
    platform::ReplaceFile(path("nouveau"), QByteArray());
    umask(mask);
    EXPECT_EQ(read(path("nouveau")), QByteArray());
    EXPECT_EQ(modeOf(path("nouveau")) & 07777, 0644u) << "a new file is made as any other, through the umask";
    EXPECT_EQ(NamesIn(folder.path()), (QStringList{"liste", "nouveau"}));
}

TEST_F(FileReplacement, AFailureLeavesTheOriginalByteForByteAndRaisesTheCause)
{
    const QByteArray original = "ligne une\nligne deux\n";
    const struct {
        const char* what;
        std::function<bool()> makeWritesFail; // run in the child
        int expected;
    } rows[] = {
        {"the disk full part-way", [] { FailWritesPast(10'000); return true; }, EFBIG},
        {"nothing fits at all", [] { FailWritesPast(0); return true; }, EFBIG},
        {"a read-only folder", [this] { return MakeFolderReadOnly(folder.path()); }, EROFS},
    };
    const QString file = path("liste");
    for (const auto& row : rows) {
        write(file, original);
        const ChildEnd end = RunInChild([&] {
            if (!row.makeWritesFail())
                return 3;
            try {
                platform::ReplaceFile(file, QByteArray(50'000, 'x'));
            } catch (const IOError& error) {
                return error.errorNumber() == row.expected && error.message().startsWith(file + ": ") ? 0 : 2;
            }
            return 1;
        });
        ASSERT_TRUE(end.exited) << row.what << ": signal " << end.signal;
        ASSERT_NE(end.code, 3) << row.what << ": the folder could not be made read-only";
        EXPECT_EQ(end.code, 0) << row.what << (end.code == 1 ? ": nothing raised" : ": another cause raised");
        EXPECT_EQ(read(file), original) << row.what;
        EXPECT_EQ(NamesIn(folder.path()), QStringList{"liste"}) << row.what << ": the temporary file is removed";
    }
}

TEST_F(FileReplacement, SomethingElseInTheFilesPlaceIsLeftAsItIs)
{
    const QString file = path("liste");
    ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    try {
        platform::ReplaceFile(file, "x");
        ADD_FAILURE() << "a pipe was replaced";
    } catch (const IOError& error) {
        EXPECT_EQ(error.errorNumber(), EINVAL);
    }
    EXPECT_TRUE(S_ISFIFO(modeOf(file)));

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    EXPECT_THROW(platform::ReplaceFile(file, "x"), IOError);
    EXPECT_TRUE(QFileInfo(file).isDir());
    EXPECT_EQ(NamesIn(folder.path()), QStringList{"liste"});
}

TEST_F(FileReplacement, ALinkStaysALinkAndTheFileItLeadsToIsReplaced)
{
    // A dotfile manager's chain: an absolute link to a relative one.
    QDir().mkdir(path("depot"));
    write(path("depot/reglages"), "ancien");
    ASSERT_EQ(chmod(QFile::encodeName(path("depot/reglages")).constData(), 0600), 0);
    ASSERT_EQ(symlink("reglages", QFile::encodeName(path("depot/relatif")).constData()), 0);
    ASSERT_TRUE(QFile::link(path("depot/relatif"), path("lien")));

    platform::ReplaceFile(path("lien"), "nouveau");
    EXPECT_TRUE(S_ISLNK(modeOf(path("lien"))));
    EXPECT_TRUE(S_ISLNK(modeOf(path("depot/relatif"))));
    EXPECT_EQ(read(path("depot/reglages")), QByteArray("nouveau"));
    EXPECT_EQ(modeOf(path("depot/reglages")) & 07777, 0600u);
    EXPECT_EQ(NamesIn(folder.path()), (QStringList{"depot", "lien"}));
    EXPECT_EQ(NamesIn(path("depot")), (QStringList{"reglages", "relatif"})) << "written beside the final file";

    // A link to a file yet to be made makes it.
    ASSERT_TRUE(QFile::link(path("depot/futur"), path("lien-futur")));
    platform::ReplaceFile(path("lien-futur"), "premier");
    EXPECT_EQ(read(path("depot/futur")), QByteArray("premier"));
    EXPECT_TRUE(S_ISLNK(modeOf(path("lien-futur"))));

    // A loop of links is no file.
    ASSERT_TRUE(QFile::link(path("boucle"), path("boucle")));
    try {
        platform::ReplaceFile(path("boucle"), "x");
        ADD_FAILURE() << "a loop of links was written";
    } catch (const IOError& error) {
        EXPECT_EQ(error.errorNumber(), ELOOP);
    }
}

TEST_F(FileReplacement, WithLinksRefusedALinkAndTheFileItLeadsToAreLeftAsTheyAre)
{
    // A link put in a shared folder's list's place by another account.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path() + "/notes";
    write(outside, "keep\n");
    ASSERT_TRUE(QFile::link(outside, path(".hidden")));
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/created", path("dangling")));
    for (const QString& link : {path(".hidden"), path("dangling")}) {
        try {
            platform::ReplaceFile(link, "Y.app\n", platform::Links::Refuse);
            ADD_FAILURE() << "a refused link was followed: " << link.toStdString();
        } catch (const IOError& error) {
            EXPECT_EQ(error.errorNumber(), EINVAL);
        }
        EXPECT_TRUE(S_ISLNK(modeOf(link)));
    }
    EXPECT_EQ(read(outside), QByteArray("keep\n"));
    EXPECT_EQ(NamesIn(elsewhere.path()), QStringList{"notes"}) << "nothing is created outside the folder";
    EXPECT_EQ(NamesIn(folder.path()), (QStringList{".hidden", "dangling"}));

    platform::ReplaceFile(path("liste"), "nouveau", platform::Links::Refuse);
    EXPECT_EQ(read(path("liste")), QByteArray("nouveau")) << "a plain file is written as ever";
}

TEST_F(FileReplacement, AKilledSaveLeavesTheOriginalAndOnlyItsOwnOldLeftoversAreRemoved)
{
    const QString file = path(".hidden");
    write(file, "Dossier privé\n");
    const QString old = killedSave(file);
    EXPECT_EQ(read(file), QByteArray("Dossier privé\n"));
    EXPECT_EQ(QFileInfo(path(old)).size(), 4096);
    const QString fresh = killedSave(file);
    const QString locked = killedSave(file);
    const QString otherFiles = killedSave(path("notes.txt"));
    for (const QString& name : {old, locked, otherFiles})
        age(path(name), 3600);
    // Look-alikes of other programs' or the user's making.
    const QString longer = old + "x";
    const QString shorter = old.chopped(1);
    write(path(longer), "a");
    write(path(shorter), "a");
    age(path(longer), 3600);
    age(path(shorter), 3600);
    // A save still running elsewhere holds its lock.
    const int held = open(QFile::encodeName(path(locked)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    platform::ReplaceFile(file, "Dossier privé\nY.app\n");
    close(held);
    EXPECT_EQ(read(file), QByteArray("Dossier privé\nY.app\n"));
    EXPECT_FALSE(QFile::exists(path(old))) << "an old unlocked leftover is removed";
    EXPECT_TRUE(QFile::exists(path(fresh))) << "a recent one may be a save under way";
    EXPECT_TRUE(QFile::exists(path(locked))) << "a locked one is a save under way";
    EXPECT_TRUE(QFile::exists(path(otherFiles))) << "another file's saves are its own business";
    EXPECT_TRUE(QFile::exists(path(longer)));
    EXPECT_TRUE(QFile::exists(path(shorter)));
}

// What file managers and editors do: the replaced file stays its owner's and
// its group's where the system allows, and a save that cannot keep them
// still happens, saying so.
TEST_F(FileReplacement, TheOwnerAndGroupAreKeptWhereTheSystemAllowsAndWhatIsNotIsLogged)
{
    if (!CanGiveFilesAway())
        GTEST_SKIP() << "giving files to other accounts takes root";
    // Everyone may write in the folder, as a group may in a shared one.
    ASSERT_EQ(chmod(QFile::encodeName(folder.path()).constData(), 0777), 0);
    struct Account {
        uid_t uid;
        gid_t gid;
        std::vector<gid_t> groups;
    };
    const struct {
        const char* what;
        std::optional<Account> as; // nothing: root
        uid_t owner;
        gid_t group;
        mode_t mode;
        uid_t ownerAfter;
        gid_t groupAfter;
        mode_t modeAfter;
        const char* lost; // what the log line says was not kept
    } rows[] = {
        {"root keeps both", std::nullopt, kOtherOwner, kSharedGroup, 0664, kOtherOwner, kSharedGroup, 0664, nullptr},
        {"root keeps both and the set-id bits", std::nullopt, kOtherOwner, kSharedGroup, 06775, kOtherOwner,
         kSharedGroup, 06775, nullptr},
        {"a member of its group keeps the group, not the owner nor the set-user bit",
         Account{kUser, kUserGroup, {kSharedGroup}}, kOtherOwner, kSharedGroup, 06775, kUser, kSharedGroup, 02775,
         "son propriétaire (uid 4201)"},
        {"an account outside its group keeps neither", Account{kUser, kUserGroup, {}}, kOtherOwner, kSharedGroup,
         0664, kUser, kUserGroup, 0664, "son propriétaire (uid 4201) ni son groupe (gid 4202)"},
        {"its owner, out of its group, keeps the owner, not the group nor the set-group bit",
         Account{kUser, kUserGroup, {}}, kUser, kSharedGroup, 02775, kUser, kUserGroup, 0775, "son groupe (gid 4202)"},
        {"its owner, of its group, has nothing to say", Account{kUser, kUserGroup, {}}, kUser, kUserGroup, 0640, kUser,
         kUserGroup, 0640, nullptr},
    };
    const QString file = path("liste");
    const QByteArray native = QFile::encodeName(file);
    for (const auto& row : rows) {
        write(file, "ancien\n");
        // The mode after the owner: a change of owner clears set-id bits.
        ASSERT_EQ(chown(native.constData(), row.owner, row.group), 0) << row.what;
        ASSERT_EQ(chmod(native.constData(), row.mode), 0) << row.what;
        const ChildEnd end = RunInChild([&] {
            if (row.as && !BecomeAccount(row.as->uid, row.as->gid, row.as->groups))
                return 3;
            LogCapture log;
            platform::ReplaceFile(file, "nouveau\n");
            const QStringList expected =
                row.lost ? QStringList{QStringLiteral("Fichier remplacé sans garder ") + QString::fromUtf8(row.lost)
                                       + QStringLiteral(" : ") + file}
                         : QStringList{};
            return log.lines == expected ? 0 : 2;
        });
        ASSERT_TRUE(end.exited) << row.what << ": signal " << end.signal;
        ASSERT_NE(end.code, 3) << row.what << ": the child could not become the account";
        EXPECT_EQ(end.code, 0) << row.what << (end.code == 2 ? ": not the log line expected" : ": the save failed");
        struct stat status {};
        ASSERT_EQ(lstat(native.constData(), &status), 0) << row.what;
        EXPECT_EQ(status.st_uid, row.ownerAfter) << row.what;
        EXPECT_EQ(status.st_gid, row.groupAfter) << row.what;
        EXPECT_EQ(status.st_mode & 07777, row.modeAfter) << row.what;
        EXPECT_EQ(read(file), QByteArray("nouveau\n")) << row.what;
        EXPECT_EQ(NamesIn(folder.path()), QStringList{"liste"}) << row.what;
    }
}

// A power cut after the rename must find the new bytes under the name: they
// are synced before the name is given to them, and the name after.
TEST_F(FileReplacement, TheNewBytesReachTheDiskBeforeTheirName)
{
    if (!CanTraceSystemCalls())
        GTEST_SKIP() << "system calls cannot be traced here";
    const QString file = path("liste");
    write(file, "ancien\n");
    std::map<int, QByteArray> opened; // descriptor -> path
    QStringList steps;
    const auto step = [&](const QString& what) {
        if (steps.isEmpty() || steps.last() != what)
            steps.append(what);
    };
    const ChildEnd end = RunTracingSystemCalls(
        [&] {
            platform::ReplaceFile(file, QByteArray(100'000, 'n'));
            return 0;
        },
        [&](const TracedCall& call) {
            if (call.leaving) {
                if (call.number == SYS_openat && call.result >= 0)
                    opened[int(call.result)] = call.path;
                if (call.number == SYS_close)
                    opened.erase(call.descriptor);
                return;
            }
            const QString named = call.descriptor >= 0 && opened.count(call.descriptor)
                                      ? QFile::decodeName(opened[call.descriptor])
                                      : QString();
            const bool temporary = named.startsWith(path(".liste.moxel-save-"));
            if (call.number == SYS_write && temporary)
                step("write the new file");
            if ((call.number == SYS_fsync || call.number == SYS_fdatasync) && temporary)
                step("sync the new file");
            if ((call.number == SYS_fsync || call.number == SYS_fdatasync) && named == folder.path())
                step("sync the folder");
            const bool renaming = call.number == SYS_renameat || call.number == SYS_renameat2
#ifdef SYS_rename
                                  || call.number == SYS_rename
#endif
                ;
            if (renaming && QFile::decodeName(call.secondPath) == file)
                step("rename it over the old one");
        });
    ASSERT_TRUE(end.exited) << "signal " << end.signal;
    ASSERT_EQ(end.code, 0);
    EXPECT_EQ(steps, (QStringList{"write the new file", "sync the new file", "rename it over the old one",
                                  "sync the folder"}));
    EXPECT_EQ(read(file), QByteArray(100'000, 'n'));
}

TEST(FailingWrites, AChildWhoseBodyThrowsEndsThereAndTheTestGoesOnAlone)
{
    const pid_t parent = getpid();
    const ChildEnd end = RunInChild([]() -> int { throw IOError("disk full", EFBIG); });
    ASSERT_EQ(getpid(), parent) << "the child went on with the test";
    EXPECT_TRUE(end.exited);
    EXPECT_EQ(end.code, kChildThrew);
}

// ---- Updates: read, composed and replaced under the folder's lock ----------------

std::optional<QByteArray> appended(const std::optional<QByteArray>& current, const QByteArray& line)
{
    return current.value_or(QByteArray()) + line;
}

TEST_F(FileReplacement, AnUpdateComposesFromWhatTheFileHoldsOrLeavesItAsItIs)
{
    const QString file = path("liste");
    std::optional<QByteArray> seen = "unset";
    platform::UpdateFile(file, 1024, [&](const std::optional<QByteArray>& current) {
        seen = current;
        return appended(current, "un\n");
    });
    EXPECT_EQ(seen, std::nullopt) << "no file";
    platform::UpdateFile(file, 1024, [&](const std::optional<QByteArray>& current) {
        seen = current;
        return appended(current, "deux\n");
    });
    EXPECT_EQ(seen, QByteArray("un\n"));
    EXPECT_EQ(read(file), QByteArray("un\ndeux\n"));

    age(file, 3600);
    const QFileInfo before(file);
    platform::UpdateFile(file, 1024, [](const std::optional<QByteArray>&) { return std::optional<QByteArray>(); });
    EXPECT_THROW(platform::UpdateFile(file, 1024,
                                      [](const std::optional<QByteArray>&) -> std::optional<QByteArray> {
                                          throw IOError("nothing to write");
                                      }),
                 IOError);
    const QFileInfo after(file);
    EXPECT_EQ(after.lastModified(), before.lastModified()) << "left as it was";
    EXPECT_EQ(read(file), QByteArray("un\ndeux\n"));
    EXPECT_EQ(NamesIn(folder.path()), QStringList{"liste"});
}

TEST_F(FileReplacement, AnUpdateReadsOnlyARegularFileWithinItsBound)
{
    QTemporaryDir elsewhere;
    write(elsewhere.path() + "/cible", "ailleurs\n");
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        platform::Links links;
        int expected;
    } rows[] = {
        {"a file past the bound", [](const QString& file) { write(file, QByteArray(1025, 'x')); },
         platform::Links::Follow, EFBIG},
        {"a pipe", [](const QString& file) { ASSERT_EQ(mkfifo(QFile::encodeName(file).constData(), 0600), 0); },
         platform::Links::Follow, EINVAL},
        {"a folder", [](const QString& file) { ASSERT_TRUE(QDir().mkdir(file)); }, platform::Links::Follow, EISDIR},
        {"a refused link", [&](const QString& file) { ASSERT_TRUE(QFile::link(elsewhere.path() + "/cible", file)); },
         platform::Links::Refuse, EINVAL},
    };
    for (const auto& row : rows) {
        const QString file = path(row.what);
        row.make(file);
        bool composed = false;
        const std::optional<int> status = RunInChildWithin(
            [&] {
                try {
                    platform::UpdateFile(
                        file, 1024,
                        [&](const std::optional<QByteArray>& current) {
                            composed = true;
                            return appended(current, "y\n");
                        },
                        row.links);
                } catch (const IOError& error) {
                    const bool named = error.message().startsWith(file + ": ");
                    return !composed && error.errorNumber() == row.expected && named ? 0 : 2;
                }
                return 1;
            },
            std::chrono::seconds(5));
        EXPECT_EQ(status, std::optional(0)) << row.what;
    }
    EXPECT_EQ(read(elsewhere.path() + "/cible"), QByteArray("ailleurs\n"));
    EXPECT_EQ(read(path("a file past the bound")), QByteArray(1025, 'x'));
}

// Another update in the same folder holds its lock from its read to its
// replacement, for milliseconds: this one waits for it. The wait is timed on
// the platform clock, still here: it lasts until the other one lets go.
TEST_F(FileReplacement, AnUpdateWaitsForAnotherOneToLetGo)
{
    const QString file = path("liste");
    write(file, "un\n");
    FakeClock clock;
    LogCapture log;
    bool afterItLetGo = false;
    {
        const LockHolder other(folder.path(), std::chrono::milliseconds(300));
        ASSERT_TRUE(other.holding());
        platform::UpdateFile(file, 1024, [](const std::optional<QByteArray>& current) {
            return appended(current, "deux\n");
        });
        afterItLetGo = other.lettingGo();
    }
    EXPECT_TRUE(afterItLetGo) << "came back before the other one let go";
    EXPECT_EQ(read(file), QByteArray("un\ndeux\n"));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

// A holder past the wait is no update of ours (a stopped program, another
// account): the update waits kUpdateLockWaitMs on the platform clock, then
// goes on without the lock, reading and composing as usual, and says so.
TEST_F(FileReplacement, AnUpdateGoesOnWithoutALockHeldPastTheWait)
{
    const QString file = path("liste");
    for (const bool exists : {true, false}) {
        QFile::remove(file);
        if (exists)
            write(file, "un\n");
        SteppingClock clock(5000);
        LogCapture log;
        std::optional<QByteArray> seen;
        {
            const LockHolder other(folder.path(), std::chrono::minutes(1));
            ASSERT_TRUE(other.holding());
            platform::UpdateFile(file, 1024, [&](const std::optional<QByteArray>& current) {
                seen = current;
                return appended(current, "deux\n");
            });
            EXPECT_FALSE(other.lettingGo());
        }
        EXPECT_EQ(seen, exists ? std::optional<QByteArray>("un\n") : std::nullopt);
        EXPECT_EQ(read(file), exists ? QByteArray("un\ndeux\n") : QByteArray("deux\n"));
        EXPECT_EQ(log.lines, QStringList{QStringLiteral("Verrou du dossier non obtenu en %1 ms, mise à jour sans lui : ")
                                             .arg(platform::kUpdateLockWaitMs)
                                         + file});
        // The clock moved a step at each reading: the wait and one step more.
        EXPECT_GE(clock.now, qint64(platform::kUpdateLockWaitMs) * 1000);
        EXPECT_LE(clock.now, qint64(platform::kUpdateLockWaitMs) * 1000 + 2 * clock.step);
        EXPECT_EQ(NamesIn(folder.path()), QStringList{"liste"});
    }
}

// Another update may come between the read and the replacement (one that
// went on without the folder's lock, or that lock's holder while this one
// goes on without it): the file is read and composed again, and both
// changes stay. So too when there was no file and another update made one.
TEST_F(FileReplacement, AFileReplacedDuringAnUpdateIsReadAndComposedAgain)
{
    const QString file = path("liste");
    const struct {
        const char* what;
        bool folderHeld;
        std::optional<QByteArray> before;
    } rows[] = {
        {"the folder's lock had", false, QByteArray("un\n")},
        {"the folder's lock held by another process", true, QByteArray("un\n")},
        {"no file at first", false, std::nullopt},
    };
    for (const auto& row : rows) {
        QFile::remove(file);
        if (row.before)
            write(file, *row.before);
        SteppingClock clock(5000);
        LogCapture log;
        QList<std::optional<QByteArray>> seen;
        {
            std::optional<LockHolder> other;
            if (row.folderHeld)
                other.emplace(folder.path(), std::chrono::minutes(1));
            ASSERT_TRUE(!row.folderHeld || other->holding());
            platform::UpdateFile(file, 1024, [&](const std::optional<QByteArray>& current) {
                seen.append(current);
                // The other update, once, in the midst of this one.
                if (seen.size() == 1) {
                    const ChildEnd end = RunInChild([&] {
                        platform::ReplaceFile(file, current.value_or("") + "autre\n");
                        return 0;
                    });
                    EXPECT_TRUE(end.exited && end.code == 0);
                }
                return appended(current, "deux\n");
            });
        }
        const QByteArray first = row.before.value_or("");
        EXPECT_EQ(seen, (QList<std::optional<QByteArray>>{row.before, first + "autre\n"})) << row.what;
        EXPECT_EQ(read(file), first + "autre\ndeux\n") << row.what;
        EXPECT_EQ(log.lines.size(), row.folderHeld ? 1 : 0) << row.what;
        EXPECT_EQ(NamesIn(folder.path()), QStringList{"liste"}) << row.what << ": no temporary file left";
    }
}

// Another update replacing the file holds that file's lock from its check
// to its rename: this one, come to its own check meanwhile, waits for it,
// finds the file replaced, and reads and composes again. The wait is timed
// on the platform clock, still here: it lasts until the other one lets go.
TEST_F(FileReplacement, AReplacementWaitsForAnotherOneOfTheSameFile)
{
    const QString file = path("liste");
    write(file, "un\n");
    FakeClock clock;
    LogCapture log;
    QList<std::optional<QByteArray>> seen;
    {
        // Read "un" before this update, and replaces the file once 300 ms have passed.
        const LockHolder other(file, std::chrono::milliseconds(300),
                               [&] { platform::ReplaceFile(file, "un\nautre\n"); });
        ASSERT_TRUE(other.holding());
        platform::UpdateFile(file, 1024, [&](const std::optional<QByteArray>& current) {
            seen.append(current);
            return appended(current, "deux\n");
        });
        EXPECT_TRUE(other.lettingGo()) << "came back before the other one let go";
    }
    EXPECT_EQ(seen, (QList<std::optional<QByteArray>>{QByteArray("un\n"), QByteArray("un\nautre\n")}));
    EXPECT_EQ(read(file), QByteArray("un\nautre\ndeux\n"));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

// A file's lock held past the wait is no update of ours, which holds it only
// for a check and a rename: the file is replaced without it, and the log
// says so.
TEST_F(FileReplacement, AFilesLockHeldPastTheWaitIsNoVeto)
{
    const QString file = path("liste");
    write(file, "un\n");
    SteppingClock clock(5000);
    LogCapture log;
    {
        const LockHolder other(file, std::chrono::minutes(1));
        ASSERT_TRUE(other.holding());
        platform::UpdateFile(file, 1024, [](const std::optional<QByteArray>& current) {
            return appended(current, "deux\n");
        });
        EXPECT_FALSE(other.lettingGo());
    }
    EXPECT_EQ(read(file), QByteArray("un\ndeux\n"));
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("Verrou du fichier non obtenu en %1 ms, remplacé sans lui : ")
                                         .arg(platform::kReplaceLockWaitMs)
                                     + file});
    EXPECT_GE(clock.now, qint64(platform::kReplaceLockWaitMs) * 1000);
    EXPECT_LE(clock.now, qint64(platform::kReplaceLockWaitMs) * 1000 + 2 * clock.step);
}

// A file written in place, as other programs may, counts as changed too;
// one replaced at every try fails the update at last, the file as the other
// writer left it.
TEST_F(FileReplacement, AnUpdateOvertakenAtEveryTryFails)
{
    const QString file = path("liste");
    write(file, "un\n");
    int composed = 0;
    try {
        platform::UpdateFile(file, 1024, [&](const std::optional<QByteArray>& current) {
            ++composed;
            // Grows in place: another size, whatever the time stamps' grain.
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::Append));
            out.write("x");
            return appended(current, "deux\n");
        });
        ADD_FAILURE() << "no failure";
    } catch (const IOError& error) {
        EXPECT_EQ(error.errorNumber(), EAGAIN);
        EXPECT_EQ(error.message(), file + QStringLiteral(": replaced by other saves at each of %1 tries")
                                              .arg(platform::kUpdateTries));
    }
    EXPECT_EQ(composed, platform::kUpdateTries);
    EXPECT_EQ(read(file), "un\n" + QByteArray(platform::kUpdateTries, 'x'));
    EXPECT_EQ(NamesIn(folder.path()), QStringList{"liste"});
}

// A file rewritten in place with its size kept, twice within one tick of
// the file system's clock, keeps its stamp: the update that read between
// the two writes reads the file again before its rename, and composes again
// from the second write. The writer here writes through a shared mapping,
// whose page stays writable once dirty: its second write changes no time
// stamp at all, whatever the clock's grain.
TEST_F(FileReplacement, AFileRewrittenInPlaceKeepingItsStampIsReadAndComposedAgain)
{
    const QString file = path("liste");
    constexpr qint64 kBound = 1024;
    const QByteArray large(300 * 1024, 'a');
    const struct {
        const char* what;
        QByteArray before;
        QByteArray first;
        QByteArray second;
        qint64 bound = kBound;
    } rows[] = {
        {"a short list", "un\ndeux\n", "UN\ndeux\n", "UN\nDEUX\n"},
        {"a file at its bound, its last byte rewritten", QByteArray(kBound, 'a'), QByteArray(kBound - 1, 'b') + 'c',
         QByteArray(kBound - 1, 'b') + 'd'},
        {"a file of 300 KB, one byte in its middle rewritten", large, QByteArray(large).replace(0, 1, "b"),
         QByteArray(large).replace(0, 1, "b").replace(150 * 1024, 1, "c"), 1024 * 1024},
    };
    for (const auto& row : rows) {
        // A writeback between the two writes makes the second one fault and
        // stamp the file again: such a try shows nothing, and is made again.
        bool stampKept = false;
        for (int attempt = 0; attempt < 5 && !stampKept; ++attempt) {
            write(file, row.before);
            const int fd = open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            const qsizetype size = row.before.size();
            void* mapped = mmap(nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            close(fd);
            ASSERT_NE(mapped, MAP_FAILED);
            char* bytes = static_cast<char*>(mapped);
            std::memcpy(bytes, row.first.constData(), size_t(size));
            const std::optional<platform::FileStamp> firstStamp = platform::StampOf(file);
            QList<std::optional<QByteArray>> seen;
            platform::UpdateFile(file, row.bound, [&](const std::optional<QByteArray>& current) {
                seen.append(current);
                if (seen.size() == 1) {
                    std::memcpy(bytes, row.second.constData(), size_t(size));
                    stampKept = platform::StampOf(file) == firstStamp;
                }
                return appended(current, "trois\n");
            });
            munmap(mapped, size_t(size));
            if (!stampKept)
                continue;
            EXPECT_TRUE(seen == (QList<std::optional<QByteArray>>{row.first, row.second}))
                << row.what << ": composed " << seen.size() << " times";
            EXPECT_TRUE(read(file) == row.second + "trois\n") << row.what << ": the second write lost";
        }
        EXPECT_TRUE(stampKept) << row.what << ": the second write stamped the file again at every try";
    }
}

// Two processes updating one file at once, in turn under the folder's lock;
// and again while another process holds that lock throughout, each update
// then going on without it after the wait, at the same moments as the other.
TEST_F(FileReplacement, UpdatesFromTwoProcessesAtOnceLoseNothing)
{
    const QString file = path("liste");
    for (const bool folderHeld : {false, true}) {
        QFile::remove(file);
        // Each update without the folder's lock waits for it first.
        const int lines = folderHeld ? 12 : 100;
        const auto appender = [&](char who) {
            return [&file, lines, who] {
                for (int i = 0; i < lines; ++i) {
                    const bool saved = SaveDespiteAnotherSaving([&] {
                        try {
                            platform::UpdateFile(file, 1024 * 1024, [&](const std::optional<QByteArray>& current) {
                                return appended(current, QByteArray(1, who) + QByteArray::number(i) + '\n');
                            });
                        } catch (const IOError& error) {
                            return error.errorNumber() == EAGAIN ? SaveTry::Overtaken : SaveTry::Failed;
                        }
                        return SaveTry::Saved;
                    });
                    if (!saved)
                        return 2;
                }
                return 0;
            };
        };
        std::optional<LockHolder> other;
        if (folderHeld)
            other.emplace(folder.path(), std::chrono::minutes(1));
        ASSERT_TRUE(!folderHeld || other->holding());
        for (const ChildEnd& end : RunInChildrenAtOnce({appender('a'), appender('b')}))
            EXPECT_TRUE(end.exited && end.code == 0) << "an update failed; folder held: " << folderHeld;
        const QList<QByteArray> written = read(file).split('\n');
        EXPECT_EQ(written.size(), 2 * lines + 1) << "folder held: " << folderHeld;
        for (int i = 0; i < lines; ++i) {
            EXPECT_TRUE(written.contains("a" + QByteArray::number(i))) << i << "; folder held: " << folderHeld;
            EXPECT_TRUE(written.contains("b" + QByteArray::number(i))) << i << "; folder held: " << folderHeld;
        }
    }
}

} // namespace
