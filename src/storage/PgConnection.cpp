/*
 * Runs the program's statements on a PostgreSQL server through libpq. Statement text has its "?"
 * placeholders rewritten to "$n" and is cached, values go out as text (bytes as binary), and
 * results come back in text form one row at a time in single-row mode. Run hands each row to a
 * handler; if the handler runs another statement, FreeTheWire first pulls the rest of the pending
 * read into that read's buffer through m_onWire, and Run then feeds the buffered rows. Every
 * statement entry point frees the wire and reconnects a lost connection first. Server failures
 * become EConnectionError, with a failure kind taken from the SQLSTATE.
 */
#include "storage/PgConnection.h"

#include <libpq-fe.h>

#include <deque>
#include <vector>

namespace {

// Type OIDs of the built-in types the program reads.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kOidOid = 26;
constexpr Oid kXidOid = 28;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kNumericOid = 1700;
constexpr Oid kXid8Oid = 5069;

// Server texts kept at most; a practice runs a few hundred different ones.
constexpr int kServerTextCacheSize = 512;

// Turns one text-format cell into a TField by its column type. A NULL becomes an empty TField.
// Integer types parse as whole numbers, and a bool becomes 1 for 't' and 0 otherwise. A numeric
// stays an integer when its text parses as one ("42" gives 42) and otherwise becomes a double
// ("12.50" gives 12.5). Bytea arrives escaped and is unescaped, then read as UTF-8 text. Every
// other type is kept as UTF-8 text.
TField ReadCell(const PGresult* result, int row, int column) {
  if (PQgetisnull(result, row, column)) {
    return TField();
  }
  const char* value = PQgetvalue(result, row, column);
  const int length = PQgetlength(result, row, column);
  switch (PQftype(result, column)) {
    case kInt2Oid:
    case kInt4Oid:
    case kInt8Oid:
    case kOidOid:
    case kXidOid:
    case kXid8Oid:
      // fromRawData wraps the result's bytes without copying, so the parse must finish before the
      // result is cleared.
      return TField::FromInteger(QByteArray::fromRawData(value, length).toLongLong());
    case kBoolOid:
      return TField::FromInteger(value[0] == 't' ? 1 : 0);
    case kFloat4Oid:
    case kFloat8Oid:
      return TField::FromFloat(QByteArray::fromRawData(value, length).toDouble());
    case kNumericOid: {
      const QByteArray text = QByteArray::fromRawData(value, length);
      bool whole = false;
      const qint64 integer = text.toLongLong(&whole);
      return whole ? TField::FromInteger(integer) : TField::FromFloat(text.toDouble());
    }
    case kByteaOid: {
      size_t size = 0;
      // PQunescapeBytea allocates a new buffer; it is freed once its bytes are copied into the
      // QString.
      unsigned char* bytes =
          PQunescapeBytea(reinterpret_cast<const unsigned char*>(value), &size);
      TField field = TField::FromText(
          QString::fromUtf8(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)));
      PQfreemem(bytes);
      return field;
    }
    default:
      return TField::FromText(QString::fromUtf8(value, length));
  }
}

// The cells of a single-row result.
void ReadRow(const PGresult* result, std::vector<TField>& cells) {
  // Single-row mode gives each result exactly one row, so row 0 is always read; cells is resized
  // in place and reused across rows.
  const int columns = PQnfields(result);
  cells.resize(static_cast<size_t>(columns));
  for (int column = 0; column < columns; ++column) {
    cells[static_cast<size_t>(column)] = ReadCell(result, 0, column);
  }
}

// Maps a SQLSTATE to a failure kind by its exact code or class prefix. For example, "08006" starts
// with "08" and gives ConnectionLost, while "23505" gives Other.
TDbFailure FailureOf(const QByteArray& sqlState) {
  // Lock timeout, deadlock, serialisation: another writer was in the way.
  if (sqlState == "55P03" || sqlState == "40P01" || sqlState == "40001") {
    return TDbFailure::Busy;
  }
  // Connection exceptions and a server shutting down.
  if (sqlState.startsWith("08") || sqlState.startsWith("57P")) {
    return TDbFailure::ConnectionLost;
  }
  return TDbFailure::Other;
}

}  // namespace

// The state of one read: rows taken off the wire ahead of its handler, and
// a failure met while taking them.
struct TPgConnection::TReading {
  // Rows FreeTheWire took off the wire before the handler could see them; Run hands these out,
  // oldest first, before it reads again.
  std::deque<std::vector<TField>> buffered;
  // Turns false once every result of the statement has been read, by Run or by FreeTheWire; after
  // that Run stops when the buffer is empty.
  bool onWire = true;
  int columns = 0;
  // The first error result, kept until all results are read and then raised; later error results
  // are cleared.
  PGresult* failed = nullptr;
  bool connectionLost = false;
};

TPgConnection::TPgConnection(QString location) : m_location(std::move(location)) {}

TPgConnection::~TPgConnection() {
  if (m_connection) {
    PQfinish(m_connection);
  }
}

// Walks the text while tracking quotes and "--" comments, so a "?" inside either is copied
// unchanged. A "?" followed by digits keeps those digits, and a bare "?" takes the next count. For
// example, "select ?, ?3, ?" gives "select $1, $3, $2".
QString TPgConnection::ServerText(const QString& sql) {
  QString text;
  text.reserve(sql.size() + 16);
  int next = 0;
  QChar quote;
  bool lineComment = false;
  for (qsizetype i = 0; i < sql.size(); ++i) {
    const QChar c = sql.at(i);
    if (lineComment) {
      // A comment lasts up to and including its newline; the newline itself is still copied.
      lineComment = c != QLatin1Char('\n');
    } else if (!quote.isNull()) {
      if (c == quote) {
        quote = QChar();
      }
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
      lineComment = true;
    } else if (c == QLatin1Char('?')) {
      qsizetype end = i + 1;
      while (end < sql.size() && sql.at(end).isDigit()) {
        ++end;
      }
      text += QLatin1Char('$');
      if (end > i + 1) {
        text += sql.mid(i + 1, end - i - 1);
        i = end - 1;
      } else {
        text += QString::number(++next);
      }
      continue;
    }
    text += c;
  }
  return text;
}

// On a live connection the timeout is set right away; otherwise EnsureConnection passes it in the
// connect options.
void TPgConnection::SetBusyTimeout(int milliseconds) {
  m_busyTimeout = milliseconds;
  if (m_connection && PQstatus(m_connection) == CONNECTION_OK) {
    ApplyLockTimeout();
  }
}

void TPgConnection::ApplyLockTimeout() {
  CountStatement();
  const QByteArray sql =
      "set lock_timeout = " + QByteArray::number(std::max(1, m_busyTimeout));
  PGresult* result = PQexec(m_connection, sql.constData());
  if (PQresultStatus(result) != PGRES_COMMAND_OK) {
    RaiseResultError(result, true);
  }
  PQclear(result);
}

// Returns at once on a live connection. A missing or broken one is replaced by a new connection,
// which carries UTF8, ISO dates and the lock timeout in its options.
void TPgConnection::EnsureConnection() {
  if (m_connection && PQstatus(m_connection) == CONNECTION_OK) {
    return;
  }
  if (m_connection) {
    // Lost: a new one takes its place; what the old one had open is gone.
    PQfinish(m_connection);
    m_connection = nullptr;
    // The pending read belonged to the lost connection, so it is forgotten with it.
    m_onWire = nullptr;
  }
  const QByteArray location = m_location.toUtf8();
  const QByteArray options =
      "-c DateStyle=ISO,YMD -c IntervalStyle=iso_8601 -c lock_timeout=" +
      QByteArray::number(std::max(1, m_busyTimeout));
  const char* keywords[] = {"dbname", "client_encoding", "options", "fallback_application_name",
                            nullptr};
  const char* values[] = {location.constData(), "UTF8", options.constData(), "kuvo", nullptr};
  // expand_dbname 1 makes libpq read the dbname value as a full URI or connection string.
  m_connection = PQconnectdbParams(keywords, values, 1);
  if (PQstatus(m_connection) != CONNECTION_OK) {
    const QString text = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
    PQfinish(m_connection);
    m_connection = nullptr;
    throw EConnectionError(TDbFailure::ConnectionLost, 0, text, false);
  }
  // The server's notices ("index ... does not exist, skipping") are no
  // news to the user.
  PQsetNoticeProcessor(m_connection, [](void*, const char*) {}, nullptr);
  const char* conforming = PQparameterStatus(m_connection, "standard_conforming_strings");
  // The server's setting is checked once per connection. A refusal closes the connection and is
  // reported as Other, not as ConnectionLost.
  if (!conforming || qstrcmp(conforming, "on") != 0) {
    PQfinish(m_connection);
    m_connection = nullptr;
    throw EConnectionError(
        TDbFailure::Other, 0,
        QStringLiteral("The server treats backslashes in strings as escapes "
                       "(standard_conforming_strings is off)"),
        false);
  }
}

void TPgConnection::RaiseConnectionError(bool whileRunning) {
  const QString text = QString::fromUtf8(PQerrorMessage(m_connection)).trimmed();
  const bool lost = PQstatus(m_connection) != CONNECTION_OK;
  throw EConnectionError(lost ? TDbFailure::ConnectionLost : TDbFailure::Other, 0, text,
                         whileRunning);
}

// A null result means the server sent nothing, so the connection's own error is raised. A
// connection that is no longer OK turns any SQLSTATE into ConnectionLost.
void TPgConnection::RaiseResultError(PGresult* result, bool whileRunning) {
  if (!result) {
    RaiseConnectionError(whileRunning);
  }
  const QByteArray sqlState = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  QString message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
  if (message.isEmpty()) {
    message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
  }
  PQclear(result);
  TDbFailure failure = FailureOf(sqlState);
  if (PQstatus(m_connection) != CONNECTION_OK) {
    failure = TDbFailure::ConnectionLost;
  }
  // Class 42 (syntax, names, rights) is refused before anything runs.
  throw EConnectionError(failure, 0, QString::fromLatin1(sqlState) + QStringLiteral(" - ") + message,
                         whileRunning && !sqlState.startsWith("42"));
}

// Server texts are cached by statement text; once 512 are held, the whole cache is cleared rather
// than trimmed. Type 0 lets the server infer the type of a text or NULL value. The texts vector
// keeps each value's bytes alive until PQsendQueryParams has copied them.
void TPgConnection::Send(const QString& sql, const TSqlParams& params) {
  auto found = m_serverTexts.constFind(sql);
  if (found == m_serverTexts.cend()) {
    if (m_serverTexts.size() >= kServerTextCacheSize) {
      m_serverTexts.clear();
    }
    found = m_serverTexts.insert(sql, ServerText(sql).toUtf8());
  }
  const int count = static_cast<int>(params.size());
  std::vector<QByteArray> texts(params.size());
  std::vector<const char*> values(params.size(), nullptr);
  std::vector<int> lengths(params.size(), 0);
  std::vector<int> formats(params.size(), 0);
  std::vector<Oid> types(params.size(), 0);
  for (int i = 0; i < count; ++i) {
    std::visit(
        [&](const auto& value) {
          using TValue = std::decay_t<decltype(value)>;
          // A monostate leaves a null pointer, which libpq sends as SQL NULL.
          if constexpr (std::is_same_v<TValue, std::monostate>) {
            return;
          } else if constexpr (std::is_same_v<TValue, qint64>) {
            texts[i] = QByteArray::number(value);
            types[i] = kInt8Oid;
          } else if constexpr (std::is_same_v<TValue, double>) {
            // Seventeen significant digits let the server parse back the exact double.
            texts[i] = QByteArray::number(value, 'g', 17);
            types[i] = kFloat8Oid;
          } else if constexpr (std::is_same_v<TValue, QString>) {
            if (value.contains(QChar(0))) {
              // libpq would end the text there: refused whole instead of
              // stored cut.
              throw EConnectionError(
                  TDbFailure::Other, 0,
                  QStringLiteral("A text holds a NUL character, which the server cannot store"),
                  false);
            }
            texts[i] = value.toUtf8();
          } else {
            texts[i] = value;
            types[i] = kByteaOid;
            formats[i] = 1;
          }
          values[i] = texts[i].constData();
          lengths[i] = static_cast<int>(texts[i].size());
        },
        params[static_cast<size_t>(i)].Value());
  }
  // A result format of 0 asks for text results, which ReadCell expects.
  if (!PQsendQueryParams(m_connection, found->constData(), count, types.data(), values.data(),
                         lengths.data(), formats.data(), 0)) {
    RaiseConnectionError(false);
  }
}

void TPgConnection::Drain() {
  while (PGresult* result = PQgetResult(m_connection)) {
    PQclear(result);
  }
}

// Reads every remaining result of the pending read into its buffer and keeps its first error.
// m_onWire is cleared first, so the owning Run sees the read has been taken over.
void TPgConnection::FreeTheWire() {
  TReading* reading = m_onWire;
  if (!reading) {
    return;
  }
  m_onWire = nullptr;
  while (PGresult* result = PQgetResult(m_connection)) {
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_SINGLE_TUPLE) {
      std::vector<TField> cells;
      ReadRow(result, cells);
      reading->buffered.push_back(std::move(cells));
      PQclear(result);
    } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
      reading->columns = PQnfields(result);
      PQclear(result);
    } else if (!reading->failed) {
      reading->failed = result;
    } else {
      PQclear(result);
    }
  }
  reading->onWire = false;
}

// The steps run in a fixed order: free the wire, connect, send, then switch on single-row mode
// before any result is read. m_onWire points at this stack-held reading, so a statement started
// from onRow can drain it. The return value is the column count of the last result.
int TPgConnection::Run(const QString& sql, const TSqlParams& params,
                       const std::function<void(TRowFields&)>& onRow) {
  FreeTheWire();
  EnsureConnection();
  CountStatement();
  Send(sql, params);
  PQsetSingleRowMode(m_connection);
  TReading reading;
  m_onWire = &reading;
  TRowFields row;
  std::vector<TField>& cells = CellsOf(row);
  try {
    for (;;) {
      // Rows a nested statement pulled into the buffer are handed out before onWire is checked.
      if (!reading.buffered.empty()) {
        cells = std::move(reading.buffered.front());
        reading.buffered.pop_front();
        onRow(row);
        continue;
      }
      if (!reading.onWire) {
        break;
      }
      PGresult* result = PQgetResult(m_connection);
      if (!result) {
        reading.onWire = false;
        break;
      }
      const ExecStatusType status = PQresultStatus(result);
      if (status == PGRES_SINGLE_TUPLE) {
        reading.columns = PQnfields(result);
        ReadRow(result, cells);
        PQclear(result);
        onRow(row);
      } else if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        reading.columns = PQnfields(result);
        m_changedRows = QByteArray(PQcmdTuples(result)).toLongLong();
        PQclear(result);
      } else if (!reading.failed) {
        reading.failed = result;
      } else {
        PQclear(result);
      }
    }
  } catch (...) {
    // If the handler throws while rows are still coming, the rest are read and dropped, so the
    // connection is free for the next statement.
    if (m_onWire == &reading) {
      m_onWire = nullptr;
      Drain();
    }
    if (reading.failed) {
      PQclear(reading.failed);
    }
    throw;
  }
  if (m_onWire == &reading) {
    m_onWire = nullptr;
  }
  if (reading.failed) {
    RaiseResultError(reading.failed, true);
  }
  return reading.columns;
}

// Runs a statement without reading rows and records the rows it changed. A statement that has no
// values and no "?" goes through PQexec; otherwise it goes through Send, and only its first result
// is kept.
void TPgConnection::Execute(const QString& sql, const TSqlParams& params) {
  FreeTheWire();
  EnsureConnection();
  CountStatement();
  PGresult* result = nullptr;
  if (params.empty() && !sql.contains(QLatin1Char('?'))) {
    // The simple protocol: a transaction's start may take its lock in the
    // same trip ("begin; select ...").
    result = PQexec(m_connection, sql.toUtf8().constData());
    // Only the last statement's result comes back; an earlier failure
    // stops the rest and is that result.
  } else {
    Send(sql, params);
    result = PQgetResult(m_connection);
    // Later results are read and dropped, so the connection is free again.
    Drain();
  }
  // A null result counts as a fatal error and is raised through the connection's own error.
  const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    if (PQtransactionStatus(m_connection) == PQTRANS_INERROR &&
        sql.startsWith(QLatin1String("begin"), Qt::CaseInsensitive)) {
      // A start whose lock did not come: nothing of it stays open.
      PQclear(PQexec(m_connection, "rollback"));
    }
    RaiseResultError(result, true);
  }
  // m_ownChanges counts statements that changed at least one row, not the rows themselves.
  m_changedRows = QByteArray(PQcmdTuples(result)).toLongLong();
  if (m_changedRows > 0) {
    ++m_ownChanges;
  }
  PQclear(result);
}

bool TPgConnection::InTransaction() const {
  if (!m_connection) {
    return false;
  }
  const PGTransactionStatusType status = PQtransactionStatus(m_connection);
  // An active command or a failed transaction still counts as being inside one.
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// Connects if needed; anything other than exactly one row is raised as a failure.
qint64 TPgConnection::QueryNumber(const char* sql) {
  FreeTheWire();
  EnsureConnection();
  CountStatement();
  PGresult* result = PQexec(m_connection, sql);
  if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1) {
    RaiseResultError(result, true);
  }
  const qint64 number = QByteArray(PQgetvalue(result, 0, 0)).toLongLong();
  PQclear(result);
  return number;
}

qint64 TPgConnection::LastInsertRowId() {
  // Without a connection this gives 0. A session that has drawn no sequence value gets an error
  // from lastval, and that error is raised.
  return m_connection ? QueryNumber("select lastval()") : 0;
}

qint64 TPgConnection::DataVersion() {
  // The next transaction ID moves whenever anyone writes (a read takes
  // none), so it changes with every commit of another connection.
  return QueryNumber("select pg_snapshot_xmax(pg_current_snapshot())");
}

QString TPgConnection::EngineVersion() {
  // Connects first, because server_version is known only after the connection is made.
  EnsureConnection();
  return QStringLiteral("PostgreSQL ") +
         QString::fromLatin1(PQparameterStatus(m_connection, "server_version"));
}
