#include "platform/linux/bookmark_reader.h"
#include "support/shared_file_list_fixtures.h"

#include <QtEndian>
#include <gtest/gtest.h>

using platform::linux_impl::ReadBookmarkPath;

namespace {

void putU32(QByteArray& bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

quint32 getU32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Offset in the whole blob of the first table of contents.
qsizetype firstToc(const QByteArray& bookmark)
{
    return 48 + getU32(bookmark, 48);
}

TEST(BookmarkReader, ReadsThePathOfRealBookmarks)
{
    const struct {
        const char* file;
        const char* path;
    } rows[] = {
        {"fq-sample1.book", "/Applications/Bitwarden.app"},
        {"fq-sample2.book", "/Users/davidmcdonald/hxstore"},
        {"fq-sample4.book", "/Users/davidmcdonald/go/src/thesis"},
    };
    for (const auto& row : rows) {
        const auto path = ReadBookmarkPath(TestDataFile(QStringLiteral("sfl/bookmarks/") + row.file));
        ASSERT_TRUE(path) << row.file;
        EXPECT_EQ(*path, QString::fromUtf8(row.path)) << row.file;
    }
    const auto deep = ReadBookmarkPath(TestDataFile(QStringLiteral("sfl/bookmarks/fq-sample3.book")));
    ASSERT_TRUE(deep);
    EXPECT_TRUE(deep->endsWith(QStringLiteral("/Documents/Arduino/generated_examples/Blink"))) << deep->toStdString();
}

TEST(BookmarkReader, APathArrayThatNamesItselfIsNoPath)
{
    EXPECT_FALSE(ReadBookmarkPath(TestDataFile(QStringLiteral("sfl/bookmarks/fq-loop.book"))));
}

TEST(BookmarkReader, ReadsWhatItWrites)
{
    const QStringList components{QStringLiteral("Applications"), QStringLiteral("Éditeur ünïcode.app")};
    EXPECT_EQ(ReadBookmarkPath(MakeBookmark(components)), QStringLiteral("/Applications/Éditeur ünïcode.app"));
}

// Every prefix and every single-byte change of the real blobs: the reader
// either finds the whole path or nothing, and never reads past the end.
TEST(BookmarkReader, SurvivesTruncationAndCorruptionOfRealBlobs)
{
    for (const char* name : {"fq-sample1.book", "fq-sample2.book", "fq-sample3.book", "fq-sample4.book", "fq-loop.book"}) {
        const QByteArray original = TestDataFile(QStringLiteral("sfl/bookmarks/") + name);
        const auto expected = ReadBookmarkPath(original);
        for (qsizetype length = 0; length < original.size(); ++length) {
            const auto path = ReadBookmarkPath(original.left(length));
            EXPECT_TRUE(!path || path == expected) << name << " cut at " << length;
        }
        for (qsizetype at = 0; at < original.size(); ++at) {
            for (const char value : {'\x00', '\x7f', '\xff'}) {
                QByteArray changed = original;
                changed[at] = value;
                ReadBookmarkPath(changed);
            }
        }
    }
}

TEST(BookmarkReader, RejectsHostileStructures)
{
    const QByteArray good = MakeBookmark({QStringLiteral("Applications"), QStringLiteral("Notes.app")});
    const qsizetype toc = firstToc(good);
    const qsizetype arrayOffset = 48 + getU32(good, toc + 24);

    struct Row {
        const char* what;
        std::function<void(QByteArray&)> change;
    };
    const Row rows[] = {
        {"a first table of contents past the end", [](QByteArray& b) { putU32(b, 48, 0xFFFFFFF0); }},
        {"a data area that starts past the end", [](QByteArray& b) { putU32(b, 12, 0xFFFFFFF0); }},
        {"a table of contents without its marker", [&](QByteArray& b) { putU32(b, toc + 4, 0); }},
        {"a path entry pointing past the end", [&](QByteArray& b) { putU32(b, toc + 24, 0xFFFFFFF0); }},
        {"a count of entries far beyond the data", [&](QByteArray& b) {
             putU32(b, toc + 16, 0xFFFFFFFF);
             putU32(b, toc + 20, 0x2002);
         }},
        {"a component longer than the data", [](QByteArray& b) { putU32(b, 52, 0xFFFFFFF8); }},
        {"a path array longer than the data", [&](QByteArray& b) { putU32(b, arrayOffset, 0xFFFFFFF0); }},
        {"a component that is an array", [&](QByteArray& b) { putU32(b, arrayOffset + 8, quint32(arrayOffset - 48)); }},
        {"an empty path array", [&](QByteArray& b) { putU32(b, arrayOffset, 0); }},
        {"a component holding a slash", [](QByteArray& b) { b[48 + 4 + 8] = '/'; }},
        {"tables of contents that chain to themselves", [&](QByteArray& b) {
             putU32(b, toc + 12, getU32(b, 48));
             putU32(b, toc + 20, 0x2002);
         }},
        {"a wrong magic", [](QByteArray& b) { b[0] = 'c'; }},
    };
    for (const Row& row : rows) {
        QByteArray hostile = good;
        row.change(hostile);
        EXPECT_FALSE(ReadBookmarkPath(hostile)) << row.what;
    }
}

TEST(BookmarkReader, APathLongerThanASystemPathIsNoPath)
{
    const QString name(255, QLatin1Char('x'));
    const struct {
        const char* what;
        QByteArray bookmark;
        bool read;
    } rows[] = {
        {"100 KB of references to one name of 255 bytes would make a path of 6 MB",
         MakeRepeatingBookmark(name, 25'000), false},
        {"sixteen names of 255 bytes make a path of 4096 bytes, one more than a path may hold",
         MakeRepeatingBookmark(name, 16), false},
        {"a path of 4095 bytes is read", MakeBookmark(QStringList(15, name) << QString(254, QLatin1Char('y'))), true},
    };
    for (const auto& row : rows) {
        const auto path = ReadBookmarkPath(row.bookmark);
        ASSERT_EQ(path.has_value(), row.read) << row.what;
        if (path)
            EXPECT_EQ(path->toUtf8().size(), 4095) << row.what;
    }
}

} // namespace
