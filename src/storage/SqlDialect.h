#pragma once

#include "storage/Connection.h"

#include <QString>
#include <QStringList>

// Where the SQL of the two engines differs; everything else is written
// once, valid on both.
namespace SqlDialect {

// Starts a write transaction holding the practice's write lock: the
// embedded engine's file lock, or on the server one advisory lock, so that
// two writers never interleave their work (the same visits invoiced twice,
// one payment marked twice).
QString BeginWrite(TEngine engine);

// A table or index definition, written for the embedded engine, as the
// engine makes it: on the server, IDs drawn from an identity sequence,
// flags as integers, dates kept in their text form ("2026-12-15 09:30:00",
// with the embedded engine's UTC default for the moment of insert) and
// texts without a length limit, so that a value fits wherever it fits
// today.
QString SchemaText(TEngine engine, const QString& definition);

// The key columns of an index ("A, B"), as the engine indexes them: on the
// server a key holds at most a few kilobytes, so the texts people type
// (names, references) are indexed by their first 200 characters.
QString IndexColumns(TEngine engine, const QString& columns);

// A select of one row telling whether the practice's tables exist (its
// Status table): on a server an empty database has none.
QString PracticeTablesExist(TEngine engine);

// "The column starts with the prefix", exactly (case and all), in a form
// the column's index can serve: GLOB on the embedded engine, LIKE on the
// server. The prefix holds no "*", "?", "[" or "]" (NormalizeName output).
TSqlStatement PrefixCondition(TEngine engine, const QString& column, const QString& prefix);
// "The column starts with the term", letters in either case; the term's
// characters match themselves, "%" and "_" too.
TSqlStatement CaseInsensitivePrefixCondition(TEngine engine, const QString& column,
                                             const QString& term);
// "The column contains the text", exactly.
TSqlStatement ContainsCondition(TEngine engine, const QString& column, const QString& text);
// The column in an order by, kept from using its index for the order.
QString WithoutIndex(TEngine engine, const QString& column);
// What follows a sort key that may be NULL in an order by: NULL sorts
// before any value (after, descending) on both engines.
QString NullsOrder(TEngine engine, bool ascending);

// The number cut to an integer toward zero, as the embedded engine's cast
// does (the server's cast rounds).
QString TruncatedInteger(TEngine engine, const QString& expression);

// The engine's own settings for a session of work, run at start-up; none
// on the server, which looks after itself.
QStringList SessionSettings(TEngine engine);

}  // namespace SqlDialect
