/*
 * Tests of TKuvoDatabase and TTransaction against a small SQLite file that each test builds afresh
 * with raw statements before opening the database object on it. Most tests drive the cursor
 * through Query, Exec, Next, Seek and Fields, and then check the file through RawValue, which
 * reads it over a connection of its own. BusyDatabase holds an exclusive lock from a second
 * sqlite3 handle and replaces the retry policy's sleeper, so the waits are counted rather than
 * slept. The interaction objects answer the "retry?" questions the database asks while locked.
 */
#include "foundation/KuvoError.h"
#include "storage/KuvoDatabase.h"
#include "storage/Transaction.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// Each test gets a fresh file in its own temporary folder, so writes in one test never reach
// another.
class DatabaseAccess : public testing::Test {
protected:
  void SetUp() override {
    path = folder.Path(QStringLiteral("kuvo.db"));
    // Column B holds 1, '' and 0 so that boolean reading can be checked on an empty string. Name
    // is UNIQUE so that inserting 'a' again fails. Status starts empty, so no creation or backup
    // date is set.
    RawExec(path, {QStringLiteral("create table T (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                  "Name VARCHAR(5) UNIQUE, N INTEGER, B BOOLEAN)"),
                   QStringLiteral("insert into T (Name, N, B) values ('a', 1, 1)"),
                   QStringLiteral("insert into T (Name, N, B) values ('b', 2, '')"),
                   QStringLiteral("insert into T (Name, N, B) values ('c', 3, 0)"),
                   QStringLiteral("create table Status (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT "
                                  "NULL, Name VARCHAR NOT NULL, Value VARCHAR NOT NULL)")});
    // The database object is opened only after the raw statements, so it sees the finished tables.
    db = std::make_unique<TKuvoDatabase>(path);
  }

  TTempFolder folder;
  QString path;
  std::unique_ptr<TKuvoDatabase> db;
};

/// Before the first statement there is no result to read.
TEST_F(DatabaseAccess, InvalidStateBeforeFirstStatement) {
  // Until a statement has run there is no cursor, and every read of a result throws.
  EXPECT_THROW(db->Fields(0), EKuvoError);
  EXPECT_THROW(db->First(), EKuvoError);
  EXPECT_THROW(db->Next(), EKuvoError);
  EXPECT_THROW(db->RecordCount(), EKuvoError);
  EXPECT_THROW(db->LastInsertRowId(), EKuvoError);
  try {
    db->ReturnCode();
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()), "Invalid state");
  }
  // Asking the engine version needs no statement.
  EXPECT_TRUE(db->EngineVersion().startsWith(QStringLiteral("SQLite3 3.")));
}

TEST_F(DatabaseAccess, SelectsReadWholeResult) {
  ASSERT_TRUE(db->Query(QStringLiteral("select Name, N, B from T order by ID")));
  EXPECT_EQ(db->RecordCount(), 3);
  // A select that returns rows leaves the cursor on its first row, row 0.
  EXPECT_EQ(db->CurrentRow(), 0);
  EXPECT_EQ(S(db->Fields(0).AsString()), "a");
  EXPECT_EQ(db->Fields(1).AsInteger(), 1);
  EXPECT_TRUE(db->Fields(2).AsBoolean());
  EXPECT_TRUE(db->Next());
  EXPECT_FALSE(db->Fields(2).AsBoolean());  // '' reads as false
  EXPECT_TRUE(db->Next());
  // Next on the last row returns false and stays there, which is why row 2 still reads "c".
  EXPECT_FALSE(db->Next());
  EXPECT_EQ(db->CurrentRow(), 2);
  EXPECT_EQ(S(db->Fields(0).AsString()), "c");
  EXPECT_TRUE(db->Prior());
  EXPECT_EQ(db->CurrentRow(), 1);

  // An empty result makes Query return false, and Fields then reads as null rather than throwing.
  EXPECT_FALSE(db->Query(QStringLiteral("select Name from T where ID = 99")));
  EXPECT_EQ(db->RecordCount(), 0);
  EXPECT_TRUE(db->Fields(0).IsNull());
}

/// Updates and inserts are recognised by their lower-cased first seven
/// characters only; a leading blank sends the update down the cursor path.
TEST_F(DatabaseAccess, UpdateAndInsertRecognition) {
  // "UPDATE T" lowercases to "update " in its first seven characters and is recognised, so Query
  // returns true.
  EXPECT_TRUE(db->Query(QStringLiteral("UPDATE T set N = 10 where Name = 'a'")));
  EXPECT_EQ(RawValue(path, QStringLiteral("select N from T where Name='a'")), QStringLiteral("10"));
  // " update" has the blank inside those seven characters, so it is not recognised. It still runs
  // (N becomes 20) but returns false, as a select without rows would.
  EXPECT_FALSE(db->Query(QStringLiteral(" update T set N = 20 where Name = 'a'")));
  EXPECT_EQ(RawValue(path, QStringLiteral("select N from T where Name='a'")), QStringLiteral("20"));
  EXPECT_TRUE(db->Query(QStringLiteral("insert into T (Name) values ('d')")));
  // Three rows came before it, so the AUTOINCREMENT id of 'd' is 4.
  EXPECT_EQ(db->LastInsertRowId(), 4);
  EXPECT_EQ(db->ReturnCode(), SQLITE_DONE);
  // A delete is neither an update nor an insert: it runs, and Query returns false.
  EXPECT_FALSE(db->Query(QStringLiteral("delete from T where Name = 'd'")));
  EXPECT_EQ(RawValue(path, QStringLiteral("select count(*) from T")), QStringLiteral("3"));
}

/// A constraint failure names the code, the engine text and the operation.
TEST_F(DatabaseAccess, UniqueConstraintErrorText) {
  try {
    // A second 'a' breaks the UNIQUE constraint on Name; SQLITE_CONSTRAINT is code 19.
    db->Query(QStringLiteral("insert into T (Name) values ('a')"));
    FAIL();
  } catch (const EDatabaseError&) {
    FAIL() << "expected the plain database error";
  } catch (const EKuvoError& e) {
    EXPECT_EQ(S(e.Message()),
              "Database error 19 (SQLITE_CONSTRAINT - UNIQUE constraint failed: T.Name) during "
              "insert operation");
  }
  // The connection stays usable.
  EXPECT_TRUE(db->Query(QStringLiteral("select count(*) from T")));
  EXPECT_EQ(db->Fields(0).AsInteger(), 3);
}

TEST_F(DatabaseAccess, PrepareFailureIsEngineText) {
  try {
    // A prepare failure carries the engine's text alone, without the code or the operation.
    db->Exec(QStringLiteral("update Missing set X = 1"));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(S(e.Message()), "SQLITE_ERROR - no such table: Missing");
  }
}

TEST_F(DatabaseAccess, ExecLeavesResultOpen) {
  ASSERT_TRUE(db->Query(QStringLiteral("select Name from T order by ID")));
  db->Next();
  // Exec runs beside the open select, and the cursor stays on row 1 ("b").
  db->Exec(QStringLiteral("update T set N = 5"));
  EXPECT_EQ(S(db->Fields(0).AsString()), "b");
}

TEST_F(DatabaseAccess, QueryListAndSeek) {
  // The list starts with an entry so that the test shows QueryList replaces the list's contents
  // rather than appending to them.
  QStringList ids{QStringLiteral("stale")};
  ASSERT_TRUE(db->QueryList(QStringLiteral("select ID, Name from T order by ID"), ids));
  EXPECT_EQ(ids, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
  // After QueryList the cursor is on the first row, and its other columns can be read.
  EXPECT_EQ(S(db->Fields(1).AsString()), "a");

  // Seek is zero-based: row 2 is "c".
  EXPECT_TRUE(db->Seek(2));
  EXPECT_EQ(S(db->Fields(1).AsString()), "c");
  // Seeking past the last row returns false and leaves the cursor on no row (-1).
  EXPECT_FALSE(db->Seek(5));
  EXPECT_EQ(db->CurrentRow(), -1);
  EXPECT_TRUE(db->Seek(1));
  EXPECT_EQ(db->CurrentRow(), 1);
  EXPECT_EQ(S(db->Fields(1).AsString()), "b");
  EXPECT_THROW(db->Seek(-1), EKuvoError);

  // With no rows QueryList returns false and empties the list.
  EXPECT_FALSE(db->QueryList(QStringLiteral("select ID from T where ID > 10"), ids));
  EXPECT_TRUE(ids.isEmpty());
}

/// A long text column comes back whole, never cut to its declared size.
TEST_F(DatabaseAccess, LongTextIsWhole) {
  const QString longText(200000, QLatin1Char('x'));
  // SQLite does not enforce VARCHAR(5), so the 200000 characters are stored whole.
  db->Exec(QStringLiteral("insert into T (Name) values ('") + longText + QStringLiteral("')"));
  ASSERT_TRUE(db->Query(QStringLiteral("select Name from T where length(Name) > 5")));
  EXPECT_EQ(db->Fields(0).AsString().size(), 200000);
}

TEST_F(DatabaseAccess, StatusDates) {
  EXPECT_FALSE(IsDateSet(db->CreationDate()));
  EXPECT_FALSE(IsDateSet(db->LastBackupDate()));
  ASSERT_TRUE(db->Query(QStringLiteral("select Name from T order by ID")));
  db->SetLastBackupDate(TDateTime::FromDateTime(2026, 12, 1, 8, 30, 0));
  db->SetLastBackupDate(TDateTime::FromDateTime(2026, 12, 2, 9, 0, 0));
  EXPECT_EQ(db->LastBackupDate(), TDateTime::FromDateTime(2026, 12, 2, 9, 0, 0));
  // Two calls leave one Status row: the second call replaces the value rather than adding a row.
  EXPECT_EQ(RawValue(path, QStringLiteral("select count(*) from Status")), QStringLiteral("1"));
  // The reads used their own connection: the result is still there.
  EXPECT_EQ(S(db->Fields(0).AsString()), "a");
}

TEST_F(DatabaseAccess, CloneAndCloseAreIndependent) {
  ASSERT_TRUE(db->Query(QStringLiteral("select Name from T order by ID")));
  // The clone opens the same file on a connection of its own, so its query leaves the original's
  // cursor on "a".
  auto clone = db->Clone();
  EXPECT_EQ(clone->FileName(), path);
  ASSERT_TRUE(clone->Query(QStringLiteral("select count(*) from T")));
  EXPECT_EQ(clone->Fields(0).AsInteger(), 3);
  EXPECT_EQ(S(db->Fields(0).AsString()), "a");
  // Close drops the cursor, so reading throws, but the next Query opens the connection again.
  db->Close();
  EXPECT_THROW(db->Fields(0), EKuvoError);
  EXPECT_TRUE(db->Query(QStringLiteral("select Name from T")));
}

/// Another connection holding the file locked: the select is tried ten
/// times (nine waits), then the user is asked; No gives the busy error.
class BusyDatabase : public DatabaseAccess {
protected:
  void SetUp() override {
    DatabaseAccess::SetUp();
    // The exclusive transaction on locker keeps every other connection from reading or writing
    // until it ends.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    TKuvoDatabase::TRetryPolicy policy;
    // Each wait must ask for 1000 ms; the sleeper only counts, so the test does not actually
    // sleep.
    policy.sleeper = [this](std::chrono::milliseconds wait) {
      EXPECT_EQ(wait.count(), 1000);
      ++sleeps;
    };
    db->SetRetryPolicy(policy);
    // A zero busy timeout makes SQLite report SQLITE_BUSY at once instead of waiting by itself, so
    // every wait passes through the sleeper.
    db->SetBusyTimeout(0);
  }
  // Closing locker ends its transaction and so releases the lock.
  void TearDown() override { sqlite3_close_v2(locker); }

  sqlite3* locker = nullptr;
  int sleeps = 0;
};

TEST_F(BusyDatabase, NoRaisesBusyError) {
  TScriptedInteraction interaction;
  interaction.AnswerNext(false);
  try {
    db->Query(QStringLiteral("select * from T"));
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(S(e.Message()), "SQLITE_BUSY - database is locked");
  }
  // Ten tries have nine waits between them; after the tenth, the user is asked once.
  EXPECT_EQ(sleeps, 9);
  ASSERT_EQ(interaction.questions.size(), 1);
  EXPECT_EQ(S(interaction.questions.at(0)),
            "Tietokanta lukittu: Tietokanta on jonkin toisen ohjelman käytössä. Yritetään "
            "uudelleen?");
}

// Puts itself in as the interaction while it exists and always answers Yes; at the second question
// it commits locker's transaction, which frees the file.
class ReleasingInteraction final : public TUserInteraction {
public:
  explicit ReleasingInteraction(sqlite3* locker) : m_locker(locker) { SetUserInteraction(this); }
  ~ReleasingInteraction() override { SetUserInteraction(nullptr); }
  void ShowMessage(const QString&) override {}
  void ShowErrorBox(const QString&, const QString&) override {}
  bool AskYesNo(const QString&, const QString&) override {
    ++questions;
    if (questions == 2) {
      sqlite3_exec(m_locker, "commit", nullptr, nullptr, nullptr);
    }
    return true;
  }
  int questions = 0;

private:
  sqlite3* m_locker;
};

/// Yes starts the count again; once the lock is gone the select succeeds.
TEST_F(BusyDatabase, YesRetriesUntilFree) {
  ReleasingInteraction interaction(locker);
  EXPECT_TRUE(db->Query(QStringLiteral("select Name from T order by ID")));
  EXPECT_EQ(interaction.questions, 2);
  // First round: nine waits, then question 1, and Yes restarts the count. Second round: nine more
  // waits (18 in all), then question 2, which releases the lock, so the next try succeeds.
  EXPECT_EQ(sleeps, 18);
  EXPECT_EQ(S(db->Fields(0).AsString()), "a");
}

/// Errors that are not "busy" ask at once, without waiting.
TEST_F(DatabaseAccess, OtherErrorsAskAtOnce) {
  TScriptedInteraction interaction;
  int sleeps = 0;
  TKuvoDatabase::TRetryPolicy policy;
  policy.sleeper = [&sleeps](std::chrono::milliseconds) { ++sleeps; };
  db->SetRetryPolicy(policy);
  // A missing table is not "busy", so there is one question and not a single wait.
  EXPECT_THROW(db->Query(QStringLiteral("select * from Missing")), EDatabaseError);
  EXPECT_EQ(sleeps, 0);
  EXPECT_EQ(interaction.questions.size(), 1);
}

/// A transaction keeps its writes together: committed they are there, left
/// without a commit (an exception on its way out) none of them is.
TEST_F(DatabaseAccess, TransactionKeepsWritesTogether) {
  {
    TTransaction transaction(*db);
    EXPECT_TRUE(db->InTransaction());
    db->Query(QStringLiteral("insert into T (Name) values ('d')"));
    db->Query(QStringLiteral("update T set N = 40 where Name = 'd'"));
    transaction.Commit();
  }
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(RawValue(path, QStringLiteral("select N from T where Name='d'")), QStringLiteral("40"));

  try {
    TTransaction transaction(*db);
    db->Query(QStringLiteral("insert into T (Name) values ('e')"));
    // The unique failure throws out of the block, and leaving the block without a commit rolls
    // back 'e' as well.
    db->Query(QStringLiteral("insert into T (Name) values ('a')"));  // unique: fails
    transaction.Commit();
    FAIL();
  } catch (const EKuvoError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("SQLITE_CONSTRAINT"))) << S(e.Message());
  }
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(RawValue(path, QStringLiteral("select count(*) from T where Name='e'")),
            QStringLiteral("0"));
}

/// A transaction inside another joins it: its commit leaves the writes to
/// the outer one, and the outer rollback undoes both. One rolled back
/// (its failure caught on the way) makes the outer commit fail and keep
/// nothing. The open cursor survives them all.
TEST_F(DatabaseAccess, NestedTransactionsJoin) {
  // The cursor is opened before the transactions to show that it survives them all.
  ASSERT_TRUE(db->Query(QStringLiteral("select Name from T order by ID")));
  {
    TTransaction outer(*db);
    db->Exec(QStringLiteral("insert into T (Name) values ('d')"));
    {
      TTransaction inner(*db);
      EXPECT_EQ(db->TransactionDepth(), 2);
      db->Exec(QStringLiteral("insert into T (Name) values ('e')"));
      inner.Commit();
    }
    EXPECT_EQ(db->TransactionDepth(), 1);
    // The other connection still sees only the three original rows: the writes of the joined inner
    // transaction wait for the outer commit.
    EXPECT_EQ(RawValue(path, QStringLiteral("select count(*) from T")), QStringLiteral("3"))
        << "nothing is visible to others before the commit";
    outer.Commit();
  }
  EXPECT_EQ(RawValue(path, QStringLiteral("select group_concat(Name, '') from T")),
            QStringLiteral("abcde"));
  {
    TTransaction outer(*db);
    TTransaction inner(*db);
    db->Exec(QStringLiteral("delete from T"));
    inner.Commit();
  }
  // The inner commit alone keeps nothing; the outer one ends without a commit and rolls back the
  // delete, so all five rows remain.
  EXPECT_EQ(RawValue(path, QStringLiteral("select count(*) from T")), QStringLiteral("5"));
  {
    TTransaction outer(*db);
    db->Exec(QStringLiteral("delete from T where Name = 'a'"));
    try {
      TTransaction inner(*db);
      // The inner transaction fails and rolls back, so the outer commit is refused and the delete
      // of 'a' is undone too.
      db->Exec(QStringLiteral("insert into T (Name) values ('b')"));  // unique: fails
      inner.Commit();
    } catch (const EKuvoError&) {
    }
    EXPECT_THROW(outer.Commit(), EKuvoError);
  }
  EXPECT_FALSE(db->InTransaction());
  EXPECT_EQ(RawValue(path, QStringLiteral("select count(*) from T")), QStringLiteral("5"));
  EXPECT_EQ(S(db->Fields(0).AsString()), "a");
}

/// Two writers: the second one's transaction waits for the first to commit
/// and then reads what the first wrote.
TEST_F(BusyDatabase, TransactionWaitsForTheWriteLock) {
  TScriptedInteraction interaction;
  TKuvoDatabase::TRetryPolicy policy;
  // On the third wait, locker writes 'x' and commits, which frees the write lock for the
  // transaction waiting in its constructor.
  policy.sleeper = [this](std::chrono::milliseconds) {
    if (++sleeps == 3) {
      sqlite3_exec(locker, "insert into T (Name) values ('x'); commit", nullptr, nullptr, nullptr);
    }
  };
  db->SetRetryPolicy(policy);
  TTransaction transaction(*db);
  EXPECT_EQ(sleeps, 3);
  ASSERT_TRUE(db->Query(QStringLiteral("select count(*) from T where Name = 'x'")));
  EXPECT_EQ(db->Fields(0).AsInteger(), 1);
  transaction.Commit();
  // The lock went away within the first ten tries, so the user was never asked.
  EXPECT_TRUE(interaction.questions.isEmpty());
}

/// A lock that does not go away: the user is asked, and No leaves no
/// transaction behind.
TEST_F(BusyDatabase, TransactionRefusedWhenLocked) {
  TScriptedInteraction interaction;
  // Starting the transaction throws EDatabaseBusy once the question has been asked, and the
  // transaction depth goes back to 0.
  EXPECT_THROW(TTransaction transaction(*db), EDatabaseBusy);
  EXPECT_EQ(interaction.questions.size(), 1);
  EXPECT_EQ(db->TransactionDepth(), 0);
  EXPECT_FALSE(db->InTransaction());
}

}  // namespace
