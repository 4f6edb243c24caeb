#include "platform/linux/recent_items/linux_shared_file_list.h"
#include "platform/linux/recent_items/shared_file_list_store.h"
#include "support/hostile_plists.h"
#include "support/child_within.h"
#include "support/other_accounts.h"
#include "support/shared_file_list_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using platform::SharedFileList;
using platform::linux_impl::LinuxSharedFileList;

namespace {

const QStringList kRealRecentPaths{
    QStringLiteral("/System/Applications/Utilities/Terminal.app"),
    QStringLiteral("/Applications/Spotify.app"),
    QStringLiteral("/System/Applications/Calculator.app"),
    QStringLiteral("/System/Applications/Preview.app"),
    QStringLiteral("/Applications/Alacritty.app"),
    QStringLiteral("/Applications/DB Browser for SQLite.app"),
    QStringLiteral("/System/Applications/System Preferences.app"),
    QStringLiteral("/System/Library/CoreServices/Applications/Directory Utility.app"),
    QStringLiteral("/System/Applications/Utilities/Activity Monitor.app"),
    QStringLiteral("/Applications/Safari.app"),
};

// Reads the recent-applications list the way the catalogue does, without the
// catalogue's text rules: every resolved path, or nothing without a snapshot.
std::optional<QStringList> resolvedPaths(LinuxSharedFileList& lists)
{
    SharedFileList::Ref kind = lists.createString(platform::kRecentApplicationsListKind);
    SharedFileList::Ref list = lists.createList(kind);
    SharedFileList::Ref snapshot = lists.copySnapshot(list);
    std::optional<QStringList> paths;
    if (snapshot) {
        paths.emplace();
        for (qint64 i = 0; i < lists.arrayCount(snapshot); ++i) {
            SharedFileList::Ref url = lists.copyResolvedUrl(lists.arrayItem(snapshot, i), 0);
            SharedFileList::Ref path = url ? lists.copyFileSystemPath(url) : nullptr;
            char buffer[4096];
            if (path && lists.getUtf8(path, buffer, sizeof buffer))
                paths->append(QString::fromUtf8(buffer));
            lists.release(path);
            lists.release(url);
        }
    }
    lists.release(snapshot);
    lists.release(list);
    lists.release(kind);
    return paths;
}

TEST(SharedFileListStore, ReadsTheItemsOfRealStores)
{
    const QString apps = QStringLiteral(MOXEL_TEST_DATA "/sfl/fq-recentapps.sfl2");
    const auto bookmarks = platform::linux_impl::ReadSharedFileListStore(apps);
    ASSERT_TRUE(bookmarks);
    EXPECT_EQ(bookmarks->size(), 10);

    const QString docs = QStringLiteral(MOXEL_TEST_DATA "/sfl/fq-recentdocs.sfl2");
    const auto documents = platform::linux_impl::ReadSharedFileListStore(docs);
    ASSERT_TRUE(documents);
    EXPECT_FALSE(documents->isEmpty());
    for (const QByteArray& bookmark : *documents)
        EXPECT_TRUE(bookmark.startsWith("book"));
}

TEST(SharedFileListStore, AHostileStoreIsRefusedWithoutCrashOrStall)
{
    for (const QByteArray& hostile : {NestedBinaryPlist(100000), NestedBinaryPlist(60, 2), NestedXmlPlist(100000)}) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("store.sfl2"));
        WriteFile(path, hostile);
        EXPECT_FALSE(platform::linux_impl::ReadSharedFileListStore(path));
    }
}

TEST(LinuxSharedFileList, ResolvesTheRealRecentApplicationsInStoredOrder)
{
    ScopedHome home;
    WriteFile(RecentApplicationsStorePath(home.path()), TestDataFile(QStringLiteral("sfl/fq-recentapps.sfl2")));
    LinuxSharedFileList lists;
    EXPECT_EQ(resolvedPaths(lists), kRealRecentPaths);
    EXPECT_EQ(lists.ownedObjectCount(), 0u);
}

TEST(LinuxSharedFileList, PrefersTheNewerStore)
{
    ScopedHome home;
    WriteFile(RecentApplicationsStorePath(home.path(), QStringLiteral("sfl2")),
              TestDataFile(QStringLiteral("sfl/fq-recentapps.sfl2")));
    WriteFile(RecentApplicationsStorePath(home.path(), QStringLiteral("sfl3")),
              MakeSharedFileListStore({MakeBookmark({QStringLiteral("Applications"), QStringLiteral("Newer.app")})}));
    LinuxSharedFileList lists;
    EXPECT_EQ(resolvedPaths(lists), QStringList{QStringLiteral("/Applications/Newer.app")});
}

TEST(LinuxSharedFileList, AMissingStoreIsAnEmptyListAndABrokenOneHasNoSnapshot)
{
    ScopedHome home;
    LinuxSharedFileList lists;
    EXPECT_EQ(resolvedPaths(lists), QStringList{});

    WriteFile(RecentApplicationsStorePath(home.path()), QByteArray("bplist00 this is not a property list"));
    EXPECT_EQ(resolvedPaths(lists), std::nullopt);

    WriteFile(RecentApplicationsStorePath(home.path()), MakeSharedFileListStore({}));
    EXPECT_EQ(resolvedPaths(lists), QStringList{});
    EXPECT_EQ(lists.ownedObjectCount(), 0u);
}

TEST(LinuxSharedFileList, WithoutAHomeFolderThereIsNoListRatherThanOneUnderTheRoot)
{
    const std::optional<int> status = RunAsAccountWithin(
        UidWithoutAccount(),
        [] {
            LinuxSharedFileList lists;
            return resolvedPaths(lists) == std::nullopt ? 0 : 1;
        },
        std::chrono::seconds(10));
    if (status == kCannotBecome)
        GTEST_SKIP() << "only root can run as an account of another number";
    EXPECT_EQ(status, std::optional(0));
}

TEST(LinuxSharedFileList, ItemsThatDoNotResolveAreSkippedOthersKept)
{
    ScopedHome home;
    WriteFile(RecentApplicationsStorePath(home.path()),
              MakeSharedFileListStore({
                  QByteArray(),
                  TestDataFile(QStringLiteral("sfl/bookmarks/fq-loop.book")),
                  QByteArray("book"),
                  TestDataFile(QStringLiteral("sfl/bookmarks/fq-sample1.book")),
              }));
    LinuxSharedFileList lists;
    EXPECT_EQ(resolvedPaths(lists), QStringList{QStringLiteral("/Applications/Bitwarden.app")});
}

TEST(SharedFileListStore, ReadsAThousandItemsAtMost)
{
    ScopedHome home;
    const QString store = RecentApplicationsStorePath(home.path());
    const QByteArray bookmark = MakeBookmark({QStringLiteral("Applications"), QStringLiteral("Notes.app")});
    for (const qsizetype items : {1000, 1001}) {
        WriteFile(store, MakeSharedFileListStore(QList<QByteArray>(items, bookmark)));
        const auto read = platform::linux_impl::ReadSharedFileListStore(store);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->size(), 1000) << items;
        EXPECT_EQ(read->last(), bookmark);
    }
}

// A pipe in the store's place would wait for a writer for ever.
TEST(LinuxSharedFileList, AStoreThatIsAPipeHasNoSnapshotAndDoesNotWait)
{
    ScopedHome home;
    const QString store = RecentApplicationsStorePath(home.path(), QStringLiteral("sfl3"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(store).absolutePath()));
    ASSERT_EQ(mkfifo(QFile::encodeName(store).constData(), 0600), 0);
    ASSERT_TRUE(ComesBackWithin(
        [] {
            LinuxSharedFileList lists;
            resolvedPaths(lists);
        },
        std::chrono::seconds(5)))
        << "the read waited on the pipe";
    LinuxSharedFileList lists;
    EXPECT_EQ(resolvedPaths(lists), std::nullopt);
    EXPECT_EQ(lists.ownedObjectCount(), 0u);
}

// Whether one changed byte could turn the real list into this one: the same
// list, one item dropped, or one character of one item changed.
bool withinOneItemOfTheRealList(const QStringList& paths)
{
    if (paths.size() == kRealRecentPaths.size() - 1) {
        for (qsizetype dropped = 0; dropped < kRealRecentPaths.size(); ++dropped) {
            QStringList expected = kRealRecentPaths;
            expected.removeAt(dropped);
            if (paths == expected)
                return true;
        }
        return false;
    }
    if (paths.size() != kRealRecentPaths.size())
        return false;
    int changedCharacters = 0;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (paths[i].size() != kRealRecentPaths[i].size())
            return false;
        for (qsizetype c = 0; c < paths[i].size(); ++c)
            changedCharacters += paths[i][c] != kRealRecentPaths[i][c];
    }
    return changedCharacters <= 1;
}

// Every prefix and many single-byte changes of the real store, each with what
// it may yield. A cut store has lost the end that locates its objects: no
// snapshot. A changed byte spoils at most the item it lies in, unless it lies
// in the archive's structure: then there is no snapshot or no item at all.
// Every object handed out can be released.
TEST(LinuxSharedFileList, SurvivesTruncatedAndCorruptStores)
{
    ScopedHome home;
    const QByteArray original = TestDataFile(QStringLiteral("sfl/fq-recentapps.sfl2"));
    LinuxSharedFileList lists;
    for (qsizetype length = 0; length < original.size(); length += 11) {
        WriteFile(RecentApplicationsStorePath(home.path()), original.left(length));
        EXPECT_EQ(resolvedPaths(lists), std::nullopt) << "cut at " << length;
    }
    int unchanged = 0;
    for (qsizetype at = 0; at < original.size(); at += 5) {
        QByteArray changed = original;
        changed[at] = char(~changed[at]);
        WriteFile(RecentApplicationsStorePath(home.path()), changed);
        const auto paths = resolvedPaths(lists);
        if (paths && !paths->isEmpty())
            EXPECT_TRUE(withinOneItemOfTheRealList(*paths)) << "byte " << at << ": " << paths->join(u'|').toStdString();
        unchanged += paths == kRealRecentPaths;
    }
    // Most bytes of a store are its bookmarks' parts that name no path.
    EXPECT_GT(unchanged, 0);
    EXPECT_EQ(lists.ownedObjectCount(), 0u);
}

TEST(LinuxSharedFileList, AKindNamesAStoreInTheListsFolderOnly)
{
    LinuxSharedFileList lists;
    for (const char* kind : {"../../../etc/passwd", "", ".hidden", "a/b"}) {
        SharedFileList::Ref name = lists.createString(kind);
        EXPECT_EQ(lists.createList(name), nullptr) << kind;
        lists.release(name);
    }
    EXPECT_EQ(lists.createString("\xff\xfe not UTF-8"), nullptr);
}

TEST(LinuxSharedFileList, HandsOutSingleByteTextDirectlyAndConvertsWithinTheBuffer)
{
    LinuxSharedFileList lists;
    SharedFileList::Ref ascii = lists.createString("/Applications/Notes.app");
    SharedFileList::Ref accented = lists.createString("/Applications/Éditeur.app");
    ASSERT_NE(lists.utf8Pointer(ascii), nullptr);
    EXPECT_STREQ(lists.utf8Pointer(ascii), "/Applications/Notes.app");
    EXPECT_EQ(lists.utf8Pointer(accented), nullptr);

    const QByteArray exact(1023, 'a');
    SharedFileList::Ref fits = lists.createString(exact.constData());
    SharedFileList::Ref tooLong = lists.createString(QByteArray(1024, 'a').constData());
    char buffer[1024];
    EXPECT_TRUE(lists.getUtf8(fits, buffer, sizeof buffer));
    EXPECT_EQ(QByteArray(buffer), exact);
    EXPECT_FALSE(lists.getUtf8(tooLong, buffer, sizeof buffer));
    EXPECT_TRUE(lists.getUtf8(accented, buffer, sizeof buffer));
    EXPECT_EQ(QString::fromUtf8(buffer), QStringLiteral("/Applications/Éditeur.app"));

    for (SharedFileList::Ref ref : {ascii, accented, fits, tooLong})
        lists.release(ref);
    EXPECT_EQ(lists.ownedObjectCount(), 0u);
}

} // namespace
