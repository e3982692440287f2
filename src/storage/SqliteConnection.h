#pragma once

#include "storage/Connection.h"

#include <QHash>
#include <QString>

#include <functional>
#include <list>

struct sqlite3;
struct sqlite3_stmt;

// A connection to a practice file through the embedded engine. The file is
// created when it does not exist.
//
// Prepared statements are kept by their text and used again (the most
// recently used kStatementCacheSize of them), so a statement run for every
// row of a job is prepared once.
class TSqliteConnection : public TConnection {
public:
  static constexpr int kStatementCacheSize = 64;

  explicit TSqliteConnection(QString fileName);
  ~TSqliteConnection() override;

  TEngine Engine() const override { return TEngine::Sqlite; }
  // How long the engine itself waits on a locked file before reporting
  // SQLITE_BUSY; applied to the connection now and whenever it opens.
  void SetBusyTimeout(int milliseconds) override;
  void Execute(const QString& sql, const TSqlParams& params = {}) override;
  bool InTransaction() const override;
  qint64 LastInsertRowId() override;
  qint64 ChangedRows() override;
  qint64 DataVersion() override;
  qint64 OwnChanges() override;
  QString EngineVersion() override;
  // Finalises every kept statement (before the file is changed under the
  // connection, and on close).
  void ForgetStatements() override;

protected:
  int Run(const QString& sql, const TSqlParams& params,
          const std::function<void(TRowFields&)>& onRow) override;

private:
  class TUse;
  struct TCached {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  void EnsureConnection();
  [[noreturn]] void RaiseEngineError(int code, bool whileRunning) const;

  QString m_fileName;
  sqlite3* m_connection = nullptr;
  int m_busyTimeout = 0;
  // Kept statements by text; the list holds the texts, most recent first.
  QHash<QString, TCached> m_cache;
  std::list<QString> m_recent;
};
