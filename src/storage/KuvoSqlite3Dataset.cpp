/*
 * Wraps one SQLite connection as a cursor. Open steps a statement and copies every row into a
 * row-major vector of TField cells, which Field and the moving methods then read by position.
 * ForEachRow hands rows to a callback without keeping them, and ExecSQL steps a statement only for
 * its effect. All three go through TUse, which takes an idle statement from the text-keyed cache
 * or prepares one, binds the values, and resets or finalises it when it leaves scope. The
 * connection opens on first use, so the methods that read it accept a null handle.
 */
#include "storage/KuvoSqlite3Dataset.h"

#include "foundation/KuvoError.h"
#include "storage/SqliteErrors.h"

#include <sqlite3.h>

namespace {

// Field returns this by reference when the cursor is on no row, so the caller gets an object that
// reads as NULL.
const TField kNullField;

}  // namespace

// TField ----------------------------------------------------------------

TField TField::FromInteger(qint64 value) {
  TField f;
  f.m_kind = Kind::Integer;
  f.m_integer = value;
  return f;
}

TField TField::FromFloat(double value) {
  TField f;
  f.m_kind = Kind::Float;
  f.m_float = value;
  return f;
}

TField TField::FromText(QString value) {
  TField f;
  f.m_kind = Kind::Text;
  f.m_text = std::move(value);
  return f;
}

// Floats keep up to 15 significant digits in the shorter form: 0.1 gives "0.1" and 1e20 gives
// "1e+20".
QString TField::AsString() const {
  switch (m_kind) {
    case Kind::Null:
      return QString();
    case Kind::Integer:
      return QString::number(m_integer);
    case Kind::Float:
      return QString::number(m_float, 'g', 15);
    case Kind::Text:
      return m_text;
  }
  return QString();
}

int TField::AsInteger() const {
  return static_cast<int>(AsInt64());
}

qint64 TField::AsInt64() const {
  switch (m_kind) {
    case Kind::Null:
      return 0;
    case Kind::Integer:
      return m_integer;
    case Kind::Float:
      // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
      return static_cast<qint64>(m_float);
    case Kind::Text: {
      bool ok = false;
      // Blanks around the number are dropped, so " 42 " gives 42, while "4x" gives 0.
      const qint64 value = m_text.trimmed().toLongLong(&ok);
      return ok ? value : 0;
    }
  }
  return 0;
}

bool TField::AsBoolean() const {
  switch (m_kind) {
    case Kind::Null:
      return false;
    case Kind::Integer:
      return m_integer != 0;
    case Kind::Float:
      return m_float != 0.0;
    case Kind::Text: {
      const QString t = m_text.trimmed();
      // "T" and "2" are true; "0" and "yes" are false.
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
          t.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0) {
        return true;
      }
      bool ok = false;
      const qint64 value = t.toLongLong(&ok);
      return ok && value != 0;
    }
  }
  return false;
}

double TField::AsFloat() const {
  switch (m_kind) {
    case Kind::Null:
      return 0.0;
    case Kind::Integer:
      return static_cast<double>(m_integer);
    case Kind::Float:
      return m_float;
    case Kind::Text:
      return m_text.toDouble();
  }
  return 0.0;
}

// TKuvoSqlite3Dataset ---------------------------------------------------

TKuvoSqlite3Dataset::TKuvoSqlite3Dataset(QString fileName) : m_fileName(std::move(fileName)) {}

// Finalising first lets sqlite3_close_v2 free the connection at once rather than wait for the
// statements.
TKuvoSqlite3Dataset::~TKuvoSqlite3Dataset() {
  ForgetStatements();
  if (m_connection) {
    sqlite3_close_v2(m_connection);
  }
}

// The map and the list are emptied together, since Keep looks up each text of m_recent in the map
// without checking the result.
void TKuvoSqlite3Dataset::ForgetStatements() {
  for (TCached& cached : m_cache) {
    sqlite3_finalize(cached.statement);
  }
  m_cache.clear();
  m_recent.clear();
}

// One run of a statement: taken from the cache (or prepared and kept), its
// values bound; afterwards reset and unbound, so that it holds no lock and
// no copy of a value. A statement that is running already (a statement run
// again from inside its own row handler) is prepared anew for this run and
// finalised after it.
class TKuvoSqlite3Dataset::TUse {
public:
  // An idle hit is reused and moved to the front of m_recent. A miss is prepared as persistent and
  // kept. A hit that is already running gets a throwaway copy, prepared without flags and
  // finalised by Release.
  TUse(TKuvoSqlite3Dataset& dataset, const QString& sql, const TSqlParams& params)
      : m_dataset(dataset) {
    if (dataset.m_statementCounter) {
      ++*dataset.m_statementCounter;
    }
    auto found = dataset.m_cache.find(sql);
    if (found != dataset.m_cache.end() && !found->inUse) {
      m_statement = found->statement;
      m_cached = &*found;
      m_cached->inUse = true;
      dataset.m_recent.remove(sql);
      dataset.m_recent.push_front(sql);
    } else {
      const QByteArray text = sql.toUtf8();
      const bool keep = found == dataset.m_cache.end();
      const int rc = sqlite3_prepare_v3(dataset.m_connection, text.constData(),
                                        static_cast<int>(text.size()),
                                        keep ? SQLITE_PREPARE_PERSISTENT : 0, &m_statement,
                                        nullptr);
      // A throw from the constructor skips ~TUse, so the statement is finalised here. For the same
      // reason Release is called by hand before the other throws, including Bind's.
      if (rc != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        dataset.RaiseEngineError(rc);
      }
      // Text holding only blanks or a comment prepares to a null statement, which is never kept.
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
  // Evicts from the back of m_recent, the least recent end, and skips running statements. If every
  // kept statement is running, both loops give up and the new statement is inserted anyway, so the
  // cache can exceed kStatementCacheSize until later calls evict idle ones.
  void Keep(const QString& sql) {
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
        if (oldest == m_dataset.m_recent.begin()) {
          oldest = m_dataset.m_recent.end();
          break;
        }
      }
      if (oldest == m_dataset.m_recent.end()) {
        break;  // every kept statement is running
      }
    }
    // The entry starts in use, as this TUse binds and steps it next.
    auto inserted = m_dataset.m_cache.insert(sql, TCached{m_statement, true});
    m_cached = &*inserted;
    m_dataset.m_recent.push_front(sql);
  }

  void Bind(const TSqlParams& params) {
    // The counts must match: "?, ?" given one value raises "The statement takes 2 values, 1 were
    // given".
    const int expected = sqlite3_bind_parameter_count(m_statement);
    if (expected != static_cast<int>(params.size())) {
      Release();
      throw EKuvoError(QStringLiteral("The statement takes %1 values, %2 were given")
                           .arg(expected)
                           .arg(params.size()));
    }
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
              // SQLITE_TRANSIENT has SQLite copy the bytes, which is needed because utf8 dies with
              // the lambda; blobs are bound the same way.
              const QByteArray utf8 = value.toUtf8();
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
        m_dataset.RaiseEngineError(rc);
      }
      ++index;
    }
  }

  // Cached statements go back idle for the next TUse, and throwaway ones are finalised. Nulling
  // the pointers makes a second call do nothing.
  void Release() {
    if (!m_statement) {
      return;
    }
    if (m_cached) {
      sqlite3_reset(m_statement);
      sqlite3_clear_bindings(m_statement);
      m_cached->inUse = false;
    } else {
      sqlite3_finalize(m_statement);
    }
    m_statement = nullptr;
    m_cached = nullptr;
  }

  TKuvoSqlite3Dataset& m_dataset;
  sqlite3_stmt* m_statement = nullptr;
  TCached* m_cached = nullptr;
};

// The value is kept so that EnsureConnection applies it to a connection opened later.
void TKuvoSqlite3Dataset::SetBusyTimeout(int milliseconds) {
  m_busyTimeout = milliseconds;
  if (m_connection) {
    sqlite3_busy_timeout(m_connection, m_busyTimeout);
  }
}

void TKuvoSqlite3Dataset::EnsureConnection() {
  if (m_connection) {
    return;
  }
  const QByteArray path = m_fileName.toUtf8();
  sqlite3* connection = nullptr;
  const int rc = sqlite3_open_v2(path.constData(), &connection,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite may return a handle even when opening fails, so its message is read before the handle
  // is closed.
  if (rc != SQLITE_OK) {
    const QString text = SqliteErrorText(rc, connection);
    sqlite3_close_v2(connection);
    throw EDatabaseError(text);
  }
  m_connection = connection;
  sqlite3_busy_timeout(m_connection, m_busyTimeout);
}

sqlite3* TKuvoSqlite3Dataset::Connection() {
  EnsureConnection();
  return m_connection;
}

QString TKuvoSqlite3Dataset::ErrorText(int code) const {
  return SqliteErrorText(code, m_connection);
}

QString TKuvoSqlite3Dataset::LastErrorText() const {
  if (!m_connection) {
    return SqliteErrorText(SQLITE_OK, nullptr);
  }
  return SqliteErrorText(sqlite3_errcode(m_connection), m_connection);
}

bool TKuvoSqlite3Dataset::InTransaction() const {
  // Autocommit is off while a BEGIN is open; with no connection there is no transaction.
  return m_connection && sqlite3_get_autocommit(m_connection) == 0;
}

void TKuvoSqlite3Dataset::RaiseEngineError(int code) const {
  throw EDatabaseError(ErrorText(code));
}

void TKuvoSqlite3Dataset::CloseResult() {
  m_hasResult = false;
  m_columnCount = 0;
  m_rowCount = 0;
  // A fresh vector frees the capacity that clear() would keep.
  m_cells = std::vector<TField>();  // the memory of a long result goes too
  m_position = 0;
}

namespace {

// Text and blob columns both fall to the default branch and are decoded as UTF-8. The text call
// comes before the byte count because a conversion inside it can change that count.
TField ReadCell(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return TField::FromInteger(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
      return TField::FromFloat(sqlite3_column_double(stmt, column));
    case SQLITE_NULL:
      return TField();
    default: {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      const int size = sqlite3_column_bytes(stmt, column);
      return TField::FromText(QString::fromUtf8(data, size));
    }
  }
}

}  // namespace

const TField& TRowFields::Fields(int column) const {
  if (column < 0 || column >= static_cast<int>(m_cells.size())) {
    throw EKuvoError(QStringLiteral("Index out of bounds"));
  }
  return m_cells[static_cast<size_t>(column)];
}

// The old result is dropped first, so a failed run leaves none. The column count is read once
// before stepping. A step that ends other than SQLITE_DONE raises, and TUse's destructor resets
// the statement as the exception leaves.
int TKuvoSqlite3Dataset::Step(const QString& sql, const TSqlParams& params,
                              const std::function<void(sqlite3_stmt*, int)>& onRow) {
  CloseResult();
  EnsureConnection();
  TUse statement(*this, sql, params);
  sqlite3_stmt* stmt = statement.Get();
  int rc = SQLITE_OK;
  if (!stmt) {
    return 0;  // only blanks or a comment
  }
  const int columns = sqlite3_column_count(stmt);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    onRow(stmt, columns);
  }
  if (rc != SQLITE_DONE) {
    RaiseEngineError(rc);
  }
  return columns;
}

void TKuvoSqlite3Dataset::Open(const QString& sql, const TSqlParams& params) {
  std::vector<TField> cells;
  qint64 rows = 0;
  // Rows go into locals and reach the members only after Step returns, so an exception leaves the
  // state that CloseResult set. A blank statement still counts as an open result with no columns.
  const int columnCount = Step(sql, params, [&](sqlite3_stmt* stmt, int columns) {
    for (int column = 0; column < columns; ++column) {
      cells.push_back(ReadCell(stmt, column));
    }
    ++rows;
  });
  m_cells = std::move(cells);
  m_columnCount = columnCount;
  m_rowCount = rows;
  m_position = 0;
  m_hasResult = true;
}

void TKuvoSqlite3Dataset::ForEachRow(const QString& sql, const TSqlParams& params,
                                     const std::function<void(const TRowFields&)>& onRow) {
  TRowFields row;
  // One TRowFields is reused, so the reference onRow gets is valid only during that call; the next
  // row overwrites it.
  Step(sql, params, [&](sqlite3_stmt* stmt, int columns) {
    row.m_cells.resize(static_cast<size_t>(columns));
    for (int column = 0; column < columns; ++column) {
      row.m_cells[static_cast<size_t>(column)] = ReadCell(stmt, column);
    }
    onRow(row);
  });
}

// The current result is left alone. A failing step comes back as its code; only prepare and bind
// failures raise.
int TKuvoSqlite3Dataset::ExecSQL(const QString& sql, const TSqlParams& params) {
  EnsureConnection();
  TUse statement(*this, sql, params);
  if (!statement.Get()) {
    return SQLITE_OK;  // only blanks or a comment
  }
  int rc = sqlite3_step(statement.Get());
  // A statement that returns rows (a pragma run for its effect) is stepped
  // to its end, so that nothing of it stays running.
  while (rc == SQLITE_ROW) {
    rc = sqlite3_step(statement.Get());
  }
  return rc == SQLITE_DONE ? SQLITE_DONE : rc;
}

const TField& TKuvoSqlite3Dataset::Field(int column) const {
  if (column < 0 || column >= m_columnCount) {
    throw EKuvoError(QStringLiteral("Index out of bounds"));
  }
  // A bad column raises even on an empty result; a valid column with no current row reads NULL.
  if (m_rowCount == 0 || m_position < 0 || m_position >= m_rowCount) {
    return kNullField;
  }
  // With 3 columns, row 2 column 1 is cell 2 * 3 + 1 = 7.
  return m_cells[static_cast<size_t>(m_position) * m_columnCount + column];
}

void TKuvoSqlite3Dataset::First() {
  m_position = 0;
}

bool TKuvoSqlite3Dataset::Next() {
  // On the last row the position stays and false is returned; Prior does the same at row 0.
  if (m_position + 1 < m_rowCount) {
    ++m_position;
    return true;
  }
  return false;
}

bool TKuvoSqlite3Dataset::Prior() {
  if (m_position > 0) {
    --m_position;
    return true;
  }
  return false;
}

bool TKuvoSqlite3Dataset::MoveTo(qint64 row) {
  if (row >= 0 && row < m_rowCount) {
    m_position = static_cast<int>(row);
    return true;
  }
  // With 5 rows, MoveTo(9) lands on row 4 and MoveTo(-1) on row 0; with no rows, both land on 0.
  m_position = row < 0 ? 0 : static_cast<int>(qMax<qint64>(0, m_rowCount - 1));
  return false;
}

qint64 TKuvoSqlite3Dataset::LastInsertRowId() {
  return m_connection ? sqlite3_last_insert_rowid(m_connection) : 0;
}
