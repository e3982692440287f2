/*
 * Builds and inspects test databases through a raw SQLite or libpq connection rather than the
 * program's own storage layer. When KUVO_TEST_DB selects the server, TestDatabase asks the shared
 * cluster for a fresh database; otherwise the file path passes through unchanged. Each raw helper
 * opens a TRawConnection for the one call and closes it on return, so calls share no state.
 * Failures are reported as non-fatal gtest failures, so a test keeps running after a bad
 * statement. The version fixtures build on each other: version 20 first writes the version 3 file,
 * then alters it.
 */
#include "tests/support/DatabaseFixtures.h"

#include "storage/Connection.h"
#include "tests/support/PgCluster.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

// Only the exact value "postgresql" selects the server; an unset variable or any other value means
// file runs.
bool TestsOnServer() {
  return qEnvironmentVariable("KUVO_TEST_DB") == QLatin1String("postgresql");
}

// On a server run the file path is ignored and each call makes a new database. TPgCluster::Shared
// throws when no cluster could be started.
QString TestDatabase(const QString& filePath) {
  if (!TestsOnServer()) {
    return filePath;
  }
  // The step function skips NULL values and starts with the first non-NULL one. For example,
  // values 'a', NULL, 'b' give 'a', then 'a', then 'a,b'. The three-argument step is created first
  // because the two-argument one calls it, with ',' as the separator.
  const QString uri = TPgCluster::Shared().CreateDatabase();
  // The embedded engine's group_concat, for the tests' raw checks only.
  RawExec(uri, {QStringLiteral(
                    "create function group_concat_step(joined text, value text, separator text) "
                    "returns text language sql immutable as $$ select case when value is null "
                    "then joined when joined is null then value else joined || separator || "
                    "value end $$"),
                QStringLiteral("create function group_concat_step(joined text, value text) "
                               "returns text language sql immutable as $$ select "
                               "group_concat_step(joined, value, ',') $$"),
                QStringLiteral("create aggregate group_concat(text, text) (sfunc = "
                               "group_concat_step, stype = text)"),
                QStringLiteral("create aggregate group_concat(text) (sfunc = group_concat_step, "
                               "stype = text)")});
  return uri;
}

namespace {

// Holds either a libpq connection or an SQLite handle, never both. A non-null m_server selects the
// server branch in every method.
class TRawConnection {
public:
  explicit TRawConnection(const QString& path) {
    if (IsServerLocation(path)) {
      // PQconnectdb returns an object even when it fails, so the destructor still has to finish
      // it.
      m_server = PQconnectdb(path.toUtf8().constData());
      EXPECT_EQ(PQstatus(m_server), CONNECTION_OK) << PQerrorMessage(m_server);
      return;
    }
    // SQLITE_OPEN_CREATE makes the file when it is missing, which lets the fixtures write to a
    // fresh path.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << path.toStdString();
  }
  ~TRawConnection() {
    if (m_server) {
      PQfinish(m_server);
    }
    // Called on the server branch too, where m_db is null and the call does nothing.
    sqlite3_close_v2(m_db);
  }
  // Copies are deleted because the destructor frees the handles; a copy would free them twice.
  TRawConnection(const TRawConnection&) = delete;
  TRawConnection& operator=(const TRawConnection&) = delete;

  // Both command and row results count as success, so a select passed here does not fail.
  void Exec(const QString& sql) {
    if (m_server) {
      PGresult* result = PQexec(m_server, sql.toUtf8().constData());
      const ExecStatusType status = PQresultStatus(result);
      EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
          << sql.toStdString() << ": " << PQresultErrorMessage(result);
      PQclear(result);
      return;
    }
    // sqlite3_exec runs every statement in the text, in order. It allocates the error message,
    // which has to be released with sqlite3_free.
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << sql.toStdString() << ": " << (error ? error : "");
    sqlite3_free(error);
  }

  // Every value comes back as text, with NULL as a null QString. A statement that fails gives an
  // empty list and a test failure.
  QList<QStringList> Rows(const QString& sql) {
    QList<QStringList> rows;
    if (m_server) {
      PGresult* result = PQexec(m_server, sql.toUtf8().constData());
      if (PQresultStatus(result) != PGRES_TUPLES_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << PQresultErrorMessage(result);
      } else {
        for (int r = 0; r < PQntuples(result); ++r) {
          QStringList row;
          for (int c = 0; c < PQnfields(result); ++c) {
            // Truth values read as the embedded engine gives them.
            const char* value = PQgetvalue(result, r, c);
            // The server spells truth values 't' and 'f', while the file engine stores them as
            // numbers. For example, 't' becomes "1" and 'f' becomes "0", so checks compare the
            // same text on both engines.
            const bool truth = PQftype(result, c) == 16;
            row.append(PQgetisnull(result, r, c) ? QString()
                       : truth                  ? QString::fromLatin1(value[0] == 't' ? "1" : "0")
                                                : QString::fromUtf8(value));
          }
          rows.append(row);
        }
      }
      PQclear(result);
      return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    // Only the first statement of the text is prepared; the tail pointer is not asked for.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(m_db);
      return rows;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      QStringList row;
      for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row.append(text ? QString::fromUtf8(text) : QString());
      }
      rows.append(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }

private:
  // The SQLite handle, used only for file locations.
  sqlite3* m_db = nullptr;
  // The libpq connection, set only when the location is a server.
  pg_conn* m_server = nullptr;
};

}  // namespace

// Statements run in order on one connection. A failing statement is reported and the rest still
// run.
void RawExec(const QString& path, const QStringList& statements) {
  TRawConnection connection(path);
  for (const QString& sql : statements) {
    connection.Exec(sql);
  }
}

// row.value(0) yields an empty string for a row without columns instead of going out of range.
QStringList RawColumn(const QString& path, const QString& sql) {
  TRawConnection connection(path);
  QStringList values;
  for (const QStringList& row : connection.Rows(sql)) {
    values.append(row.value(0));
  }
  return values;
}

// The first row's first column; no rows, or a NULL, give an empty string.
QString RawValue(const QString& path, const QString& sql) {
  return RawColumn(path, sql).value(0);
}

// For example, rows "a", "b", "c" with separator "|" give "a|b|c"; no rows give "".
QString RawJoined(const QString& location, const QString& sql, const QString& separator) {
  return RawColumn(location, sql).join(separator);
}

// With name "full", event "before update of Paid on Visit" and when "new.Paid = 1", the file form
// is "create trigger full before update of Paid on Visit when new.Paid = 1 begin ... end". The
// server needs a trigger function, named full_refuse, plus a row trigger with the condition in
// parentheses. The name fills both %1 slots.
void RawRefuseWrites(const QString& location, const QString& name, const QString& event,
                     const QString& when) {
  if (IsServerLocation(location)) {
    RawExec(location,
            {QStringLiteral("create function %1_refuse() returns trigger language plpgsql as "
                            "$$ begin raise exception 'levy täynnä'; end $$")
                 .arg(name),
             QStringLiteral("create trigger %1 %2 for each row %3 execute function %1_refuse()")
                 .arg(name, event,
                      when.isEmpty() ? QString() : QStringLiteral("when (") + when + ')')});
    return;
  }
  RawExec(location, {QStringLiteral("create trigger %1 %2 %3 begin select raise(abort, "
                                    "'levy täynnä'); end")
                         .arg(name, event,
                              when.isEmpty() ? QString() : QStringLiteral("when ") + when)});
}

// On the server a trigger belongs to a table, so the drop names it. The file engine's trigger
// names are unique in the database.
void RawDropTrigger(const QString& location, const QString& name, const QString& table) {
  RawExec(location, {IsServerLocation(location)
                         ? QStringLiteral("drop trigger %1 on %2").arg(name, table)
                         : QStringLiteral("drop trigger %1").arg(name)});
}

QMap<QString, QList<TColumnInfo>> SchemaOf(const QString& path) {
  TRawConnection connection(path);
  QMap<QString, QList<TColumnInfo>> schema;
  // sqlite_ names are the engine's own tables, such as sqlite_sequence, which AUTOINCREMENT
  // creates.
  const auto tables = connection.Rows(QStringLiteral(
      "select name from sqlite_master where type='table' and name not like 'sqlite_%'"));
  for (const QStringList& table : tables) {
    QList<TColumnInfo> columns;
    for (const QStringList& row :
         connection.Rows(QStringLiteral("pragma table_info([%1])").arg(table.at(0)))) {
      // cid, name, type, notnull, dflt_value, pk
      columns.append({row.at(1), row.at(2), row.at(3) == QLatin1String("1"), row.at(4)});
    }
    schema.insert(table.at(0), columns);
  }
  return schema;
}

// The automatic indices the engine makes for keys and UNIQUE have no sql text, so only created
// ones stay. Sorting makes the list comparable regardless of catalog order.
QStringList IndicesOf(const QString& path) {
  QStringList names = RawColumn(
      path, QStringLiteral("select name from sqlite_master where type='index' and sql is not null"));
  names.sort();
  return names;
}

// id and head are spliced in through %1 and %2. The single client gets ID 1, which every visit's
// ClientID refers to. The three visits get IDs 1 to 3, and only the first is marked deleted.
void CreateVersion3Database(const QString& path) {
  const QString id = QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL");
  const QString head = QStringLiteral(
      "Deleted BOOLEAN NOT NULL DEFAULT '', CreateDate TIMESTAMP NOT NULL DEFAULT "
      "CURRENT_TIMESTAMP, ChangeDate TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP");
  RawExec(path, {
      QStringLiteral("CREATE TABLE Status (%1, Name VARCHAR NOT NULL, Value VARCHAR NOT NULL)").arg(id),
      QStringLiteral(
          "CREATE TABLE Client (%1, %2, NormalizedLastName VARCHAR(500) NULL, "
          "NormalizedFirstNames VARCHAR(500) NULL, NormalizedFullName VARCHAR(500) NULL, "
          "LastName VARCHAR(500) NULL, FirstNames VARCHAR(500) NULL, "
          "Gender INTEGER NOT NULL DEFAULT '0', Phone VARCHAR(500) NULL, "
          "Occupation VARCHAR(500) NULL, MaritalStatus INTEGER NOT NULL DEFAULT '0', "
          "Children VARCHAR(500) NULL, DateOfBirth TIMESTAMP NULL, PlaceOfBirth VARCHAR(500) NULL, "
          "BloodType INTEGER NOT NULL DEFAULT '0', AdditionalInfo TEXT NULL, "
          "Email VARCHAR(500) NULL, InitialVisitReason VARCHAR(500) NULL, "
          "Height VARCHAR(500) NULL, Weight VARCHAR(500) NULL, Activities VARCHAR(500) NULL, "
          "HealthState VARCHAR(500) NULL, StressState VARCHAR(500) NULL, "
          "SmokingAndIntoxicants VARCHAR(500) NULL, Allergies VARCHAR(500) NULL, "
          "FamilyDiseases VARCHAR(500) NULL, Medication VARCHAR(500) NULL, "
          "EyesAndEars VARCHAR(500) NULL, HeartAndCirculatory VARCHAR(500) NULL, "
          "RespiratoryAndSkin VARCHAR(500) NULL, DigestiveSystem VARCHAR(500) NULL, "
          "UrinarySystem VARCHAR(500) NULL, GynecologyUrology VARCHAR(500) NULL, "
          "Neurology VARCHAR(500) NULL, Endochrinology VARCHAR(500) NULL, "
          "AdditionalMedicalInfo VARCHAR(500) NULL)").arg(id, head),
      QStringLiteral("CREATE TABLE ClientChangeLog (%1, Date TIMESTAMP NOT NULL DEFAULT "
                     "CURRENT_TIMESTAMP, Data TEXT NOT NULL, ClientID INTEGER NOT NULL)").arg(id),
      QStringLiteral(
          "CREATE TABLE Visit (%1, %2, FormType INTEGER NOT NULL DEFAULT '0', "
          "Date TIMESTAMP NOT NULL, Reason VARCHAR(500) NULL, NormalizedReason VARCHAR(500) NULL, "
          "Height VARCHAR(500) NULL, Weight VARCHAR(500) NULL, Age VARCHAR(500) NULL, "
          "PainAssessment VARCHAR(500) NULL, History TEXT NULL, IrritatingFactors TEXT NULL, "
          "MitigatingFactors TEXT NULL, AdditionalInfo TEXT NULL, ClientID INTEGER NOT NULL, "
          "BodyImage TEXT NULL, BodyImage2 TEXT NULL, Examination VARCHAR(500) NULL, "
          "Diagnosis VARCHAR(500) NULL, Prognosis VARCHAR(500) NULL, Plan VARCHAR(500) NULL, "
          "Treatment VARCHAR(500) NULL, Birth VARCHAR(500) NULL, Paid INTEGER NULL, "
          "Etiology VARCHAR(500) NULL, SignificantFindings VARCHAR(500) NULL, "
          "SpecialConsiderations VARCHAR(500) NULL, Changes VARCHAR(500) NULL, "
          "TickMarks VARCHAR(500) NULL, Interview VARCHAR(500) NULL, Summary VARCHAR(500) NULL)")
          .arg(id, head),
      QStringLiteral("CREATE TABLE VisitChangeLog (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
                     "Date TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, Data TEXT NULL, "
                     "VisitID INTEGER NOT NULL)"),
      QStringLiteral("insert into Status (Name, Value) values ('version', '0.3')"),
      QStringLiteral("insert into Client (Deleted, LastName, FirstNames, NormalizedLastName) "
                     "values ('', 'Virtanen', 'Aino', 'VIRTANEN')"),
      QStringLiteral("insert into Visit (Deleted, ClientID, Date, FormType, Reason) values "
                     "(1, 1, '2005-03-01 10:00:00', 1, 'Selkä')"),
      QStringLiteral("insert into Visit (Deleted, ClientID, Date, FormType) values "
                     "('', 1, '2005-03-08 10:00:00', 2)"),
      QStringLiteral("insert into Visit (Deleted, ClientID, Date, FormType) values "
                     "('', 1, '2005-04-01 10:00:00', 5)"),
  });
}

void CreateVersion20Database(const QString& path) {
  // Written out independently of the program: the tables as version 20 had
  // them, with Visit lacking DisplayFields1..3 and Description.
  const QString id = QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL");
  // The same key column with its keywords in another order, used for the tables declared that way.
  const QString idNn = QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT");
  const QString head = QStringLiteral(
      "Deleted BOOLEAN NOT NULL DEFAULT '', CreateDate TIMESTAMP NOT NULL DEFAULT "
      "CURRENT_TIMESTAMP, ChangeDate TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP");
  // Each ALTER appends its column at the end, so the version 3 columns keep their places. The
  // invoice item links invoice 1 to visit 2, the undeleted visit of form type 2. The final update
  // turns the version row from '0.3' into '20'.
  CreateVersion3Database(path);
  RawExec(path, {
      QStringLiteral("alter table Client add IdentityNumber VARCHAR(500)"),
      QStringLiteral("alter table Client add Traumas VARCHAR(500)"),
      QStringLiteral("alter table Client add Address VARCHAR(500)"),
      QStringLiteral("alter table Client add GuardianID INTEGER NULL"),
      QStringLiteral("alter table Visit add BodyImageFormat VARCHAR(500)"),
      QStringLiteral("alter table Visit add BodyImage2Format VARCHAR(500)"),
      QStringLiteral("alter table Visit add Payment INTEGER NULL"),
      QStringLiteral("alter table Visit add PaymentVAT INTEGER NULL"),
      QStringLiteral("alter table Visit add PaidDate TIMESTAMP NULL"),
      QStringLiteral("alter table Visit add Image3 TEXT NULL"),
      QStringLiteral("alter table Visit add Image3Format VARCHAR(500) NULL"),
      QStringLiteral("CREATE TABLE Reports (%1, Date TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
                     "Type VARCHAR NOT NULL, Name VARCHAR NOT NULL, Data TEXT NOT NULL)").arg(id),
      QStringLiteral(
          "CREATE TABLE Invoice (%1, %2, ClientID INTEGER NOT NULL, Name VARCHAR(500) NULL, "
          "Address VARCHAR(500) NULL, Phone VARCHAR(500) NULL, Email VARCHAR(500) NULL, "
          "SendDate TIMESTAMP NULL, DueDate TIMESTAMP NULL, FirstReminderDate TIMESTAMP NULL, "
          "SecondReminderDate TIMESTAMP NULL, CollectionDate TIMESTAMP NULL, "
          "PaidDate TIMESTAMP NULL, Status INTEGER NOT NULL DEFAULT 0, "
          "ReferenceNumber VARCHAR(500) NULL, VATPercent INTEGER NOT NULL DEFAULT 0, "
          "OverdueFees INTEGER NOT NULL DEFAULT 0, InvoiceNumber INTEGER NULL)").arg(id, head),
      QStringLiteral("CREATE TABLE InvoiceItem (%1, InvoiceID INTEGER NOT NULL, "
                     "VisitID INTEGER NOT NULL)").arg(id),
      QStringLiteral("CREATE TABLE InvoiceChangeLog (%1, Date TIMESTAMP NOT NULL DEFAULT "
                     "CURRENT_TIMESTAMP, Data TEXT NULL, InvoiceID INTEGER NOT NULL)").arg(idNn),
      QStringLiteral("CREATE TABLE Settings (%1, Name VARCHAR(500) NOT NULL UNIQUE, "
                     "Data TEXT NULL)").arg(idNn),
      QStringLiteral(
          "CREATE TABLE Attachment (%1, ClientID INTEGER NOT NULL, VisitID INTEGER NULL, "
          "CreateDate TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, ChangeDate TIMESTAMP NOT "
          "NULL DEFAULT CURRENT_TIMESTAMP, FileName VARCHAR(500) NOT NULL, "
          "Description VARCHAR(500) NOT NULL, Size INTEGER NULL, Data TEXT NULL)").arg(idNn),
      QStringLiteral("insert into Invoice (Deleted, ClientID, Name, Status, PaidDate, "
                     "InvoiceNumber) values (0, 1, 'Virtanen Aino', 5, '2005-05-01 00:00:00', 1)"),
      QStringLiteral("insert into InvoiceItem (InvoiceID, VisitID) values (1, 2)"),
      QStringLiteral("insert into Status (Name, Value) values ('creationdate', "
                     "'2005-01-01 09:00:00')"),
      QStringLiteral("update Status set Value='20' where Name='version'"),
  });
}
