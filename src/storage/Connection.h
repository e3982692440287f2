#pragma once

#include "foundation/KuvoError.h"
#include "storage/Engine.h"
#include "storage/SqlStatement.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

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
  friend class TConnection;
  std::vector<TField> m_cells;
};

// What a failure of the database means to the program: another writer
// holds the lock (wait and ask), the connection to the server is gone, or
// anything else (the statement or the data).
enum class TDbFailure { Busy, ConnectionLost, Other };

// A failure the engine reported. The message is the engine's own text
// ("SQLITE_BUSY - database is locked"); Code() the engine's number for it
// (0 when it has none); WhileRunning() tells a statement that failed while
// it ran from one the engine refused to take.
class EConnectionError : public EDatabaseError {
public:
  EConnectionError(TDbFailure failure, int code, const QString& text, bool whileRunning);
  ~EConnectionError() override;
  TDbFailure Failure() const { return m_failure; }
  int Code() const { return m_code; }
  bool WhileRunning() const { return m_whileRunning; }

private:
  TDbFailure m_failure;
  int m_code;
  bool m_whileRunning;
};

// One connection to a practice's database with one in-memory result
// cursor: runs a statement with its bound values ("?" for each, in order;
// "?1" for a value used more than once), reads a whole result into memory
// (so the row count is known and the cursor moves both ways) or hands its
// rows on one by one, and executes statements that return nothing. The
// connection is made on the first statement. Failures raise
// EConnectionError.
class TConnection {
public:
  virtual ~TConnection();
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;

  virtual TEngine Engine() const = 0;
  // How long a statement waits for another writer's lock before failing
  // as busy.
  virtual void SetBusyTimeout(int milliseconds) = 0;
  // Every statement run adds one to the counter, which the caller owns.
  void SetStatementCounter(qint64* counter) { m_statementCounter = counter; }

  // Runs the statement and keeps its rows, replacing any previous result.
  // The previous result is gone also when it fails.
  void Open(const QString& sql, const TSqlParams& params = {});
  // Runs the statement and hands its rows to onRow one by one, keeping
  // none: a long result read into other structures is not held twice. The
  // current result is forgotten first.
  void ForEachRow(const QString& sql, const TSqlParams& params,
                  const std::function<void(const TRowFields&)>& onRow);
  // Runs a statement for its effect without touching the current result.
  virtual void Execute(const QString& sql, const TSqlParams& params = {}) = 0;
  // Forgets the current result.
  void CloseResult();
  // True while an explicit transaction is open on the connection.
  virtual bool InTransaction() const = 0;
  // The ID the last insert gave its row; an insert on the server must end
  // in the dialect's returning clause (TSqlDialect::InsertReturningId).
  virtual qint64 LastInsertRowId() = 0;
  // How many rows the last insert, update or delete changed.
  virtual qint64 ChangedRows() = 0;
  // A number that changes when another connection commits a write (one
  // statement), and one that counts this connection's own writes (none).
  virtual qint64 DataVersion() = 0;
  virtual qint64 OwnChanges() = 0;
  // The engine and its version ("SQLite3 3.40.1").
  virtual QString EngineVersion() = 0;
  // Lets go of what the connection keeps between statements (before the
  // file is changed under it).
  virtual void ForgetStatements() {}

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

protected:
  TConnection();
  // Runs the statement, calling onRow with each row (the connection fills
  // the row; the handler may move its cells away); returns the column
  // count.
  virtual int Run(const QString& sql, const TSqlParams& params,
                  const std::function<void(TRowFields&)>& onRow) = 0;
  void CountStatement() {
    if (m_statementCounter) {
      ++*m_statementCounter;
    }
  }
  static std::vector<TField>& CellsOf(TRowFields& row) { return row.m_cells; }

private:
  qint64* m_statementCounter = nullptr;
  bool m_hasResult = false;
  int m_columnCount = 0;
  qint64 m_rowCount = 0;
  std::vector<TField> m_cells;  // row-major
  int m_position = 0;
};

// Whether a practice's location names a database server ("postgresql://"
// or "postgres://" followed by libpq's rules) rather than a file.
bool IsServerLocation(const QString& location);
