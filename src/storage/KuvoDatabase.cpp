/*
 * The gateway's implementation keeps one lazily made connection, chosen by NewConnection from the
 * location: a server URI gets the PostgreSQL connection, anything else the embedded file. Writes
 * flagged by their prefix go straight to the connection through ExecDirect. Reads, transaction
 * begins and commits go through RetryWhileLocked, which sleeps on busy failures and then asks the
 * user whether to keep trying. Transactions nest by a depth counter plus a rollback-only flag.
 * m_currentRow mirrors the cursor position, and Close resets all of this state and raises the
 * generation.
 */
#include "storage/KuvoDatabase.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "storage/PgConnection.h"
#include "storage/SqlDialect.h"
#include "storage/SqliteConnection.h"

#include <algorithm>
#include <thread>

namespace {

// Raised as a plain EDatabaseError when the user gives up after a failure that was not a real
// lock.
const QString kBusyText = QStringLiteral("SQLITE_BUSY - database is locked");
// What a statement that ran to its end leaves as the return code.
constexpr int kDoneCode = 101;

// Only a connection error whose failure kind is Busy counts; any other EDatabaseError is never
// retried silently.
bool IsBusy(const EDatabaseError& error) {
  const auto* engineError = dynamic_cast<const EConnectionError*>(&error);
  return engineError && engineError->Failure() == TDbFailure::Busy;
}

[[noreturn]] void RaiseInvalidState() {
  throw EKuvoError(QStringLiteral("Invalid state"));
}

// Only the first seven characters are checked, lower-cased: "UPDATE x" matches, but a leading
// space, "delete " or "replace " does not, and those statements take the cursor path.
bool IsDirectStatement(const QString& sql) {
  const QString prefix = sql.left(7).toLower();
  return prefix == QLatin1String("update ") || prefix == QLatin1String("insert ");
}

}  // namespace

// Builds the object only; the connection itself is made by its first statement.
std::unique_ptr<TConnection> NewConnection(const QString& location) {
  if (IsServerLocation(location)) {
    return std::make_unique<TPgConnection>(location);
  }
  return std::make_unique<TSqliteConnection>(location);
}

void InsertRows(TKuvoDatabase& database, const QString& head, int width, const TSqlParams& values) {
  // Integer division drops trailing values that do not fill a row. With width 3 and 1503 values
  // there are 501 rows: one statement of 500 rows (values 0 to 1499), then one of a single row
  // (values 1500 to 1502).
  const qsizetype rows = static_cast<qsizetype>(values.size()) / width;
  const QString row = QLatin1Char('(') + SqlPlaceholders(width) + QLatin1Char(')');
  for (qsizetype first = 0; first < rows; first += kRowsPerInsert) {
    const qsizetype count = std::min<qsizetype>(kRowsPerInsert, rows - first);
    QStringList placeholders;
    for (qsizetype i = 0; i < count; ++i) {
      placeholders << row;
    }
    const QString sql = head + QStringLiteral(" values ") + placeholders.join(QStringLiteral(", "));
    const auto begin = values.begin() + first * width;
    database.Exec(sql, TSqlParams(begin, begin + count * width));
  }
}

TKuvoDatabase::TKuvoDatabase() = default;

// The connection is not made here; Dataset makes it on the first statement.
TKuvoDatabase::TKuvoDatabase(const QString& fileName) : m_fileName(fileName) {}

TKuvoDatabase::~TKuvoDatabase() = default;

// The same name keeps the connection and any open transaction; a different one closes both first.
void TKuvoDatabase::SetFileName(const QString& fileName) {
  if (fileName != m_fileName) {
    Close();
    m_fileName = fileName;
  }
}

// A live connection takes the wait at once; otherwise Dataset hands it to the connection when it
// is made. The fixed flag is copied by Clone.
void TKuvoDatabase::SetBusyTimeout(int milliseconds) {
  m_busyTimeout = milliseconds;
  m_busyTimeoutFixed = true;
  if (m_dataset) {
    m_dataset->SetBusyTimeout(milliseconds);
  }
}

// Each new connection counts its statements into m_statementCount, so the count survives Close and
// reconnects.
TConnection& TKuvoDatabase::Dataset() {
  if (!m_dataset) {
    m_dataset = NewConnection(m_fileName);
    m_dataset->SetBusyTimeout(m_busyTimeout);
    m_dataset->SetStatementCounter(&m_statementCount);
  }
  return *m_dataset;
}

// Never makes a connection: reading results before the first statement or after Close raises
// "Invalid state".
const TConnection& TKuvoDatabase::OpenDataset() const {
  if (!m_dataset) {
    RaiseInvalidState();
  }
  return *m_dataset;
}

// No retry here. A failure while the statement ran becomes the EKuvoError of ExecDirectFailed,
// which never returns, so the rethrow passes only other failures. 101 marks success.
void TKuvoDatabase::ExecDirect(const QString& sql, const TSqlParams& params) {
  TConnection& dataset = Dataset();
  try {
    dataset.Execute(sql, params);
  } catch (const EConnectionError& error) {
    NoteEngineError(error);
    if (error.WhileRunning()) {
      ExecDirectFailed(error, sql);
    }
    throw;
  }
  m_returnCode = kDoneCode;
}

// With the default of 10 attempts, busy failures 1 to 9 sleep and retry, and the 10th asks the
// user. "Yes" resets the count for 10 more tries. Any non-busy failure asks at once.
void TKuvoDatabase::RetryWhileLocked(const std::function<void()>& step) {
  int failures = 0;
  for (;;) {
    try {
      step();
      return;
    } catch (const EDatabaseError& error) {
      ++failures;
      if (failures < m_retry.attempts && IsBusy(error)) {
        if (m_retry.sleeper) {
          m_retry.sleeper(m_retry.sleep);
        } else {
          std::this_thread::sleep_for(m_retry.sleep);
        }
        continue;
      }
      if (UserInteraction().AskYesNo(Msg("rsdatabasebusytitle"), Msg("rsdatabasebusyprompt"))) {
        failures = 0;
        continue;
      }
      // Any failure that made the user give up reads as a lock; only a real
      // one says that another program holds the file.
      if (IsBusy(error)) {
        throw EDatabaseBusy(error.Message());
      }
      throw EDatabaseError(kBusyText);
    }
  }
}

// The connection is taken once; every retry reopens on the same one.
void TKuvoDatabase::OpenWithRetry(const QString& sql, const TSqlParams& params) {
  TConnection& dataset = Dataset();
  RetryWhileLocked([this, &dataset, &sql, &params] {
    try {
      dataset.Open(sql, params);
    } catch (const EConnectionError& error) {
      NoteEngineError(error);
      throw;
    }
  });
}

// The connection is looked up on each attempt inside the step. On failure the engine's code stays
// in m_returnCode.
void TKuvoDatabase::ExecWhileLocked(const QString& sql) {
  RetryWhileLocked([this, &sql] {
    TConnection& dataset = Dataset();
    try {
      dataset.Execute(sql);
    } catch (const EConnectionError& error) {
      NoteEngineError(error);
      m_returnCode = error.Code();
      // Any other failure is no lock: it raises as a direct execution does.
      if (error.Failure() != TDbFailure::Busy && error.WhileRunning()) {
        ExecDirectFailed(error, sql);
      }
      throw;
    }
    m_returnCode = kDoneCode;
  });
}

// The operation name is the statement's first six characters: "update Patient set ..." ends
// "during update operation".
void TKuvoDatabase::ExecDirectFailed(const EConnectionError& error, const QString& sql) {
  m_returnCode = error.Code();
  throw EKuvoError(QStringLiteral("Database error ") + QString::number(error.Code()) +
                   QStringLiteral(" (") + error.Message() + QStringLiteral(")") +
                   QStringLiteral(" during ") + sql.left(6) + QStringLiteral(" operation"));
}

bool TKuvoDatabase::InTransaction() const {
  return m_dataset && m_dataset->InTransaction();
}

// Only the outermost begin reaches the engine. If it raises, the depth is not raised, so no commit
// or rollback is owed.
void TKuvoDatabase::BeginTransaction() {
  if (m_transactionDepth == 0) {
    ExecWhileLocked(SqlDialect::BeginWrite(Dataset().Engine()));
    m_rollbackOnly = false;
  }
  ++m_transactionDepth;
}

// The depth drops to 0 only after the engine commits; if the commit raises, the transaction stays
// open at depth 1 for the caller's rollback.
void TKuvoDatabase::CommitTransaction() {
  if (m_transactionDepth <= 0) {
    throw EKuvoError(QStringLiteral("No transaction to commit"));
  }
  if (m_transactionDepth > 1) {
    --m_transactionDepth;
    return;
  }
  if (m_rollbackOnly) {
    // A part of the work failed (and its failure was caught on the way):
    // the rest must not be kept without it.
    RollbackTransaction();
    throw EKuvoError(QStringLiteral("A part of the transaction failed; nothing was saved"));
  }
  // A commit that finds readers still on the file waits like a begin; the
  // transaction stays open meanwhile.
  ExecWhileLocked(QStringLiteral("commit"));
  m_transactionDepth = 0;
}

// An inner rollback only marks the work: at depth 2 it leaves depth 1 with m_rollbackOnly set, and
// the outer commit then rolls back and raises. Only the outermost one undoes in the engine.
void TKuvoDatabase::RollbackTransaction() noexcept {
  if (m_transactionDepth <= 0) {
    return;
  }
  if (--m_transactionDepth > 0) {
    m_rollbackOnly = true;
    return;
  }
  m_rollbackOnly = false;
  // Kept rows may hold what was just undone.
  m_keptSettings.reset();
  // The engine itself may have rolled everything back already (a full
  // disk, an I/O error); then there is nothing left to undo.
  if (!InTransaction()) {
    return;
  }
  try {
    ExecDirect(QStringLiteral("rollback"));
  } catch (const std::exception&) {
    // Closing the connection undoes what the engine could not.
    Close();
  }
}

// m_dataset exists after OpenWithRetry, because Dataset made it.
bool TKuvoDatabase::Query(const QString& sql, const TSqlParams& params) {
  if (IsDirectStatement(sql)) {
    Dataset().CloseResult();
    ExecDirect(sql, params);
    return true;
  }
  OpenWithRetry(sql, params);
  m_currentRow = 0;
  return !m_dataset->IsEmpty();
}

void TKuvoDatabase::Exec(const QString& sql, const TSqlParams& params) {
  ExecDirect(sql, params);
}

// Walks the whole cursor to collect the column, then returns to the first row so CurrentRow 0
// holds again.
bool TKuvoDatabase::QueryList(const TSqlStatement& statement, QStringList& list) {
  TConnection& dataset = Dataset();
  dataset.CloseResult();
  list.clear();
  dataset.Open(statement.sql, statement.params);
  m_currentRow = 0;
  if (dataset.IsEmpty()) {
    return false;
  }
  list.reserve(dataset.RecordCount());
  do {
    list.append(dataset.Field(0).AsString());
  } while (dataset.Next());
  dataset.First();
  return true;
}

qint64 TKuvoDatabase::DataVersion() {
  return Dataset().DataVersion();
}

// DataVersion runs first and makes the connection, so m_dataset is set when OwnChanges is read.
std::pair<qint64, qint64> TKuvoDatabase::ContentVersion() {
  const qint64 dataVersion = DataVersion();
  return {dataVersion, m_dataset->OwnChanges()};
}

// No result is kept, so the current row becomes -1.
void TKuvoDatabase::ForEachRow(const TSqlStatement& statement,
                               const std::function<void(const TRowFields&)>& onRow) {
  m_currentRow = -1;
  Dataset().ForEachRow(statement.sql, statement.params, onRow);
}

const TField& TKuvoDatabase::Fields(int index) const {
  return OpenDataset().Field(index);
}

void TKuvoDatabase::First() {
  if (!m_dataset) {
    RaiseInvalidState();
  }
  m_dataset->First();
  m_currentRow = 0;
}

bool TKuvoDatabase::Next() {
  if (!m_dataset) {
    RaiseInvalidState();
  }
  if (m_dataset->Next()) {
    ++m_currentRow;
    return true;
  }
  return false;
}

bool TKuvoDatabase::Prior() {
  if (!m_dataset) {
    RaiseInvalidState();
  }
  if (m_dataset->Prior()) {
    --m_currentRow;
    return true;
  }
  return false;
}

// The move is relative to the connection's position: at row 2, standing on position 7, Seek(5)
// moves to position 10. After ForEachRow (row -1), the cursor restarts from the first row.
bool TKuvoDatabase::Seek(int row) {
  if (row < 0) {
    throw EKuvoError(QStringLiteral("Index out of bounds"));
  }
  if (!m_dataset) {
    RaiseInvalidState();
  }
  if (m_currentRow == -1) {
    m_dataset->First();
    m_currentRow = 0;
  }
  const qint64 target = static_cast<qint64>(m_dataset->Position()) + (row - m_currentRow);
  if (m_dataset->MoveTo(target)) {
    m_currentRow = row;
    return true;
  }
  m_currentRow = -1;
  return false;
}

int TKuvoDatabase::RecordCount() const {
  return OpenDataset().RecordCount();
}

qint64 TKuvoDatabase::LastInsertRowId() const {
  if (!m_dataset) {
    RaiseInvalidState();
  }
  return m_dataset->LastInsertRowId();
}

qint64 TKuvoDatabase::ChangedRows() const {
  if (!m_dataset) {
    RaiseInvalidState();
  }
  return m_dataset->ChangedRows();
}

// The stored code exists without a connection, yet still raises until one is made.
int TKuvoDatabase::ReturnCode() const {
  if (!m_dataset) {
    RaiseInvalidState();
  }
  return m_returnCode;
}

QString TKuvoDatabase::EngineVersion() {
  return Dataset().EngineVersion();
}

// A throwaway connection leaves the main cursor untouched, is not counted in StatementCount and
// closes on return.
TDateTime TKuvoDatabase::ReadStatusDate(const QString& name) const {
  const std::unique_ptr<TConnection> temporary = NewConnection(m_fileName);
  temporary->SetBusyTimeout(m_busyTimeout);
  temporary->Open(QStringLiteral("select value from Status where Name=?"), {name});
  if (temporary->IsEmpty()) {
    return TDateTime();
  }
  return DbToDate(temporary->Field(0).AsString());
}

TDateTime TKuvoDatabase::CreationDate() const {
  return ReadStatusDate(QStringLiteral("creationdate"));
}

TDateTime TKuvoDatabase::LastBackupDate() const {
  return ReadStatusDate(QStringLiteral("lastbackupdate"));
}

// Delete then insert keeps a single row. When a transaction is already open, this work joins it
// and is kept only if the outer one commits.
void TKuvoDatabase::SetLastBackupDate(TDateTime date) {
  BeginTransaction();
  try {
    Exec(QStringLiteral("delete from Status where Name='lastbackupdate'"));
    Exec(QStringLiteral("insert into Status (Name, Value) values ('lastbackupdate', ?)"),
         {DateToDb(date)});
    CommitTransaction();
  } catch (...) {
    RollbackTransaction();
    throw;
  }
}

// The raised generation tells readers that keep copied rows to read them again.
void TKuvoDatabase::Close() {
  // Closing the connection ends (and undoes) any open transaction.
  m_transactionDepth = 0;
  m_rollbackOnly = false;
  m_dataset.reset();
  m_currentRow = -1;
  m_keptSettings.reset();
  ++m_generation;
}

// Only the location and tuning are copied; the connection, transaction state and found version
// start fresh.
std::unique_ptr<TKuvoDatabase> TKuvoDatabase::Clone() const {
  auto clone = std::make_unique<TKuvoDatabase>(m_fileName);
  clone->m_busyTimeout = m_busyTimeout;
  clone->m_busyTimeoutFixed = m_busyTimeoutFixed;
  clone->m_retry = m_retry;
  return clone;
}
