/*
 * Runs statements on an SQLite file that is opened on first use. It keeps prepared statements in a
 * cache keyed by SQL text, with a most-recent-first list that bounds its size to
 * kStatementCacheSize while statements are free. Each Run or Execute goes through TUse, which
 * takes or prepares the statement, binds the values and afterwards resets or finalises it. Engine
 * failures become EConnectionError, with busy codes marked Busy and a flag telling whether the
 * statement was running.
 */
#include "storage/SqliteConnection.h"

#include "foundation/KuvoError.h"
#include "storage/SqliteErrors.h"

#include <sqlite3.h>

TSqliteConnection::TSqliteConnection(QString fileName) : m_fileName(std::move(fileName)) {}

TSqliteConnection::~TSqliteConnection() {
  // Statements are finalised before the close, so that sqlite3_close_v2 finds none open and frees
  // the connection at once.
  ForgetStatements();
  if (m_connection) {
    sqlite3_close_v2(m_connection);
  }
}

void TSqliteConnection::ForgetStatements() {
  for (TCached& cached : m_cache) {
    sqlite3_finalize(cached.statement);
  }
  m_cache.clear();
  // m_recent holds the same SQL texts as the cache keys, so both are cleared together.
  m_recent.clear();
}

// One run of a statement: taken from the cache (or prepared and kept), its
// values bound; afterwards reset and unbound, so that it holds no lock and
// no copy of a value. A statement that is running already (a statement run
// again from inside its own row handler) is prepared anew for this run and
// finalised after it.
class TSqliteConnection::TUse {
public:
  TUse(TSqliteConnection& dataset, const QString& sql, const TSqlParams& params)
      : m_dataset(dataset) {
    // Counted for every run, whether the statement comes from the cache or not.
    dataset.CountStatement();
    auto found = dataset.m_cache.find(sql);
    if (found != dataset.m_cache.end() && !found->inUse) {
      m_statement = found->statement;
      m_cached = &*found;
      m_cached->inUse = true;
      // A reused statement moves to the front of the recent list, the most recently used end.
      dataset.m_recent.remove(sql);
      dataset.m_recent.push_front(sql);
    } else {
      const QByteArray text = sql.toUtf8();
      // Only SQL with no cache entry is kept. A cached statement that is already running gets a
      // one-off copy with m_cached null, which Release finalises.
      const bool keep = found == dataset.m_cache.end();
      const int rc = sqlite3_prepare_v3(dataset.m_connection, text.constData(),
                                        static_cast<int>(text.size()),
                                        keep ? SQLITE_PREPARE_PERSISTENT : 0, &m_statement,
                                        nullptr);
      if (rc != SQLITE_OK) {
        // A failing constructor never runs the destructor, so here and before each later throw the
        // statement is released by hand.
        sqlite3_finalize(m_statement);
        dataset.RaiseEngineError(rc, false);
      }
      // SQL of only blanks or a comment prepares to a null statement, and that is never cached.
      if (m_statement && keep) {
        Keep(sql);
      }
    }
    if (m_statement) {
      Bind(params);
    } else if (!params.empty()) {
      Release();
      throw EKuvoError(QStringLiteral("Values given to an empty statement"));
    }
  }
  ~TUse() { Release(); }
  TUse(const TUse&) = delete;
  TUse& operator=(const TUse&) = delete;

  sqlite3_stmt* Get() const { return m_statement; }

private:
  void Keep(const QString& sql) {
    // Evicts from the oldest end until there is room. When every kept statement is running, the
    // cache grows past the limit instead.
    while (static_cast<int>(m_dataset.m_recent.size()) >= kStatementCacheSize) {
      // The oldest one not running goes.
      auto oldest = m_dataset.m_recent.end();
      while (oldest != m_dataset.m_recent.begin()) {
        --oldest;
        const auto cached = m_dataset.m_cache.find(*oldest);
        if (!cached->inUse) {
          sqlite3_finalize(cached->statement);
          m_dataset.m_cache.erase(cached);
          m_dataset.m_recent.erase(oldest);
          break;
        }
        // Reaching the front with all statements running marks the search as failed by resetting
        // to end().
        if (oldest == m_dataset.m_recent.begin()) {
          oldest = m_dataset.m_recent.end();
          break;
        }
      }
      if (oldest == m_dataset.m_recent.end()) {
        break;  // every kept statement is running
      }
    }
    // Marked in use at once, because this TUse is about to run it.
    auto inserted = m_dataset.m_cache.insert(sql, TCached{m_statement, true});
    m_cached = &*inserted;
    m_dataset.m_recent.push_front(sql);
  }

  void Bind(const TSqlParams& params) {
    // The value count is checked before any binding: SQL "?, ?" with three values raises "The
    // statement takes 2 values, 3 were given".
    const int expected = sqlite3_bind_parameter_count(m_statement);
    if (expected != static_cast<int>(params.size())) {
      Release();
      throw EKuvoError(QStringLiteral("The statement takes %1 values, %2 were given")
                           .arg(expected)
                           .arg(params.size()));
    }
    // SQLite numbers its parameters from 1.
    int index = 1;
    for (const TSqlValue& param : params) {
      int rc = SQLITE_OK;
      std::visit(
          [&](const auto& value) {
            using TValue = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<TValue, std::monostate>) {
              rc = sqlite3_bind_null(m_statement, index);
            } else if constexpr (std::is_same_v<TValue, qint64>) {
              rc = sqlite3_bind_int64(m_statement, index, value);
            } else if constexpr (std::is_same_v<TValue, double>) {
              rc = sqlite3_bind_double(m_statement, index, value);
            } else if constexpr (std::is_same_v<TValue, QString>) {
              const QByteArray utf8 = value.toUtf8();
              // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when the
              // lambda returns.
              rc = sqlite3_bind_text64(m_statement, index, utf8.constData(),
                                       static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                       SQLITE_UTF8);
            } else {
              rc = sqlite3_bind_blob64(m_statement, index, value.constData(),
                                       static_cast<sqlite3_uint64>(value.size()),
                                       SQLITE_TRANSIENT);
            }
          },
          param.Value());
      if (rc != SQLITE_OK) {
        Release();
        m_dataset.RaiseEngineError(rc, false);
      }
      ++index;
    }
  }

  void Release() {
    if (!m_statement) {
      return;
    }
    if (m_cached) {
      // Reset ends the run and releases its locks; clearing the bindings drops the copies of the
      // values kept in the statement.
      sqlite3_reset(m_statement);
      sqlite3_clear_bindings(m_statement);
      m_cached->inUse = false;
    } else {
      sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
    m_cached = nullptr;
  }

  TSqliteConnection& m_dataset;
  sqlite3_stmt* m_statement = nullptr;
  TCached* m_cached = nullptr;
};

void TSqliteConnection::SetBusyTimeout(int milliseconds) {
  m_busyTimeout = milliseconds;
  // Applied now if a connection is open; otherwise EnsureConnection applies it on open.
  if (m_connection) {
    sqlite3_busy_timeout(m_connection, m_busyTimeout);
  }
}

void TSqliteConnection::EnsureConnection() {
  if (m_connection) {
    return;
  }
  const QByteArray path = m_fileName.toUtf8();
  sqlite3* connection = nullptr;
  const int rc = sqlite3_open_v2(path.constData(), &connection,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // The message is taken before closing, because the open can hand back a handle even when it
    // fails.
    const QString text = SqliteErrorText(rc, connection);
    sqlite3_close_v2(connection);
    throw EConnectionError(TDbFailure::Other, rc, text, false);
  }
  m_connection = connection;
  sqlite3_busy_timeout(m_connection, m_busyTimeout);
}

bool TSqliteConnection::InTransaction() const {
  return m_connection && sqlite3_get_autocommit(m_connection) == 0;
}

void TSqliteConnection::RaiseEngineError(int code, bool whileRunning) const {
  // The low byte is the primary result code, so extended busy codes also count as Busy.
  const TDbFailure failure = (code & 0xff) == SQLITE_BUSY ? TDbFailure::Busy : TDbFailure::Other;
  throw EConnectionError(failure, code, SqliteErrorText(code, m_connection), whileRunning);
}

namespace {

TField ReadCell(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return TField::FromInteger(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return TField::FromFloat(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
      return TField();
    default: {
      // Every column that is not an integer, float or NULL is read as UTF-8 text, blobs included.
      // The text is fetched before its byte count, as the SQLite API requires.
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const int size = sqlite3_column_bytes(stmt, column);
      return TField::FromText(QString::fromUtf8(data, size));
    }
  }
}

}  // namespace

int TSqliteConnection::Run(const QString& sql, const TSqlParams& params,
                           const std::function<void(TRowFields&)>& onRow) {
  EnsureConnection();
  // The TUse destructor resets or finalises the statement even when onRow throws.
  TUse statement(*this, sql, params);
  sqlite3_stmt* stmt = statement.Get();
  if (!stmt) {
    return 0;  // only blanks or a comment
  }
  const int columns = sqlite3_column_count(stmt);
  TRowFields row;
  // One row object is reused for every row handed to onRow.
  std::vector<TField>& cells = CellsOf(row);
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    cells.resize(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
      cells[static_cast<size_t>(column)] = ReadCell(stmt, column);
    }
    onRow(row);
  }
  if (rc != SQLITE_DONE) {
    // Anything other than SQLITE_DONE is raised with whileRunning set.
    RaiseEngineError(rc, true);
  }
  // The column count is returned even when no row came back.
  return columns;
}

void TSqliteConnection::Execute(const QString& sql, const TSqlParams& params) {
  EnsureConnection();
  TUse statement(*this, sql, params);
  if (!statement.Get()) {
    return;  // only blanks or a comment
  }
  int rc = sqlite3_step(statement.Get());
  // A statement that returns rows (a pragma run for its effect) is stepped
  // to its end, so that nothing of it stays running.
  while (rc == SQLITE_ROW) {
    rc = sqlite3_step(statement.Get());
  }
  if (rc != SQLITE_DONE) {
    RaiseEngineError(rc, true);
  }
}

qint64 TSqliteConnection::LastInsertRowId() {
  // Both this counter and ChangedRows give 0 before a connection is opened.
  return m_connection ? sqlite3_last_insert_rowid(m_connection) : 0;
}

qint64 TSqliteConnection::ChangedRows() {
  return m_connection ? sqlite3_changes64(m_connection) : 0;
}

qint64 TSqliteConnection::DataVersion() {
  // The pragma's number moves with other connections' commits only.
  EnsureConnection();
  CountStatement();
  sqlite3_stmt* statement = nullptr;
  qint64 dataVersion = -1;
  // Prepared anew for every call, outside the cache. The result is -1 when the prepare or the step
  // fails.
  if (sqlite3_prepare_v2(m_connection, "pragma data_version", -1, &statement, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    dataVersion = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return dataVersion;
}

qint64 TSqliteConnection::OwnChanges() {
  // Counts this connection's own writes, which the data version does not reflect.
  return m_connection ? sqlite3_total_changes64(m_connection) : 0;
}

QString TSqliteConnection::EngineVersion() {
  return QStringLiteral("SQLite3 ") + QString::fromLatin1(sqlite3_libversion());
}
