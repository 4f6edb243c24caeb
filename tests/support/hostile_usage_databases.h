#pragma once

// Usage databases whose few bytes cost the counting query the most steps.
// Header only, for the tests and the benchmarks alike.

#include <QByteArray>
#include <QtEndian>
#include <sqlite3.h>

namespace hostile_usage {

namespace detail {

constexpr int kPageBytes = 4096;
constexpr quint8 kTableInteriorPage = 0x05;
constexpr quint8 kTableLeafPage = 0x0d;

// A table's interior page whose every cell, and its right-most pointer,
// lead to `child`: as many cells as the page holds, keys 1, 2, 3...
inline QByteArray InteriorPageAllPointingAt(quint32 child)
{
    constexpr int kCellBytes = 4 + 2; // child, two-byte key
    constexpr int kCells = (kPageBytes - 12) / (kCellBytes + 2);
    QByteArray page(kPageBytes, '\0');
    auto* bytes = reinterpret_cast<uchar*>(page.data());
    int content = kPageBytes;
    for (int i = 0; i < kCells; ++i) {
        content -= kCellBytes;
        qToBigEndian<quint32>(child, bytes + content);
        bytes[content + 4] = uchar(0x80 | ((i + 1) >> 7));
        bytes[content + 5] = uchar((i + 1) & 0x7f);
        qToBigEndian<quint16>(quint16(content), bytes + 12 + 2 * i);
    }
    bytes[0] = kTableInteriorPage;
    qToBigEndian<quint16>(quint16(kCells), bytes + 3);
    qToBigEndian<quint16>(quint16(content), bytes + 5);
    qToBigEndian<quint32>(child, bytes + 8);
    return page;
}

inline quint16 CellCount(const QByteArray& file, int page)
{
    return qFromBigEndian<quint16>(file.constData() + (page - 1) * kPageBytes + (page == 1 ? 100 : 0) + 3);
}

} // namespace detail

// A usage database of `pages` pages of 4 KB (384 KB by default) whose
// ZOBJECT is a chain of `levels` interior pages, each pointing its 510
// children at the next, down to one full leaf of events of 2001, older than
// any period: the count walks that leaf 510^levels times, more steps than
// any bound, without a row to keep. SQLite's reads check neither that a
// page has one parent nor that a walk meets it once (its integrity check
// does). Empty on failure.
inline QByteArray UsageTableOfPagesPointingOnward(int pages = 96, int levels = 4)
{
    using namespace detail;
    sqlite3* db = nullptr;
    QByteArray file;
    bool made = sqlite3_open(":memory:", &db) == SQLITE_OK
                && sqlite3_exec(db,
                                "PRAGMA page_size = 4096; CREATE TABLE ZOBJECT (Z_PK INTEGER PRIMARY KEY, "
                                "ZSTREAMNAME VARCHAR, ZVALUESTRING VARCHAR, ZSTARTDATE TIMESTAMP)",
                                nullptr, nullptr, nullptr)
                       == SQLITE_OK;
    for (sqlite3_int64 size = 0; made && size < sqlite3_int64(pages) * kPageBytes;) {
        made = sqlite3_exec(db,
                            "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50) "
                            "INSERT INTO ZOBJECT (ZSTREAMNAME, ZVALUESTRING, ZSTARTDATE) "
                            "SELECT '/app/usage', 'com.example.Old', 0 FROM r",
                            nullptr, nullptr, nullptr)
               == SQLITE_OK;
        unsigned char* bytes = made ? sqlite3_serialize(db, "main", &size, 0) : nullptr;
        if (bytes)
            file = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
        sqlite3_free(bytes);
        made = made && bytes;
    }
    sqlite3_close(db);
    const int filePages = int(file.size() / kPageBytes);
    if (!made || filePages < levels + 3)
        return {};
    // The table's root is page 2, the first made after the schema's.
    int fullest = 0;
    for (int page = 3; page <= filePages; ++page) {
        if (quint8(file[(page - 1) * kPageBytes]) == kTableLeafPage
            && (fullest == 0 || CellCount(file, page) > CellCount(file, fullest)))
            fullest = page;
    }
    if (fullest == 0)
        return {};
    const QByteArray leaf = file.mid((fullest - 1) * kPageBytes, kPageBytes);
    for (int level = 0; level < levels; ++level)
        file.replace((1 + level) * kPageBytes, kPageBytes, InteriorPageAllPointingAt(quint32(3 + level)));
    file.replace((1 + levels) * kPageBytes, kPageBytes, leaf);
    return file;
}

} // namespace hostile_usage
