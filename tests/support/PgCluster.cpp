#include "tests/support/PgCluster.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>
#include <QVersionNumber>

#include <algorithm>
#include <atomic>
#include <memory>
#include <stdexcept>

namespace {

// The socket lives in a folder of the cluster's own, so the standard port
// clashes with no other server.
const QString kPort = QStringLiteral("5432");
// The system user that runs the server when the tests run as root.
const char* const kServerAccount = "postgres";

[[noreturn]] void Fail(const QString& what) {
  throw std::runtime_error(what.toStdString());
}

bool IsRoot() {
  return geteuid() == 0;
}

bool IsExecutable(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// The folder with initdb, pg_ctl and postgres: pg_config's, else the
// newest /usr/lib/postgresql/<version>/bin (Debian), else the PATH's.
QString BinDir() {
  static const QString found = [] {
    QStringList candidates;
    QProcess config;
    config.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    if (config.waitForFinished(10000) && config.exitStatus() == QProcess::NormalExit &&
        config.exitCode() == 0) {
      candidates << QString::fromLocal8Bit(config.readAllStandardOutput()).trimmed();
    }
    QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
      return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString& version : versions) {
      candidates << QStringLiteral("/usr/lib/postgresql/%1/bin").arg(version);
    }
    const QString initdb = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (!initdb.isEmpty()) {
      candidates << QFileInfo(initdb).absolutePath();
    }
    for (const QString& dir : candidates) {
      if (IsExecutable(dir + "/initdb") && IsExecutable(dir + "/pg_ctl") &&
          IsExecutable(dir + "/postgres")) {
        return dir;
      }
    }
    return QString();
  }();
  return found;
}

QString SetprivProgram() {
  return QStandardPaths::findExecutable(
      QStringLiteral("setpriv"),
      {QStringLiteral("/usr/bin"), QStringLiteral("/bin"), QStringLiteral("/usr/sbin")});
}

// The program and its arguments as the server's account runs them: as
// the "postgres" user when we are root (initdb and pg_ctl refuse root).
QStringList AsServerAccount(const QString& program, const QStringList& arguments) {
  if (!IsRoot()) {
    return QStringList{program} + arguments;
  }
  return QStringList{SetprivProgram(),
                     QStringLiteral("--reuid=%1").arg(kServerAccount),
                     QStringLiteral("--regid=%1").arg(kServerAccount),
                     QStringLiteral("--init-groups"),
                     QStringLiteral("--"),
                     program} +
         arguments;
}

QString ServerAccountName() {
  if (IsRoot()) {
    return QString::fromLatin1(kServerAccount);
  }
  const passwd* account = getpwuid(geteuid());
  if (account == nullptr) {
    Fail(QStringLiteral("the user %1 has no name").arg(geteuid()));
  }
  return QString::fromLocal8Bit(account->pw_name);
}

// English messages from the tools, whatever the test's language.
QProcessEnvironment ToolEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return environment;
}

// Runs a server tool as the server's account in the folder and throws with
// its output when it fails.
void RunTool(const QString& folder, const QString& program, const QStringList& arguments,
             const QString& log = QString()) {
  const QStringList command = AsServerAccount(program, arguments);
  QProcess process;
  process.setProcessEnvironment(ToolEnvironment());
  process.setWorkingDirectory(folder);
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(command.first(), command.mid(1));
  const bool finished = process.waitForFinished(120000);
  if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
    return;
  }
  QString message =
      QStringLiteral("%1 failed: %2\n%3")
          .arg(command.join(QLatin1Char(' ')),
               finished ? QStringLiteral("exit %1").arg(process.exitCode()) : process.errorString(),
               QString::fromLocal8Bit(process.readAll()));
  if (!log.isEmpty()) {
    QFile file(log);
    if (file.open(QIODevice::ReadOnly)) {
      message += QStringLiteral("\nserver log:\n") + QString::fromLocal8Bit(file.readAll());
    }
  }
  Fail(message);
}

// A libpq URI of the options with the database. Every value is
// percent-encoded, as libpq decodes them; the slashes of a socket folder
// may stay.
QString UriOf(const QMap<QString, QString>& server, const QString& database) {
  const auto encoded = [](const QString& value, const QByteArray& keep = QByteArray()) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
  };
  QString uri = QStringLiteral("postgresql://");
  if (!server.value(QStringLiteral("user")).isEmpty()) {
    uri += encoded(server.value(QStringLiteral("user"))) + QLatin1Char('@');
  }
  uri += QLatin1Char('/') + encoded(database);
  QStringList query;
  for (auto option = server.cbegin(); option != server.cend(); ++option) {
    if (option.key() != QLatin1String("user")) {
      query << option.key() + QLatin1Char('=') + encoded(option.value(), "/");
    }
  }
  if (!query.isEmpty()) {
    uri += QLatin1Char('?') + query.join(QLatin1Char('&'));
  }
  return uri;
}

// The options a URI or connection string sets, without the database.
QMap<QString, QString> ParsedOptions(const QString& uri, QString* database) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(uri.toUtf8().constData(), &error);
  if (options == nullptr) {
    const QString reason = error != nullptr ? QString::fromUtf8(error) : QStringLiteral("?");
    PQfreemem(error);
    Fail(QStringLiteral("not a libpq URI: %1 (%2)").arg(uri, reason));
  }
  QMap<QString, QString> result;
  for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
    if (option->val == nullptr || *option->val == '\0') {
      continue;
    }
    if (qstrcmp(option->keyword, "dbname") == 0) {
      *database = QString::fromUtf8(option->val);
    } else {
      result.insert(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
    }
  }
  PQconninfoFree(options);
  return result;
}

}  // namespace

TPgCluster::TPgCluster() : m_owner(getpid()) {
  try {
    Start();
  } catch (...) {
    Stop();
    throw;
  }
}

TPgCluster::TPgCluster(const QString& existingUri) : m_owner(getpid()) {
  QString database;
  m_server = ParsedOptions(existingUri, &database);
  Connect(existingUri);
}

TPgCluster::~TPgCluster() {
  // A forked child (a death test) leaves the server to its parent.
  if (getpid() != m_owner) {
    return;
  }
  if (m_folder.isEmpty()) {
    for (const QString& name : std::as_const(m_made)) {
      try {
        Exec("drop database if exists " + QuotedName(name).toUtf8() + " with (force)");
      } catch (const std::exception&) {
        // The server may be gone already; nothing more to clean then.
      }
    }
  }
  Stop();
}

TPgCluster& TPgCluster::Shared() {
  static std::mutex mutex;
  static std::unique_ptr<TPgCluster> shared;
  static std::string failure;
  const std::lock_guard lock(mutex);
  if (shared == nullptr && failure.empty()) {
    try {
      const QString existing = qEnvironmentVariable("KUVO_TEST_PG_URI");
      shared.reset(existing.isEmpty() ? new TPgCluster() : new TPgCluster(existing));
    } catch (const std::exception& error) {
      failure = error.what();
    }
  }
  if (shared == nullptr) {
    throw std::runtime_error(failure);
  }
  return *shared;
}

bool TPgCluster::Available() {
  if (!qEnvironmentVariableIsEmpty("KUVO_TEST_PG_URI")) {
    return true;
  }
  if (BinDir().isEmpty()) {
    return false;
  }
  return !IsRoot() || (getpwnam(kServerAccount) != nullptr && !SetprivProgram().isEmpty());
}

void TPgCluster::Start() {
  const QString bin = BinDir();
  if (bin.isEmpty()) {
    Fail(QStringLiteral("no PostgreSQL server programs (initdb, pg_ctl, postgres) were found"));
  }
  // Below /tmp, not $TMPDIR: the socket path has to stay short, and under
  // root the server's account has to reach the folder.
  QByteArray folder = "/tmp/kuvo-pg-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) {
    Fail(QStringLiteral("cannot make a folder in /tmp: %1").arg(qt_error_string()));
  }
  m_folder = QFile::decodeName(folder);
  if (IsRoot()) {
    const passwd* account = getpwnam(kServerAccount);
    if (account == nullptr) {
      Fail(QStringLiteral("running as root, and there is no user %1 to run the server")
               .arg(kServerAccount));
    }
    if (chown(folder.constData(), account->pw_uid, account->pw_gid) != 0) {
      Fail(QStringLiteral("cannot give %1 to %2: %3")
               .arg(m_folder, kServerAccount, qt_error_string()));
    }
  }
  StartWatchdog(bin);

  const QString data = m_folder + "/data";
  const QString user = ServerAccountName();
  RunTool(m_folder, bin + "/initdb",
          {QStringLiteral("--pgdata=") + data, QStringLiteral("--username=") + user,
           QStringLiteral("--auth-local=trust"), QStringLiteral("--auth-host=reject"),
           QStringLiteral("--encoding=UTF8"), QStringLiteral("--locale=C.UTF-8"),
           QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")});
  // pg_ctl hands the options to a shell; mkdtemp's names need no quoting
  // beyond the quotes around the folder.
  const QString options =
      QStringLiteral(
          "-k '%1' -p %2 -c listen_addresses='' -c fsync=off -c synchronous_commit=off "
          "-c full_page_writes=off")
          .arg(m_folder, kPort);
  const QString log = m_folder + "/server.log";
  RunTool(
      m_folder, bin + "/pg_ctl",
      {QStringLiteral("--pgdata=") + data, QStringLiteral("--log=") + log, QStringLiteral("--wait"),
       QStringLiteral("--timeout=60"), QStringLiteral("-o"), options, QStringLiteral("start")},
      log);

  m_server = {{QStringLiteral("host"), m_folder},
              {QStringLiteral("port"), kPort},
              {QStringLiteral("user"), user}};
  Connect(UriOf(m_server, QStringLiteral("postgres")));
}

// The watchdog waits for the end of its input, which comes when this object
// closes it or when the process is gone in any way, and then stops the
// server and deletes the folder. pg_ctl waits for the postmaster's pid file
// to go, which the postmaster removes last, after its children ended. It ignores the signals that a
// terminal or a test driver sends to the test's process group, and runs in a session of its own so
// that none reaches it.
void TPgCluster::StartWatchdog(const QString& binDir) {
  static const QString script = QStringLiteral(
      "folder=$1; shift\n"
      "trap '' HUP INT TERM PIPE\n"
      "cat >/dev/null\n"
      "\"$@\" >/dev/null 2>&1\n"
      "rm -rf -- \"$folder\"\n");
  const QStringList stop = AsServerAccount(
      binDir + "/pg_ctl", {QStringLiteral("--pgdata=") + m_folder + "/data",
                           QStringLiteral("--mode=immediate"), QStringLiteral("stop")});
  m_watchdog.setProcessEnvironment(ToolEnvironment());
  m_watchdog.setWorkingDirectory(m_folder);
  m_watchdog.setStandardOutputFile(QProcess::nullDevice());
  m_watchdog.setStandardErrorFile(QProcess::nullDevice());
  m_watchdog.setChildProcessModifier([] { setsid(); });
  m_watchdog.start(
      QStringLiteral("/bin/sh"),
      QStringList{QStringLiteral("-c"), script, QStringLiteral("sh"), m_folder} + stop);
  if (!m_watchdog.waitForStarted()) {
    Fail(QStringLiteral("cannot start /bin/sh: %1").arg(m_watchdog.errorString()));
  }
}

void TPgCluster::Stop() {
  if (m_admin != nullptr) {
    PQfinish(m_admin);
    m_admin = nullptr;
  }
  if (m_watchdog.state() != QProcess::NotRunning) {
    m_watchdog.closeWriteChannel();
    m_watchdog.waitForFinished(120000);
  }
  // What a start that failed before the watchdog ran left behind.
  if (!m_folder.isEmpty()) {
    QDir(m_folder).removeRecursively();
  }
}

void TPgCluster::Connect(const QString& uri) {
  m_admin = PQconnectdb(uri.toUtf8().constData());
  if (PQstatus(m_admin) != CONNECTION_OK) {
    const QString reason = QString::fromUtf8(PQerrorMessage(m_admin));
    PQfinish(m_admin);
    m_admin = nullptr;
    Fail(QStringLiteral("cannot connect to %1: %2").arg(uri, reason));
  }
}

void TPgCluster::Exec(const QByteArray& sql) {
  const std::unique_ptr<PGresult, decltype(&PQclear)> result(PQexec(m_admin, sql.constData()),
                                                             &PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    Fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql),
                                      QString::fromUtf8(PQerrorMessage(m_admin))));
  }
}

QString TPgCluster::QuotedName(const QString& name) const {
  const QByteArray bytes = name.toUtf8();
  char* quoted = PQescapeIdentifier(m_admin, bytes.constData(), bytes.size());
  if (quoted == nullptr) {
    Fail(QString::fromUtf8(PQerrorMessage(m_admin)));
  }
  const QString result = QString::fromUtf8(quoted);
  PQfreemem(quoted);
  return result;
}

QString TPgCluster::CreateDatabase() {
  static std::atomic<int> counter = 0;
  // The process and a random part keep names apart on a server that
  // several test processes share.
  const QString name =
      QStringLiteral("kuvo_test_%1_%2_%3")
          .arg(getpid())
          .arg(++counter)
          .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
  const std::lock_guard lock(m_mutex);
  Exec("create database " + QuotedName(name).toUtf8() + " template template0 encoding 'UTF8'");
  if (m_folder.isEmpty()) {
    m_made.insert(name);
  }
  return UriOf(m_server, name);
}

void TPgCluster::DropDatabase(const QString& uri) {
  QString name;
  ParsedOptions(uri, &name);
  if (name.isEmpty()) {
    Fail(QStringLiteral("the URI %1 names no database").arg(uri));
  }
  const std::lock_guard lock(m_mutex);
  Exec("drop database if exists " + QuotedName(name).toUtf8() + " with (force)");
  m_made.remove(name);
}

QString TPgCluster::SocketDir() const {
  return m_folder.isEmpty() ? QString::fromUtf8(PQhost(m_admin)) : m_folder;
}

QString TPgCluster::SuperUser() const {
  return QString::fromUtf8(PQuser(m_admin));
}
