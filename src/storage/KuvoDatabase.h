#pragma once

#include "foundation/DateTime.h"
#include "storage/Connection.h"
#include "storage/SqlStatement.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

class TKuvoDatabase;

// Runs "head values (?, ...), (?, ...)" for rows of the given width, taking
// the values row by row, kRowsPerInsert rows to a statement: a long batch
// costs a few statements, not one per row. Nothing for no values.
inline constexpr int kRowsPerInsert = 500;
void InsertRows(TKuvoDatabase& database, const QString& head, int width, const TSqlParams& values);

// A new connection, not yet made, to the file or server.
std::unique_ptr<TConnection> NewConnection(const QString& location);

// What CheckVersion found.
enum TDatabaseState {
  dbsCurrent = 0,     // nothing to do
  dbsNoDatabase = 1,  // the file does not exist
  dbsNoVersion = 2,   // the file has no "version" row in Status
  dbsUpgraded = 3,    // the file was upgraded to the current version
};

// Reads a stored schema version: "0.3" is version 3, anything else must be
// a decimal integer (EKuvoError otherwise).
int ParseSchemaVersion(const QString& text);

// The fees and VAT percentages (hundredths) of the six default visit types,
// which older versions kept as practice settings.
struct TVisitTypeFees {
  int adultFirstFee = 0, adultFirstVat = 0;
  int adultSubsequentFee = 0, adultSubsequentVat = 0;
  int childFirstFee = 0, childFirstVat = 0;
  int childSubsequentFee = 0, childSubsequentVat = 0;
  int animalFirstFee = 0, animalFirstVat = 0;
  int animalSubsequentFee = 0, animalSubsequentVat = 0;
};

// The single gateway to the database file: one engine connection with one
// in-memory result cursor, opened lazily on the first statement. A
// statement is the program's own SQL text with "?" for every value; the
// values are bound, never written into the text.
//
// Updates and inserts run directly; every other statement opens the cursor
// through the wait-and-retry loop, which sleeps while another program holds
// the file locked and then asks the user (UserInteraction().AskYesNo)
// whether to keep trying.
class TKuvoDatabase {
public:
  static constexpr int kSchemaVersion = 24;
  // The engine's own wait on a locked file, set by Maintain.
  static constexpr int kBusyTimeoutMs = 10000;
  // Maintain rebuilds the file only when at least this share of its pages
  // is free.
  static constexpr double kVacuumFreeShare = 0.1;

  struct TRetryPolicy {
    int attempts = 10;  // failed opens before the question
    std::chrono::milliseconds sleep{1000};
    // How to wait between attempts; empty means sleeping the thread.
    std::function<void(std::chrono::milliseconds)> sleeper;
  };

  TKuvoDatabase();
  explicit TKuvoDatabase(const QString& fileName);
  ~TKuvoDatabase();
  TKuvoDatabase(const TKuvoDatabase&) = delete;
  TKuvoDatabase& operator=(const TKuvoDatabase&) = delete;

  // The practice's file, or its server's libpq URI.
  const QString& FileName() const { return m_fileName; }
  // Whether the practice lives on a database server.
  bool IsServer() const { return IsServerLocation(m_fileName); }
  TEngine Engine() const { return IsServer() ? TEngine::Postgres : TEngine::Sqlite; }
  void SetFileName(const QString& fileName);

  // Runs one statement, discarding the previous result. An update or insert
  // (the statement's first seven characters, lower-cased, are "update " or
  // "insert ") runs directly and returns true; any other statement opens the
  // cursor and returns whether it stands on a first row.
  bool Query(const QString& sql, const TSqlParams& params = {});
  bool Query(const TSqlStatement& statement) { return Query(statement.sql, statement.params); }
  // Runs one statement directly, leaving the open result alone, no retry.
  void Exec(const QString& sql, const TSqlParams& params = {});
  void Exec(const TSqlStatement& statement) { Exec(statement.sql, statement.params); }
  // Opens the statement (no retry), fills the list with the first column of
  // every row and leaves the cursor on the first row. False when empty.
  bool QueryList(const TSqlStatement& statement, QStringList& list);
  // Runs the statement (no retry) and hands its rows to onRow one by one
  // without keeping them; the open result is gone afterwards. For long
  // results copied into other structures.
  void ForEachRow(const TSqlStatement& statement,
                  const std::function<void(const TRowFields&)>& onRow);

  // How many statements this object has run (each one a trip to the
  // engine, or over a network to the server): reads, writes, the begin and
  // end of transactions. Tests hold jobs to a budget of them.
  qint64 StatementCount() const { return m_statementCount; }

  // The column of the current row, 0-based. A NULL field when the result
  // has no rows.
  const TField& Fields(int index) const;
  void First();
  bool Next();
  bool Prior();
  // Positions the cursor on the 0-based row; "Index out of bounds" for a
  // negative row; false (current row -1) when the row does not exist.
  bool Seek(int row);
  int RecordCount() const;
  int CurrentRow() const { return m_currentRow; }
  qint64 LastInsertRowId() const;
  // How many rows the last insert, update or delete changed.
  qint64 ChangedRows() const;
  int ReturnCode() const;

  // A value that differs whenever the file's content may have changed
  // since it was last taken: a write on this connection or a transaction
  // another connection (another program) committed. Lets a reader of
  // costly figures keep them while nothing changed.
  std::pair<qint64, qint64> ContentVersion();

  // A number that changes when another connection (another program)
  // commits to the file; one statement.
  qint64 DataVersion();
  // Rows the settings store keeps for this connection (Settings.cpp);
  // dropped when the connection closes or a transaction is rolled back.
  std::shared_ptr<void>& KeptSettings() { return m_keptSettings; }

  // "SQLite3 " + the engine library's version.
  QString EngineVersion();

  // The "creationdate" and "lastbackupdate" rows of Status, read on a
  // connection of their own so the open result is not disturbed; no date
  // when the row is missing.
  TDateTime CreationDate() const;
  TDateTime LastBackupDate() const;
  void SetLastBackupDate(TDateTime date);

  // Frees the connection; the next statement opens a new one. An open
  // transaction ends undone.
  void Close();
  // Raised after Close and after a restore replaced the file: readers that
  // keep copies of rows (the settings) read them again.
  qint64 Generation() const { return m_generation; }

  // Transactions; TTransaction (storage/Transaction.h) is the way to use
  // them. The outermost one takes the write lock at once ("begin
  // immediate"), waiting and asking as a locked query does; one begun while
  // another is open joins it. Commit of the outermost may wait for readers
  // the same way; it raises (and rolls back) when a joined one was rolled
  // back. Rollback never raises.
  void BeginTransaction();
  void CommitTransaction();
  void RollbackTransaction() noexcept;
  // True while the engine has a transaction open on the connection.
  bool InTransaction() const;
  int TransactionDepth() const { return m_transactionDepth; }
  // An independent object on the same file, with its own connection.
  std::unique_ptr<TKuvoDatabase> Clone() const;

  // Schema, upgrades and maintenance (DatabaseSchema.cpp).
  // CheckVersion also remembers the version it found (FoundVersion: 0 for
  // a missing file or version row, else the stored number before any
  // upgrade; a newer program's file shows its own, higher number).
  TDatabaseState CheckVersion();
  int FoundVersion() const { return m_foundVersion; }
  void CreateSchema();
  void CreateIndices(bool ifNotExists);
  void CreateDefaultVisitTypes();
  void ApplyVisitTypeFees(const TVisitTypeFees& fees);
  // The engine settings, and every third day a look at the free space:
  // the file is rebuilt (Vacuum) when a tenth or more of it is free.
  void Maintain();
  // Rebuilds the file now, telling the user (UserInteraction().ShowProgress)
  // while it runs.
  void Vacuum();
  // The share of the file's pages that are free (0 for an empty file).
  double FreePageShare();

  // Test and tuning hooks.
  void SetRetryPolicy(TRetryPolicy policy) { m_retry = policy; }
  // Overrides the engine wait that Maintain sets.
  void SetBusyTimeout(int milliseconds);
  int BusyTimeout() const { return m_busyTimeout; }

private:
  TConnection& Dataset();
  const TConnection& OpenDataset() const;
  // Runs the step, which raises EDatabaseError for an engine failure,
  // through the wait-and-retry loop.
  void RetryWhileLocked(const std::function<void()>& step);
  void OpenWithRetry(const QString& sql, const TSqlParams& params);
  void ExecDirect(const QString& sql, const TSqlParams& params = {});
  // A direct execution that waits through the retry loop while the file is
  // locked; other failures raise as ExecDirect's do.
  void ExecWhileLocked(const QString& sql);
  // A statement failed while it ran: raises "Database error n (engine text)
  // during xxxxxx operation". Other failures pass as they are.
  [[noreturn]] void ExecDirectFailed(const EConnectionError& error, const QString& sql);
  // Remembers the engine's text of a failure passing by.
  void NoteEngineError(const EConnectionError& error) { m_lastEngineError = error.Message(); }
  TDateTime ReadStatusDate(const QString& name) const;
  void RunUpgradeSteps(int version);

  QString m_fileName;
  std::unique_ptr<TConnection> m_dataset;
  QString m_lastEngineError;
  int m_currentRow = -1;
  int m_returnCode = 0;
  int m_busyTimeout = 0;
  int m_foundVersion = 0;
  bool m_busyTimeoutFixed = false;
  int m_transactionDepth = 0;
  qint64 m_statementCount = 0;
  qint64 m_generation = 0;
  std::shared_ptr<void> m_keptSettings;
  // A joined transaction was rolled back: the outermost must not commit.
  bool m_rollbackOnly = false;
  TRetryPolicy m_retry;
};
