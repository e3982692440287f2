#pragma once

#include "storage/SqlStatement.h"

#include <QHash>
#include <QString>

#include <functional>
#include <list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One column value of a result row, readable as text, integer or boolean.
class TField {
public:
  enum class Kind : quint8 { Null, Integer, Float, Text };

  TField() = default;
  static TField FromInteger(qint64 value);
  static TField FromFloat(double value);
  static TField FromText(QString value);

  Kind GetKind() const { return m_kind; }
  bool IsNull() const { return m_kind == Kind::Null; }
  // Text at full length; integers in decimal; NULL as "".
  QString AsString() const;
  // Integers as they are; text read as a decimal integer (0 when it is not
  // one); NULL as 0.
  int AsInteger() const;
  qint64 AsInt64() const;
  // Non-zero numbers, and texts "1", "true" or "t" in any case, are true.
  bool AsBoolean() const;
  double AsFloat() const;

private:
  Kind m_kind = Kind::Null;
  qint64 m_integer = 0;
  double m_float = 0.0;
  QString m_text;
};

// One row of a result read row by row (ForEachRow): its columns, 0-based.
class TRowFields {
public:
  // "Index out of bounds" outside the row.
  const TField& Fields(int column) const;

private:
  friend class TKuvoSqlite3Dataset;
  std::vector<TField> m_cells;
};

// The cursor over one engine connection: runs a statement with its bound
// values, reads the whole result into memory (so the row count is known and
// the cursor moves both ways), and executes statements that return
// nothing. The connection is opened on the first statement; the file is
// created when it does not exist.
//
// Prepared statements are kept by their text and used again (the most
// recently used kStatementCacheSize of them), so a statement run for every
// row of a job is prepared once.
class TKuvoSqlite3Dataset {
public:
  static constexpr int kStatementCacheSize = 64;

  explicit TKuvoSqlite3Dataset(QString fileName);
  ~TKuvoSqlite3Dataset();
  TKuvoSqlite3Dataset(const TKuvoSqlite3Dataset&) = delete;
  TKuvoSqlite3Dataset& operator=(const TKuvoSqlite3Dataset&) = delete;

  // How long the engine itself waits on a locked file before reporting
  // SQLITE_BUSY; applied to the connection now and whenever it opens.
  void SetBusyTimeout(int milliseconds);
  // Every statement run (prepared or taken from the cache, stepped) adds
  // one to the counter, which the caller owns.
  void SetStatementCounter(qint64* counter) { m_statementCounter = counter; }

  // Runs the statement and keeps its rows, replacing any previous result.
  // Raises EDatabaseError with the engine error text when the statement
  // cannot be prepared or fails while stepping; the previous result is gone
  // then too.
  void Open(const QString& sql, const TSqlParams& params = {});
  // Runs the statement and hands its rows to onRow one by one, keeping
  // none: a long result read into other structures is not held twice. The
  // current result is forgotten first; errors as Open's.
  void ForEachRow(const QString& sql, const TSqlParams& params,
                  const std::function<void(const TRowFields&)>& onRow);
  // Forgets the current result.
  void CloseResult();
  // Prepares (or takes from the cache), steps once and resets the statement
  // without touching the current result. Returns the step's result code.
  // Raises EDatabaseError when the statement cannot be prepared.
  int ExecSQL(const QString& sql, const TSqlParams& params = {});
  // The engine error text for a result code on this connection.
  QString ErrorText(int code) const;
  // The engine error text of the last engine call on this connection.
  QString LastErrorText() const;
  // True while an explicit transaction is open on the connection.
  bool InTransaction() const;

  bool IsOpen() const { return m_hasResult; }
  int RecordCount() const { return static_cast<int>(m_rowCount); }
  int ColumnCount() const { return m_columnCount; }
  const TField& Field(int column) const;

  int Position() const { return m_position; }
  bool IsEmpty() const { return m_rowCount == 0; }
  void First();
  bool Next();
  bool Prior();
  // Moves to the 0-based row; false (and the cursor on the nearest end)
  // when the row does not exist.
  bool MoveTo(qint64 row);

  qint64 LastInsertRowId();
  sqlite3* Connection();
  // Finalises every kept statement (before the file is changed under the
  // connection, and on close).
  void ForgetStatements();

private:
  class TUse;
  struct TCached {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  void EnsureConnection();
  // Prepares and steps the statement, calling onRow on every row with the
  // statement and its column count; returns the column count.
  int Step(const QString& sql, const TSqlParams& params,
           const std::function<void(sqlite3_stmt*, int)>& onRow);
  [[noreturn]] void RaiseEngineError(int code) const;

  QString m_fileName;
  sqlite3* m_connection = nullptr;
  int m_busyTimeout = 0;
  qint64* m_statementCounter = nullptr;
  // Kept statements by text; the list holds the texts, most recent first.
  QHash<QString, TCached> m_cache;
  std::list<QString> m_recent;

  bool m_hasResult = false;
  int m_columnCount = 0;
  qint64 m_rowCount = 0;
  std::vector<TField> m_cells;  // row-major
  int m_position = 0;
};
