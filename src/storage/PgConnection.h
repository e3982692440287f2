#pragma once

#include "storage/Connection.h"

#include <QHash>
#include <QString>

struct pg_conn;
struct pg_result;

// A connection to a practice on a PostgreSQL server through libpq. The
// location is a libpq URI ("postgresql://user@host:port/dbname?sslmode=
// verify-full"); a password comes from libpq's own means (~/.pgpass,
// PGPASSWORD), never from the program's settings.
//
// On connecting it asks for UTF8, ISO dates and the lock timeout, and
// refuses a server whose plain strings treat backslashes as escapes
// (standard_conforming_strings off). Long results come row by row.
class TPgConnection : public TConnection {
public:
  explicit TPgConnection(QString location);
  ~TPgConnection() override;

  TEngine Engine() const override { return TEngine::Postgres; }
  // The lock timeout: 0 waits as little as the server allows.
  void SetBusyTimeout(int milliseconds) override;
  void Execute(const QString& sql, const TSqlParams& params = {}) override;
  bool InTransaction() const override;
  // The ID the last insert drew from its table's sequence (one statement).
  qint64 LastInsertRowId() override;
  qint64 ChangedRows() override { return m_changedRows; }
  qint64 DataVersion() override;
  qint64 OwnChanges() override { return m_ownChanges; }
  QString EngineVersion() override;

  // The statement text the server runs: each "?" outside quotes becomes
  // "$n" in order, "?n" becomes "$n".
  static QString ServerText(const QString& sql);

protected:
  int Run(const QString& sql, const TSqlParams& params,
          const std::function<void(TRowFields&)>& onRow) override;

private:
  void EnsureConnection();
  void ApplyLockTimeout();
  // One number from a statement without values; the result stays.
  qint64 QueryNumber(const char* sql);
  // Sends the statement with its values; raises when it cannot be sent.
  void Send(const QString& sql, const TSqlParams& params);
  // Raises the failure of the result (or of the connection when none).
  [[noreturn]] void RaiseResultError(pg_result* result, bool whileRunning);
  [[noreturn]] void RaiseConnectionError(bool whileRunning);
  struct TReading;
  // A read whose rows are still coming over the wire takes them all into
  // its buffer, so that a statement run from its row handler can go.
  void FreeTheWire();
  // Reads the results left of a statement, so the connection is free.
  void Drain();

  QString m_location;
  TReading* m_onWire = nullptr;
  pg_conn* m_connection = nullptr;
  int m_busyTimeout = 0;
  qint64 m_changedRows = 0;
  qint64 m_ownChanges = 0;
  // Server texts by the program's statement text.
  QHash<QString, QByteArray> m_serverTexts;
};
