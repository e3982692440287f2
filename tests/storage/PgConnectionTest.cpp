// The practice database on a PostgreSQL server: statements with their
// values, rows read as the embedded engine gives them, the practice's
// tables made in an empty database, the write lock between two programs.

#include "foundation/KuvoError.h"
#include "storage/KuvoDatabase.h"
#include "storage/PgConnection.h"
#include "storage/Transaction.h"
#include "tests/support/PgCluster.h"
#include "tests/support/ScriptedInteraction.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

/// "?" outside quotes and comments becomes "$n" in order; "?n" keeps its
/// number; quoted and commented question marks stay.
TEST(PgServerText, PlaceholdersNumbered) {
  const struct {
    const char* program;
    const char* server;
  } cases[] = {
      {"select ?", "select $1"},
      {"update T set A = ?, B = ? where ID = ?", "update T set A = $1, B = $2 where ID = $3"},
      {"select * from T where D >= ?1 and D <= ?2 or E >= ?1",
       "select * from T where D >= $1 and D <= $2 or E >= $1"},
      {"select '?', \"a?b\", ? -- what?\n, ?", "select '?', \"a?b\", $1 -- what?\n, $2"},
      {"select 'it''s ?', ?", "select 'it''s ?', $1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(S(TPgConnection::ServerText(QString::fromUtf8(c.program))), c.server) << c.program;
  }
}

class PgPractice : public testing::Test {
protected:
  void SetUp() override {
    if (!TPgCluster::Available()) {
      GTEST_SKIP() << "no PostgreSQL server programs";
    }
    uri = TPgCluster::Shared().CreateDatabase();
  }
  void TearDown() override {
    if (!uri.isEmpty()) {
      TPgCluster::Shared().DropDatabase(uri);
    }
  }

  QString uri;
};

/// An empty database is no practice yet; made, it has the current version,
/// reads back what was written (Ä, long texts, NULLs, numbers) with the
/// kinds the embedded engine gives, and an insert tells its new ID.
TEST_F(PgPractice, MadeInAnEmptyDatabaseAndReadsAsAFile) {
  TKuvoDatabase db(uri);
  ASSERT_TRUE(db.IsServer());
  EXPECT_EQ(db.CheckVersion(), dbsNoDatabase);
  db.CreateSchema();
  EXPECT_EQ(db.CheckVersion(), dbsCurrent);
  EXPECT_TRUE(db.EngineVersion().startsWith(QStringLiteral("PostgreSQL ")));

  const QString longName = QString(800, QChar(0x00C4));
  db.Exec(QStringLiteral("insert into Client (LastName, FirstNames, Phone) values (?, ?, ?)"),
          {longName, QStringLiteral("Åsa \\ 'Ö' %_"), TSqlValue()});
  const qint64 id = db.LastInsertRowId();
  EXPECT_GT(id, 0);
  ASSERT_TRUE(db.Query(QStringLiteral("select LastName, FirstNames, Phone, Deleted, Gender, "
                                      "CreateDate, ID from Client where ID = ?"),
                       {id}));
  EXPECT_EQ(db.Fields(0).AsString(), longName);
  EXPECT_EQ(S(db.Fields(1).AsString()), "Åsa \\ 'Ö' %_");
  EXPECT_TRUE(db.Fields(2).IsNull());
  EXPECT_EQ(db.Fields(3).GetKind(), TField::Kind::Integer);
  EXPECT_FALSE(db.Fields(3).AsBoolean());
  EXPECT_EQ(db.Fields(4).AsInteger(), 0);
  // The stored text form of a moment, as the embedded engine writes it.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                  .match(db.Fields(5).AsString())
                  .hasMatch())
      << S(db.Fields(5).AsString());
  EXPECT_EQ(db.Fields(6).AsInt64(), id);

  // A NUL cannot be stored on the server: refused, not cut there.
  try {
    db.Exec(QStringLiteral("update Client set LastName = ? where ID = ?"),
            {QStringLiteral("ennen") + QChar(0) + QStringLiteral("jälkeen"), id});
    ADD_FAILURE() << "stored";
  } catch (const EKuvoError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("NUL"))) << S(e.Message());
  }
  ASSERT_TRUE(db.Query(QStringLiteral("select LastName from Client where ID = ?"), {id}));
  EXPECT_EQ(db.Fields(0).AsString(), longName);

  // Rows one by one, and a statement run from inside the row handler.
  for (int i = 0; i < 3; ++i) {
    db.Exec(QStringLiteral("insert into Status (Name, Value) values (?, ?)"),
            {QStringLiteral("n%1").arg(i), QString::number(i)});
  }
  QStringList seen;
  db.ForEachRow({QStringLiteral("select Name from Status where Name like 'n%' order by Name")},
                [&](const TRowFields& row) {
                  seen << row.Fields(0).AsString();
                  db.Query(QStringLiteral("select count(*) from Client"));
                  seen << db.Fields(0).AsString();
                });
  EXPECT_EQ(seen, QStringList({"n0", "1", "n1", "1", "n2", "1"}));
}

/// A failing statement names the server's reason; inside a transaction the
/// whole unit is undone and the connection serves the next one.
TEST_F(PgPractice, FailureUndoesTheTransaction) {
  TKuvoDatabase db(uri);
  db.CreateSchema();
  try {
    TTransaction transaction(db);
    db.Exec(QStringLiteral("insert into Status (Name, Value) values ('kept', 'no')"));
    db.Exec(QStringLiteral("insert into Status (Name) values ('no value')"));
    transaction.Commit();
    FAIL() << "no error";
  } catch (const EKuvoError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("23502"))) << S(e.Message());
  }
  EXPECT_FALSE(db.InTransaction());
  EXPECT_FALSE(db.Query(QStringLiteral("select 1 from Status where Name = 'kept'")));
}

/// A second program's write transaction waits for the first one's lock and
/// then asks, as a locked file does; when the user gives up it is busy.
TEST_F(PgPractice, SecondWriterWaitsAndAsks) {
  TKuvoDatabase first(uri);
  first.CreateSchema();
  TKuvoDatabase second(uri);
  second.SetBusyTimeout(50);
  second.SetRetryPolicy({2, std::chrono::milliseconds(1), {}});

  TTransaction holding(first);
  first.Exec(QStringLiteral("insert into Status (Name, Value) values ('first', '1')"));
  {
    TScriptedInteraction ui;
    ui.AnswerNext(false);
    try {
      TTransaction waiting(second);
      FAIL() << "no wait";
    } catch (const EDatabaseBusy&) {
    }
    EXPECT_EQ(ui.questions.size(), 1u);
  }
  EXPECT_FALSE(second.InTransaction());
  holding.Commit();
  TTransaction after(second);
  second.Exec(QStringLiteral("insert into Status (Name, Value) values ('second', '2')"));
  after.Commit();
  ASSERT_TRUE(first.Query(QStringLiteral("select count(*) from Status where Name in ('first', "
                                         "'second')")));
  EXPECT_EQ(first.Fields(0).AsInteger(), 2);
}

}  // namespace
