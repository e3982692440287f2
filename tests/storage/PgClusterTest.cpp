// The PostgreSQL server of the tests: databases apart from each other that
// keep text as UTF-8 characters, and nothing left behind when it stops.

#include "tests/support/PgCluster.h"
#include "tests/support/TestSupport.h"

#include <libpq-fe.h>

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

using TConnection = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using TResult = std::unique_ptr<PGresult, decltype(&PQclear)>;

TConnection Connect(const QString& uri) {
  return TConnection(PQconnectdb(uri.toUtf8().constData()), &PQfinish);
}

// The first value of the statement's result ("" for none), the values
// bound as text; fails the test on an error.
QString Value(PGconn* connection, const char* sql, const QList<QByteArray>& values = {}) {
  QList<const char*> pointers;
  for (const QByteArray& value : values) {
    pointers << value.constData();
  }
  const TResult result(PQexecParams(connection, sql, static_cast<int>(values.size()), nullptr,
                                    pointers.constData(), nullptr, nullptr, 0),
                       &PQclear);
  const ExecStatusType status = PQresultStatus(result.get());
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
      << sql << ": " << PQerrorMessage(connection);
  return PQntuples(result.get()) > 0 ? QString::fromUtf8(PQgetvalue(result.get(), 0, 0))
                                     : QString();
}

// Whether the process runs (a zombie has ended).
bool Running(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray line = stat.readAll();
  const qsizetype end = line.lastIndexOf(')');
  return end >= 0 && line.mid(end + 2, 1) != "Z";
}

class PgClusterTest : public testing::Test {
protected:
  void SetUp() override {
    if (!TPgCluster::Available()) {
      GTEST_SKIP() << "no PostgreSQL server programs and no KUVO_TEST_PG_URI";
    }
  }
};

// A database's URI connects to it alone; a bound value with letters beyond
// ASCII comes back equal and counts characters, not bytes; string literals
// follow the standard.
TEST_F(PgClusterTest, DatabasesAreApartAndKeepUtf8Text) {
  TPgCluster& cluster = TPgCluster::Shared();
  const QString first = cluster.CreateDatabase();
  const QString second = cluster.CreateDatabase();
  ASSERT_NE(first, second);

  const TConnection writer = Connect(first);
  ASSERT_EQ(PQstatus(writer.get()), CONNECTION_OK) << PQerrorMessage(writer.get());
  EXPECT_EQ(QString::fromUtf8(PQhost(writer.get())), cluster.SocketDir());
  EXPECT_EQ(QString::fromUtf8(PQuser(writer.get())), cluster.SuperUser());
  for (const auto& [name, expected] :
       {std::pair{"standard_conforming_strings", "on"}, std::pair{"server_encoding", "UTF8"},
        std::pair{"client_encoding", "UTF8"}}) {
    EXPECT_STREQ(PQparameterStatus(writer.get(), name), expected) << name;
  }
  const QString text = QStringLiteral("Äijälä Å Ö");
  Value(writer.get(), "create table note (text text not null)");
  Value(writer.get(), "insert into note (text) values ($1)", {text.toUtf8()});
  EXPECT_EQ(Value(writer.get(), "select text from note"), text);
  EXPECT_EQ(Value(writer.get(), "select length(text) from note"), QString::number(text.size()));

  const TConnection other = Connect(second);
  ASSERT_EQ(PQstatus(other.get()), CONNECTION_OK) << PQerrorMessage(other.get());
  EXPECT_EQ(Value(other.get(), "select to_regclass('note') is null"), "t");
}

// A dropped database is gone even while a connection to it was open.
TEST_F(PgClusterTest, DropDatabaseClosesItsConnections) {
  TPgCluster& cluster = TPgCluster::Shared();
  const QString uri = cluster.CreateDatabase();
  const TConnection open = Connect(uri);
  ASSERT_EQ(PQstatus(open.get()), CONNECTION_OK) << PQerrorMessage(open.get());

  cluster.DropDatabase(uri);
  EXPECT_NE(PQstatus(Connect(uri).get()), CONNECTION_OK);
}

// A cluster of its own is reachable by its owner only (its authentication
// is trust) and leaves neither server nor folder behind, even with a
// connection still open.
TEST_F(PgClusterTest, OwnClusterLeavesNothingBehind) {
  if (!qEnvironmentVariableIsEmpty("KUVO_TEST_PG_URI")) {
    GTEST_SKIP() << "uses an existing server";
  }
  QString folder;
  qint64 postmaster = 0;
  TConnection open(nullptr, &PQfinish);
  {
    TPgCluster cluster;
    folder = cluster.SocketDir();
    EXPECT_EQ(FileMode(folder), 0700);
    open = Connect(cluster.CreateDatabase());
    ASSERT_EQ(PQstatus(open.get()), CONNECTION_OK) << PQerrorMessage(open.get());
    // The socket's lock file starts with the postmaster's process id.
    postmaster = ReadFile(folder + "/.s.PGSQL.5432.lock").split('\n').value(0).toLongLong();
    ASSERT_TRUE(Running(postmaster)) << postmaster;
  }
  EXPECT_FALSE(QFileInfo::exists(folder)) << folder.toStdString();
  EXPECT_FALSE(Running(postmaster)) << postmaster;
}

}  // namespace
