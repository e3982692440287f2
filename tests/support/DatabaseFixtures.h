#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Database fixtures built with a raw engine connection, independent of the
// program's own database class, so that tests compare the program's work
// with files it did not make.

// Whether the tests run on a database server (KUVO_TEST_DB=postgresql, as
// the "_pg" variants of the tests do) rather than on files.
bool TestsOnServer();
// Where a test's practice lives: the file path, or on a server run a new
// empty database of the test server (its URI).
QString TestDatabase(const QString& filePath);

// The raw functions take a file path or a server URI.

// A trigger named name that refuses the write with the message
// "levy täynnä", as a full disk would: event is "before update of Paid on
// Visit" and the like, when a condition on new ("" for always). Written for
// the engine the location is on.
void RawRefuseWrites(const QString& location, const QString& name, const QString& event,
                     const QString& when = QString());
void RawDropTrigger(const QString& location, const QString& name, const QString& table);
// The first column of the rows joined with the separator.
QString RawJoined(const QString& location, const QString& sql, const QString& separator);
// Runs the statements in order on the file (created when missing).
void RawExec(const QString& path, const QStringList& statements);
// The first column of every row of the select, as text ("" for NULL).
QStringList RawColumn(const QString& path, const QString& sql);
// One value, or "" when the select yields no row.
QString RawValue(const QString& path, const QString& sql);

struct TColumnInfo {
  QString name;
  QString type;
  bool notNull = false;
  QString defaultValue;
  bool operator==(const TColumnInfo&) const = default;
};
// Every user table with its columns in declared order.
QMap<QString, QList<TColumnInfo>> SchemaOf(const QString& path);
// The names of the indices the program made (not the automatic ones).
QStringList IndicesOf(const QString& path);

// A file as version "0.3" of the program wrote it: the first five tables
// with their columns of that time, one client and three visits of form
// types 1, 2 and 5.
void CreateVersion3Database(const QString& path);
// A file at version 20: every table but VisitType, Visit without its four
// display and description columns, no indices, one paid invoice.
void CreateVersion20Database(const QString& path);
