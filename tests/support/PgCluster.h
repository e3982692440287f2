#pragma once

#include <QMap>
#include <QProcess>
#include <QSet>
#include <QString>

#include <mutex>

struct pg_conn;

// A PostgreSQL server for the tests: a throwaway cluster in a folder of its
// own below /tmp that listens on a Unix socket in that folder only, or,
// when KUVO_TEST_PG_URI names one (a libpq URI or connection string to a
// database such as "postgres"), an existing server.
//
// A cluster of its own is initdb'd with trust for local connections and
// UTF8 with the C.UTF-8 locale, and runs without fsync. The tools refuse to
// run as root, so a test run by root runs them as the "postgres" system
// user, which then owns the folder.
//
// Removal does not rest on the object's destructor alone: a watchdog
// process started with the cluster stops the server and deletes the folder
// as soon as the test process is gone, however it ended (a crash, a kill
// on timeout). The destructor hands it the work and waits for it.
//
// Failures to start or to talk to the server throw std::runtime_error with
// the tools' output.
class TPgCluster {
public:
  // Starts a cluster of its own (ignores KUVO_TEST_PG_URI).
  TPgCluster();
  ~TPgCluster();
  TPgCluster(const TPgCluster&) = delete;
  TPgCluster& operator=(const TPgCluster&) = delete;

  // The server of the test process, started at the first call and stopped
  // at exit. A failed start is not tried again: every call throws its
  // reason.
  static TPgCluster& Shared();
  // Whether Shared() can work at all: KUVO_TEST_PG_URI is set, or the
  // server programs are installed (and, under root, the postgres user
  // exists). Tests that need a server skip when it is false.
  static bool Available();

  // A new empty UTF8 database with a name no other call in any process
  // gives, as a libpq URI such as
  // postgresql://postgres@/kuvo_test_...?host=/tmp/kuvo-pg-Ab12Cd&port=5432.
  // Databases made on an existing server are dropped with the object.
  QString CreateDatabase();
  // Drops the database of such a URI, closing its connections first.
  void DropDatabase(const QString& uri);

  // The folder of the server's socket; for an existing server the host of
  // its URI.
  QString SocketDir() const;
  // The role the databases are made with, a superuser of a cluster of its
  // own.
  QString SuperUser() const;

private:
  explicit TPgCluster(const QString& existingUri);
  void Start();
  void StartWatchdog(const QString& binDir);
  void Connect(const QString& uri);
  void Stop();
  void Exec(const QByteArray& sql);
  QString QuotedName(const QString& name) const;

  qint64 m_owner = 0;  // the process that made the object and cleans up
  QString m_folder;    // empty for an existing server
  QProcess m_watchdog;
  // The connection options of the server, all but the database.
  QMap<QString, QString> m_server;
  pg_conn* m_admin = nullptr;  // to the server's maintenance database
  QSet<QString> m_made;        // databases made on an existing server
  std::mutex m_mutex;
};
