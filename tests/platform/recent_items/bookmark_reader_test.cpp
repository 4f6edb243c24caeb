#include "platform/linux/recent_items/bookmark_reader.h"
#include "support/shared_file_list_fixtures.h"

#include <QtEndian>
#include <algorithm>
#include <climits>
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

// What a reader may hand on: an absolute path of file names that a path can hold.
bool isSystemPath(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.toUtf8().size() >= PATH_MAX)
        return false;
    const QStringList components = path.mid(1).split(QLatin1Char('/'));
    return std::all_of(components.begin(), components.end(), [](const QString& c) {
        return !c.isEmpty() && c != QLatin1String(".") && c != QLatin1String("..") && !c.contains(QChar(0));
    });
}

// Where the bytes of each component of the path lie in the blob: each is a
// string record, its length and type before its text.
QList<qsizetype> componentTextOffsets(const QByteArray& bookmark, const QString& path)
{
    QList<qsizetype> offsets;
    for (const QString& component : path.mid(1).split(QLatin1Char('/'))) {
        const QByteArray text = component.toUtf8();
        QByteArray record(8, '\0');
        putU32(record, 0, quint32(text.size()));
        putU32(record, 4, 0x0101);
        record += text;
        const qsizetype at = bookmark.indexOf(record);
        if (at < 0 || bookmark.indexOf(record, at + 1) >= 0)
            return {}; // not found once: the test cannot tell which bytes are the path's
        for (qsizetype i = 0; i < text.size(); ++i)
            offsets.append(at + 8 + i);
    }
    return offsets;
}

// Every prefix and every single-byte change of the real blobs: the reader
// finds the whole path, a path made of other file names, or nothing, and
// never reads past the end. A byte of a component's text changed to DEL
// changes that character of the path; changed to NUL, it leaves no path.
TEST(BookmarkReader, SurvivesTruncationAndCorruptionOfRealBlobs)
{
    for (const char* name : {"fq-sample1.book", "fq-sample2.book", "fq-sample3.book", "fq-sample4.book", "fq-loop.book"}) {
        const QByteArray original = TestDataFile(QStringLiteral("sfl/bookmarks/") + name);
        const auto expected = ReadBookmarkPath(original);
        for (qsizetype length = 0; length < original.size(); ++length) {
            const auto path = ReadBookmarkPath(original.left(length));
            EXPECT_TRUE(!path || path == expected) << name << " cut at " << length;
        }
        const QList<qsizetype> textBytes = expected ? componentTextOffsets(original, *expected) : QList<qsizetype>();
        if (expected)
            ASSERT_EQ(textBytes.size(), expected->toUtf8().size() - expected->count(QLatin1Char('/'))) << name;
        for (qsizetype at = 0; at < original.size(); ++at) {
            for (const char value : {'\x00', '\x7f', '\xff'}) {
                QByteArray changed = original;
                changed[at] = value;
                const auto path = ReadBookmarkPath(changed);
                EXPECT_TRUE(!path || isSystemPath(*path)) << name << " byte " << at << " set to " << int(value);
                const qsizetype inText = textBytes.indexOf(at);
                if (inText < 0 || original[at] == value)
                    continue;
                if (value == '\x00') {
                    EXPECT_FALSE(path) << name << " byte " << at << " of the path set to NUL";
                } else if (value == '\x7f') {
                    QByteArray withDel = expected->toUtf8();
                    // The text bytes in path order skip the slashes before them.
                    qsizetype pathByte = -1;
                    for (qsizetype seen = -1; seen < inText;)
                        if (withDel[++pathByte] != '/')
                            ++seen;
                    withDel[pathByte] = '\x7f';
                    EXPECT_EQ(path, QString::fromUtf8(withDel)) << name << " byte " << at << " of the path set to DEL";
                }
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
