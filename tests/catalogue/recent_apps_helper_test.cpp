#include "catalogue/recent_apps_helper.h"
#include "platform/core/errors.h"
#include "support/shared_file_list_fixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <cstring>
#include <map>

using platform::SharedFileList;
using RecentAppsHelper::RecentEntry;

namespace {

RecentEntry entry(const QString& name, const QString& path)
{
    return RecentEntry{{QStringLiteral("Name"), name}, {QStringLiteral("Path"), path}};
}

QByteArray bookmarkFor(const QString& path)
{
    return MakeBookmark(path.split(QLatin1Char('/'), Qt::SkipEmptyParts));
}

void installStore(const ScopedHome& home, const QStringList& paths)
{
    QList<QByteArray> bookmarks;
    for (const QString& path : paths)
        bookmarks.append(bookmarkFor(path));
    WriteFile(RecentApplicationsStorePath(home.path()), MakeSharedFileListStore(bookmarks));
}

TEST(RecentApplications, ReadsTheRealStoreInItsOrder)
{
    ScopedHome home;
    WriteFile(RecentApplicationsStorePath(home.path()), TestDataFile(QStringLiteral("sfl/fq-recentapps.sfl2")));
    const QList<RecentEntry> recents = RecentAppsHelper::GetRecentApplicationsNative();
    ASSERT_EQ(recents.size(), 10);
    EXPECT_EQ(recents.first(), entry(QStringLiteral("Terminal"), QStringLiteral("/System/Applications/Utilities/Terminal.app")));
    EXPECT_EQ(recents.at(5), entry(QStringLiteral("DB Browser for SQLite"), QStringLiteral("/Applications/DB Browser for SQLite.app")));
    EXPECT_EQ(recents.last(), entry(QStringLiteral("Safari"), QStringLiteral("/Applications/Safari.app")));
}

TEST(RecentApplications, KeepsWhatTheListHoldsAndLeavesOutWhatDoesNotResolve)
{
    ScopedHome home;
    const QString accented = QStringLiteral("/Applications/Éditeur de texte ✓.app");
    const QString longAscii = QStringLiteral("/Applications/") + QString(1100, QLatin1Char('a')) + QStringLiteral(".app");
    const QString longAccented = QStringLiteral("/Applications/") + QString(600, QChar(0xE9)) + QStringLiteral(".app");
    WriteFile(RecentApplicationsStorePath(home.path()),
              MakeSharedFileListStore({
                  bookmarkFor(QStringLiteral("/Applications/Notes.app")),
                  TestDataFile(QStringLiteral("sfl/bookmarks/fq-loop.book")),
                  bookmarkFor(QStringLiteral("/Applications/Notes.app")),
                  QByteArray(),
                  bookmarkFor(accented),
                  bookmarkFor(longAscii),
                  bookmarkFor(longAccented),
              }));
    const QList<RecentEntry> recents = RecentAppsHelper::GetRecentApplicationsNative();
    // The same application twice stays twice; a path with non-ASCII text goes
    // through the 1024-byte conversion, which a longer one does not survive.
    const QList<RecentEntry> expected{
        entry(QStringLiteral("Notes"), QStringLiteral("/Applications/Notes.app")),
        entry(QStringLiteral("Notes"), QStringLiteral("/Applications/Notes.app")),
        entry(QStringLiteral("Éditeur de texte ✓"), accented),
        entry(QString(1100, QLatin1Char('a')), longAscii),
    };
    EXPECT_EQ(recents, expected);
}

TEST(RecentApplications, NoStoreAnEmptyOneOrABrokenOneGiveNothing)
{
    ScopedHome home;
    EXPECT_TRUE(RecentAppsHelper::GetRecentApplicationsNative().isEmpty());
    installStore(home, {});
    EXPECT_TRUE(RecentAppsHelper::GetRecentApplicationsNative().isEmpty());
    WriteFile(RecentApplicationsStorePath(home.path()), TestDataFile(QStringLiteral("sfl/fq-recentapps.sfl2")).left(4000));
    EXPECT_TRUE(RecentAppsHelper::GetRecentApplicationsNative().isEmpty());
}

TEST(RecentApplications, NamesDropEveryAppInAnyCase)
{
    QTemporaryDir folder;
    const QString target = folder.path() + QStringLiteral("/Real Name.app");
    QDir().mkpath(target);
    const QString alias = folder.path() + QStringLiteral("/Alias.app");
    ASSERT_TRUE(QFile::link(target, alias));

    const struct {
        QString path;
        QString name;
    } rows[] = {
        {QStringLiteral("/Applications/Notes.app"), QStringLiteral("Notes")},
        {QStringLiteral("/Applications/Notes"), QStringLiteral("Notes")},
        {QStringLiteral("/Applications/Foo.Application.app"), QStringLiteral("Foolication")},
        {QStringLiteral("/Applications/SHOUT.APP"), QStringLiteral("SHOUT")},
        {QStringLiteral("/Applications/Notes.app/"), QStringLiteral("Notes")},
        {alias, QStringLiteral("Real Name")},
        {QStringLiteral("/"), QString()},
        {QString(), QString()},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RecentAppsHelper::ExtractAppName(row.path), row.name) << row.path.toStdString();
}

// A list whose strings may or may not hand out their text directly, and
// which can fail while resolving; it records what it made and released.
class ScriptedLists : public SharedFileList {
public:
    ScriptedLists() : scope_(*this) {}

    struct Object {
        QString kind;
        QByteArray text;
    };
    bool directText = true;
    int throwOnPathOfItem = -1;
    QList<QByteArray> itemPaths;
    QStringList released;

    Ref createString(const char* utf8) override { return make({QStringLiteral("kind"), utf8}); }
    Ref createList(Ref) override { return make({QStringLiteral("list"), {}}); }
    Ref copySnapshot(Ref) override { return make({QStringLiteral("snapshot"), {}}); }
    qint64 arrayCount(Ref) override { return itemPaths.size(); }
    Ref arrayItem(Ref, qint64 index) override { return reinterpret_cast<Ref>(quintptr(1000 + index)); }
    Ref copyResolvedUrl(Ref item, quint32) override
    {
        const qint64 index = qint64(reinterpret_cast<quintptr>(item)) - 1000;
        return make({QStringLiteral("url"), itemPaths.at(index)});
    }
    Ref copyFileSystemPath(Ref url) override
    {
        const QByteArray path = objects_.at(url).text;
        if (itemPaths.indexOf(path) == throwOnPathOfItem)
            throw MoxelError(QStringLiteral("resolution failed"));
        return make({QStringLiteral("path"), path});
    }
    const char* utf8Pointer(Ref string) override { return directText ? objects_.at(string).text.constData() : nullptr; }
    bool getUtf8(Ref string, char* buffer, qint64 size) override
    {
        const QByteArray& text = objects_.at(string).text;
        if (text.size() + 1 > size)
            return false;
        std::memcpy(buffer, text.constData(), std::size_t(text.size()) + 1);
        return true;
    }
    void release(Ref object) override
    {
        released.append(objects_.at(object).kind);
        objects_.erase(object);
    }
    std::size_t alive() const { return objects_.size(); }

private:
    Ref make(Object object)
    {
        const Ref ref = reinterpret_cast<Ref>(quintptr(++next_));
        objects_[ref] = std::move(object);
        return ref;
    }
    std::map<Ref, Object> objects_;
    int next_ = 0;
    platform::ScopedService<SharedFileList> scope_;
};

TEST(RecentApplications, ConvertsTextDirectlyOrThroughTheBuffer)
{
    for (const bool direct : {true, false}) {
        ScriptedLists lists;
        lists.directText = direct;
        lists.itemPaths = {QStringLiteral("/Applications/Café.app").toUtf8(),
                           QByteArray("/Applications/") + QByteArray(1100, 'x') + QByteArray(".app")};
        const QList<RecentEntry> recents = RecentAppsHelper::GetRecentApplicationsNative();
        // Only the direct text has no length limit.
        ASSERT_EQ(recents.size(), direct ? 2 : 1) << direct;
        EXPECT_EQ(recents.first(), entry(QStringLiteral("Café"), QStringLiteral("/Applications/Café.app")));
        EXPECT_EQ(lists.alive(), 0u);
    }
    EXPECT_EQ(RecentAppsHelper::CFStringToString(nullptr), QString());
}

TEST(RecentApplications, AnErrorReleasesEverythingInnermostFirstAndGoesOn)
{
    ScriptedLists lists;
    lists.itemPaths = {"/Applications/A.app", "/Applications/B.app"};
    lists.throwOnPathOfItem = 1;
    EXPECT_THROW(RecentAppsHelper::GetRecentApplicationsNative(), MoxelError);
    EXPECT_EQ(lists.released, (QStringList{QStringLiteral("path"), QStringLiteral("url"), QStringLiteral("url"),
                                           QStringLiteral("snapshot"), QStringLiteral("list"), QStringLiteral("kind")}));
    EXPECT_EQ(lists.alive(), 0u);
}

} // namespace
