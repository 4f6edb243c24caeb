#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// What one step of SQLite's machine may cost while the usage query runs. The
// query's budget counts steps, and the file's schema decides what a step
// does: a view, a generated column or a virtual table can make one step
// match a long pattern against a long text for minutes. The query reads
// only a table's stored values, each of a bounded length.
namespace ModuleAppUsage {

// Before the connection's first statement: no view, trigger, function or
// virtual table's module of the file's schema runs, and the longest text and
// statement SQLite takes are bounded, with room to spare for the real
// schemas.
void GuardUsageConnection(sqlite3* db);

// Inside the query's read transaction, before the count, looking at ZOBJECT
// alone (its schema row, columns and indexes), never resolving or
// connecting another table: false, with the reason, when ZOBJECT is a view
// or a virtual table, when a column the count reads is computed, declares a
// default longer than a value may be, or lies so far into the records of
// ZOBJECT or of one of its indexes that decoding a row costs many steps'
// work; then the values the count reads are bounded to what a bundle
// identifier needs. A missing table or column is left for the count to
// report.
bool AcceptEventTable(sqlite3* db, QString& failure);

// A column of the statement's current row as text, its bytes as SQLite gives
// them (UTF-8 or not); empty for NULL.
QByteArray ColumnBytes(sqlite3_stmt* statement, int column);

} // namespace ModuleAppUsage
