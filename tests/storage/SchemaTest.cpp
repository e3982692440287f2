/*
 * Checks how TKuvoDatabase builds, upgrades and maintains its SQLite file by reading the results
 * back through raw SQL helpers rather than through the class itself. Each test makes a file in a
 * temporary folder, either a new one through NewDatabase or an old layout from a fixture. It then
 * drives CheckVersion, ApplyVisitTypeFees or Maintain, and compares schema, indices, Status rows
 * and data with expected text. Upgraded files are judged against a freshly created one with
 * ColumnSets, so column order is ignored but types, null clauses and defaults must match.
 * TClockGuard fixes the time that lands in creationdate and in the last vacuum date.
 */
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "storage/KuvoDatabase.h"
#include "tests/support/DatabaseFixtures.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so that gtest prints the text itself when a string comparison fails.
std::string S(const QString& text) {
  return text.toStdString();
}

// "Name TYPE" pairs of a table, in column order.
QStringList ColumnsOf(const QMap<QString, QList<TColumnInfo>>& schema, const QString& table) {
  // A table missing from the map gives an empty list, because value() returns a
  // default-constructed list, so a missing table fails the comparison instead of crashing.
  QStringList columns;
  for (const TColumnInfo& column : schema.value(table)) {
    columns.append(column.name + QLatin1Char(' ') + column.type);
  }
  return columns;
}

// Splits only on a comma followed by a space, so the expected strings must use exactly that
// separator; a type such as VARCHAR(500) has no comma inside and stays whole.
QStringList Split(const char* text) {
  return QString::fromUtf8(text).split(QStringLiteral(", "));
}

// The columns of each table with everything but their order.
QMap<QString, QSet<QString>> ColumnSets(const QString& path) {
  QMap<QString, QSet<QString>> sets;
  const auto schema = SchemaOf(path);
  for (auto it = schema.begin(); it != schema.end(); ++it) {
    for (const TColumnInfo& c : it.value()) {
      // Name, type, null clause and default are folded into one string, so two columns that differ
      // only in NOT NULL or default count as different; an empty default still adds " DEFAULT "
      // with nothing after it.
      sets[it.key()].insert(c.name + QLatin1Char(' ') + c.type +
                            (c.notNull ? QStringLiteral(" NOT NULL") : QString()) +
                            QStringLiteral(" DEFAULT ") + c.defaultValue);
    }
  }
  return sets;
}

// Asserts that the path holds no database and that CheckVersion creates no file, then creates the
// schema and returns the path; the handle is destroyed when the function ends, so callers open the
// file only through the raw helpers.
QString NewDatabase(const TTempFolder& folder, const QString& name = QStringLiteral("new.db")) {
  const QString path = folder.Path(name);
  TKuvoDatabase db(path);
  EXPECT_EQ(db.CheckVersion(), dbsNoDatabase);
  EXPECT_FALSE(QFile::exists(path));  // checking creates nothing
  db.CreateSchema();
  return path;
}

/// A new database: twelve tables with their columns in order and their
/// declared types, version 24, the creation date and the nine indices.
TEST(Schema, NewDatabase) {
  TTempFolder folder;
  // The fixed clock makes the creationdate row predictable; 2026-12-14 09:15:00 is checked further
  // down in the Status table.
  TClockGuard clock(TDateTime::FromDateTime(2026, 12, 14, 9, 15, 0));
  const QString path = NewDatabase(folder);
  const auto schema = SchemaOf(path);
  // QMap keys come back sorted, so the expected list is alphabetical and not in creation order.
  EXPECT_EQ(schema.keys(), (QStringList{"Attachment", "Client", "ClientChangeLog", "Invoice",
                                        "InvoiceChangeLog", "InvoiceItem", "Reports", "Settings",
                                        "Status", "Visit", "VisitChangeLog", "VisitType"}));
  EXPECT_EQ(ColumnsOf(schema, "Status"), Split("ID INTEGER, Name VARCHAR, Value VARCHAR"));
  EXPECT_EQ(
      ColumnsOf(schema, "Client"),
      Split(
          "ID INTEGER, Deleted BOOLEAN, CreateDate TIMESTAMP, ChangeDate TIMESTAMP, "
          "NormalizedLastName VARCHAR(500), NormalizedFirstNames VARCHAR(500), "
          "NormalizedFullName VARCHAR(500), LastName VARCHAR(500), FirstNames VARCHAR(500), "
          "IdentityNumber VARCHAR(500), Gender INTEGER, Phone VARCHAR(500), Address VARCHAR(500), "
          "Occupation VARCHAR(500), MaritalStatus INTEGER, Children VARCHAR(500), "
          "DateOfBirth TIMESTAMP, PlaceOfBirth VARCHAR(500), BloodType INTEGER, "
          "AdditionalInfo TEXT, Email VARCHAR(500), InitialVisitReason VARCHAR(500), "
          "Height VARCHAR(500), Weight VARCHAR(500), Activities VARCHAR(500), "
          "HealthState VARCHAR(500), StressState VARCHAR(500), "
          "SmokingAndIntoxicants VARCHAR(500), Allergies VARCHAR(500), "
          "FamilyDiseases VARCHAR(500), Traumas VARCHAR(500), Medication VARCHAR(500), "
          "EyesAndEars VARCHAR(500), HeartAndCirculatory VARCHAR(500), "
          "RespiratoryAndSkin VARCHAR(500), DigestiveSystem VARCHAR(500), "
          "UrinarySystem VARCHAR(500), GynecologyUrology VARCHAR(500), Neurology VARCHAR(500), "
          "Endochrinology VARCHAR(500), AdditionalMedicalInfo VARCHAR(500), GuardianID INTEGER"));
  EXPECT_EQ(ColumnsOf(schema, "ClientChangeLog"),
            Split("ID INTEGER, Date TIMESTAMP, Data TEXT, ClientID INTEGER"));
  EXPECT_EQ(
      ColumnsOf(schema, "Visit"),
      Split("ID INTEGER, Deleted BOOLEAN, CreateDate TIMESTAMP, ChangeDate TIMESTAMP, "
            "FormType INTEGER, Date TIMESTAMP, Reason VARCHAR(500), NormalizedReason VARCHAR(500), "
            "Height VARCHAR(500), Weight VARCHAR(500), Age VARCHAR(500), "
            "PainAssessment VARCHAR(500), History TEXT, IrritatingFactors TEXT, "
            "MitigatingFactors TEXT, AdditionalInfo TEXT, ClientID INTEGER, BodyImage TEXT, "
            "BodyImageFormat VARCHAR(500), BodyImage2 TEXT, BodyImage2Format VARCHAR(500), "
            "Image3 TEXT, Image3Format VARCHAR(500), Examination VARCHAR(500), "
            "Diagnosis VARCHAR(500), Prognosis VARCHAR(500), Plan VARCHAR(500), "
            "Treatment VARCHAR(500), Birth VARCHAR(500), Payment INTEGER, PaymentVAT INTEGER, "
            "Paid INTEGER, PaidDate TIMESTAMP, Etiology VARCHAR(500), "
            "SignificantFindings VARCHAR(500), SpecialConsiderations VARCHAR(500), "
            "Changes VARCHAR(500), TickMarks VARCHAR(500), Interview VARCHAR(500), "
            "Summary VARCHAR(500), DisplayFields1 VARCHAR(500), DisplayFields2 VARCHAR(500), "
            "DisplayFields3 VARCHAR(500), Description VARCHAR(500)"));
  EXPECT_EQ(ColumnsOf(schema, "VisitChangeLog"),
            Split("ID INTEGER, Date TIMESTAMP, Data TEXT, VisitID INTEGER"));
  EXPECT_EQ(ColumnsOf(schema, "Reports"),
            Split("ID INTEGER, Date TIMESTAMP, Type VARCHAR, Name VARCHAR, Data TEXT"));
  EXPECT_EQ(ColumnsOf(schema, "Invoice"),
            Split("ID INTEGER, Deleted BOOLEAN, CreateDate TIMESTAMP, ChangeDate TIMESTAMP, "
                  "ClientID INTEGER, InvoiceNumber INTEGER, Name VARCHAR(500), "
                  "Address VARCHAR(500), Phone VARCHAR(500), Email VARCHAR(500), "
                  "SendDate TIMESTAMP, DueDate TIMESTAMP, FirstReminderDate TIMESTAMP, "
                  "SecondReminderDate TIMESTAMP, CollectionDate TIMESTAMP, PaidDate TIMESTAMP, "
                  "Status INTEGER, ReferenceNumber VARCHAR(500), VATPercent INTEGER, "
                  "OverdueFees INTEGER"));
  EXPECT_EQ(ColumnsOf(schema, "InvoiceItem"),
            Split("ID INTEGER, InvoiceID INTEGER, VisitID INTEGER"));
  EXPECT_EQ(ColumnsOf(schema, "InvoiceChangeLog"),
            Split("ID INTEGER, Date TIMESTAMP, Data TEXT, InvoiceID INTEGER"));
  EXPECT_EQ(ColumnsOf(schema, "Settings"), Split("ID INTEGER, Name VARCHAR(500), Data TEXT"));
  EXPECT_EQ(ColumnsOf(schema, "Attachment"),
            Split("ID INTEGER, ClientID INTEGER, VisitID INTEGER, CreateDate TIMESTAMP, "
                  "ChangeDate TIMESTAMP, FileName VARCHAR(500), Description VARCHAR(500), "
                  "Size INTEGER, Data TEXT"));
  EXPECT_EQ(ColumnsOf(schema, "VisitType"),
            Split("ID INTEGER, Name VARCHAR(500), Enabled BOOLEAN, SortKey INTEGER, "
                  "Description VARCHAR(500), Fee INTEGER, VAT INTEGER, Fields1 VARCHAR(500), "
                  "Fields2 VARCHAR(500), Fields3 VARCHAR(500), NextID INTEGER"));

  // Defaults and null clauses that the record classes rely on.
  const TColumnInfo deleted = schema.value("Client").at(1);
  // Counting ID as 0, column 1 of Client is Deleted and column 2 is CreateDate, as in the column
  // list above.
  EXPECT_TRUE(deleted.notNull);
  EXPECT_EQ(S(deleted.defaultValue), "''");
  EXPECT_EQ(S(schema.value("Client").at(2).defaultValue), "CURRENT_TIMESTAMP");
  // Position 16 of Invoice is Status (ID 0, Deleted 1, ... PaidDate 15), whose default is 0.
  EXPECT_EQ(S(schema.value("Invoice").at(16).defaultValue), "0");
  // Settings column 1 is Name, which also carries UNIQUE in the stored SQL checked below.
  EXPECT_TRUE(schema.value("Settings").at(1).notNull);

  // The nine names are listed alphabetically, and the upgrade test sorts its expected list the
  // same way before it compares.
  EXPECT_EQ(IndicesOf(path),
            (QStringList{"AttachmentClientID", "AttachmentVisitID", "ClientNormalizedFirstNames",
                         "ClientNormalizedFullName", "ClientNormalizedLastName", "InvoiceClientID",
                         "InvoiceItemInvoiceID", "VisitClientID", "VisitDate"}));
  // Ordering by ID shows that the version row is written before creationdate.
  EXPECT_EQ(RawColumn(path, "select Name || '=' || Value from Status order by ID"),
            (QStringList{"version=24", "creationdate=2026-12-14 09:15:00"}));
  // The stored CREATE text is compared in full, which pins the UNIQUE and AUTOINCREMENT clauses
  // that the TColumnInfo fields used here do not carry.
  EXPECT_EQ(S(RawValue(path, "select sql from sqlite_master where name='Settings'")),
            "CREATE TABLE Settings (ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Name "
            "VARCHAR(500) NOT NULL UNIQUE, Data TEXT NULL)");
  // Only a substring is checked. NextID refers to the same table, and deleting a visit type clears
  // the pointer in any type that led to it instead of blocking the delete.
  EXPECT_TRUE(RawValue(path, "select sql from sqlite_master where name='VisitType'")
                  .contains("CONSTRAINT fk_NextID FOREIGN KEY (NextID) REFERENCES VisitType(ID) ON "
                            "DELETE SET NULL"));
}

/// The seven default visit types, with first visits pointing at their
/// subsequent visits, listed by sort key.
TEST(Schema, DefaultVisitTypes) {
  TTempFolder folder;
  const QString path = NewDatabase(folder);
  // The left join turns NextID into the next type's name, with '-' where NextID is null; the
  // '1|0|0' part is Enabled, Fee and VAT, in the order they are concatenated.
  EXPECT_EQ(
      RawColumn(path,
                "select t.Name || '|' || t.Description || '|' || t.Enabled || '|' || t.Fee || '|' "
                "|| t.VAT || '|' || ifnull(n.Name, '-') from VisitType t left join VisitType n on "
                "n.ID = t.NextID order by t.SortKey"),
      (QStringList{
          "Aikuinen, ensimmäinen käynti|Aikuinen, ensimmäinen käynti|1|0|0|Aikuinen, jatkokäynti",
          "Aikuinen, jatkokäynti|Aikuinen, jatkokäynti|1|0|0|-",
          "Lapsi, ensimmäinen käynti|Lapsi, ensimmäinen käynti|1|0|0|Lapsi, jatkokäynti",
          "Lapsi, jatkokäynti|Lapsi, jatkokäynti|1|0|0|-",
          "Eläin, ensimmäinen käynti|Eläin, ensimmäinen käynti|1|0|0|Eläin, jatkokäynti",
          "Eläin, jatkokäynti|Eläin, jatkokäynti|1|0|0|-", "Kaikki tiedot|Kaikki tiedot|1|0|0|-"}));
  // IDs and sort keys are swapped in pairs. ID 1 has sort key 2 and ID 2 has sort key 1, so
  // ordering by SortKey lists ID 2 first; ID 7 keeps 7.
  EXPECT_EQ(RawColumn(path, "select ID || ':' || SortKey from VisitType order by ID"),
            (QStringList{"1:2", "2:1", "3:4", "4:3", "5:6", "6:5", "7:7"}));
  // Fields1, Fields2 and Fields3 hold comma-separated field lists, joined here with '/'; ID 2 is
  // the type with sort key 1.
  EXPECT_EQ(S(RawValue(path,
                       "select Fields1 || '/' || Fields2 || '/' || Fields3 from VisitType "
                       "where ID = 2")),
            "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,"
            "vfFindings,vfPayment,vfImage/vfDiagnosis,vfEtiology,vfPrognosis,vfPlan,"
            "vfConsiderations,vfTreatment,vfInfo/vfSummary");
  // For IDs 7 and 5 only Fields1 and Fields2 are read.
  EXPECT_EQ(S(RawValue(path, "select Fields1 || '/' || Fields2 from VisitType where ID = 7")),
            "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfHistory,vfInterview,"
            "vfIrritants,vfMitigants,vfExamination,vfFindings,vfPayment,vfImage/vfDiagnosis,"
            "vfEtiology,vfPrognosis,vfPlan,vfConsiderations,vfTreatment,vfChanges,vfInfo");
  EXPECT_EQ(S(RawValue(path, "select Fields1 || '/' || Fields2 from VisitType where ID = 5")),
            "vfDate,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,vfPayment/"
            "vfTreatment,vfInfo");
}

/// With the English interface the default types carry the English names.
TEST(Schema, VisitTypeNamesFollowLanguage) {
  TTempFolder folder;
  // The two message keys are overridden before creation, so the default rows take their text from
  // the message table; ResetMessages runs only after NewDatabase has written them, which leaves
  // later tests unaffected.
  SetMessageText("rsadultfirstvisit", "Adult, first visit");
  SetMessageText("rsallfields", "All fields");
  const QString path = NewDatabase(folder);
  ResetMessages();
  EXPECT_EQ(S(RawValue(path, "select Name from VisitType where SortKey = 1")),
            "Adult, first visit");
  // In the default rows Name and Description carry the same text, so the overridden text shows up
  // in Description as well.
  EXPECT_EQ(S(RawValue(path, "select Description from VisitType where SortKey = 7")), "All fields");
}

// Each fee set in TVisitTypeFees lands in the row of its type. By sort key, adult first visit is
// row 1, child subsequent visit is row 4 and animal subsequent visit is row 6; every other row
// shows 0/0.
TEST(Schema, ApplyVisitTypeFees) {
  TTempFolder folder;
  const QString path = NewDatabase(folder);
  TKuvoDatabase db(path);
  TVisitTypeFees fees;
  fees.adultFirstFee = 6500;
  fees.adultFirstVat = 2400;
  fees.childSubsequentFee = 4000;
  fees.animalSubsequentVat = 1000;
  db.ApplyVisitTypeFees(fees);
  EXPECT_EQ(RawColumn(path, "select Fee || '/' || VAT from VisitType order by SortKey"),
            (QStringList{"6500/2400", "0/0", "0/0", "4000/0", "0/0", "0/1000", "0/0"}));
}

/// A "0.3" file runs every step and ends with the same tables and columns
/// as a new file, plus the old ClientIDDeleted index.
TEST(Upgrade, FromVersion03) {
  TTempFolder folder;
  // A version-3 upgrade writes creationdate from this clock, so 10:00:00 is expected below.
  TClockGuard clock(TDateTime::FromDateTime(2026, 12, 14, 10, 0, 0));
  const QString path = folder.Path("old.db");
  CreateVersion3Database(path);
  TKuvoDatabase db(path);
  EXPECT_EQ(db.CheckVersion(), dbsUpgraded);
  // Releases the handle before a second file is created in the same folder and both are read
  // through the raw helpers.
  db.Close();

  const QString fresh = NewDatabase(folder);
  // SQLite adds new columns at the end of a table, so an upgraded file can differ in column order
  // from a new one; ColumnSets ignores that order.
  EXPECT_EQ(ColumnSets(path), ColumnSets(fresh));
  QStringList expectedIndices = IndicesOf(fresh);
  // The old file keeps ClientIDDeleted, which a new file never gets, so it is appended to the
  // fresh list and the list is sorted again to match.
  expectedIndices.append("ClientIDDeleted");
  expectedIndices.sort();
  EXPECT_EQ(IndicesOf(path), expectedIndices);

  EXPECT_EQ(RawColumn(path, "select Name || '=' || Value from Status order by ID"),
            (QStringList{"version=24", "creationdate=2026-12-14 10:00:00"}));
  EXPECT_EQ(RawColumn(path, "select Deleted || '|' || Description from Visit order by ID"),
            (QStringList{"1|Aikuinen, ensimmäinen käynti", "0|Aikuinen, jatkokäynti",
                         "0|Viivästysmaksut"}));
  EXPECT_EQ(RawValue(path, "select Deleted from Client"), "0");
  EXPECT_EQ(RawValue(path, "select count(*) from VisitType"), "7");
  // After the upgrade all three visits carry PaymentVAT 0.
  EXPECT_EQ(RawValue(path, "select count(*) from Visit where PaymentVAT = 0"), "3");
}

/// A version-20 file gains the visit types, the display columns, the
/// descriptions and the indices; its data stays.
TEST(Upgrade, FromVersion20) {
  TTempFolder folder;
  const QString path = folder.Path("v20.db");
  CreateVersion20Database(path);
  RawExec(path, {"create index VisitDate on Visit(Date)"});  // already there: kept
  TKuvoDatabase db(path);
  EXPECT_EQ(db.CheckVersion(), dbsUpgraded);
  db.Close();
  // The count stays at nine, so the upgrade's index step accepts a VisitDate index that already
  // exists.
  EXPECT_EQ(ColumnSets(path), ColumnSets(NewDatabase(folder)));
  EXPECT_EQ(IndicesOf(path).size(), 9);
  EXPECT_EQ(RawValue(path, "select Value from Status where Name = 'version'"), "24");
  // creationdate is kept from the file, unlike the version-3 upgrade, which writes the clock time.
  EXPECT_EQ(RawValue(path, "select Value from Status where Name = 'creationdate'"),
            "2005-01-01 09:00:00");
  EXPECT_EQ(RawValue(path, "select count(*) from VisitType"), "7");
  EXPECT_EQ(RawValue(path, "select Description from Visit where ID = 2"), "Aikuinen, jatkokäynti");
  EXPECT_EQ(RawValue(path, "select Name from Invoice"), "Virtanen Aino");
}

TEST(Upgrade, Version18SetsPaidDates) {
  TTempFolder folder;
  const QString path = folder.Path("v17.db");
  CreateVersion20Database(path);
  // Makes the version-20 fixture look like version 17: the version row says 17, the Image3 columns
  // are gone and PaymentVAT is cleared, so the later steps run again on it.
  RawExec(path,
          {"update Status set Value = '17' where Name = 'version'",
           "alter table Visit drop column Image3", "alter table Visit drop column Image3Format",
           "update Visit set PaymentVAT = NULL"});
  TKuvoDatabase db(path);
  EXPECT_EQ(db.CheckVersion(), dbsUpgraded);
  // Only the second visit comes out with a PaidDate; the others stay null and show as '-'.
  EXPECT_EQ(RawColumn(path, "select ifnull(PaidDate, '-') from Visit order by ID"),
            (QStringList{"-", "2005-05-01 00:00:00", "-"}));
}

TEST(Upgrade, CurrentAndNewerFilesAreLeftAlone) {
  // Both the current version 24 and a higher 25 give dbsCurrent, and the file's bytes are
  // identical before and after, so CheckVersion writes nothing to such files.
  for (const char* version : {"24", "25"}) {
    // Each pass uses its own temporary folder, because NewDatabase always writes the same default
    // name.
    TTempFolder folder;
    const QString path = NewDatabase(folder);
    RawExec(path, {QStringLiteral("update Status set Value = '%1' where Name = 'version'")
                       .arg(QLatin1String(version))});
    const QByteArray before = ReadFile(path);
    TKuvoDatabase db(path);
    EXPECT_EQ(db.CheckVersion(), dbsCurrent) << version;
    db.Close();
    EXPECT_EQ(ReadFile(path), before) << version;
  }
}

TEST(Upgrade, MissingVersionRow) {
  TTempFolder folder;
  const QString path = NewDatabase(folder);
  RawExec(path, {"delete from Status where Name = 'version'"});
  TKuvoDatabase db(path);
  // With the version row deleted, CheckVersion returns this state instead of throwing.
  EXPECT_EQ(db.CheckVersion(), dbsNoVersion);
}

// Everything a file holds, as text, to show that nothing changed.
QStringList Dump(const QString& path) {
  // The sqlite_master rows come first, ordered by type and name, so tables, indices and their SQL
  // all count. ifnull keeps entries with no SQL text, such as automatic indices, from making the
  // whole line null.
  QStringList dump = RawColumn(path,
                               "select type || ' ' || name || ': ' || ifnull(sql, '') from "
                               "sqlite_master order by type, name");
  const auto schema = SchemaOf(path);
  for (auto it = schema.begin(); it != schema.end(); ++it) {
    QStringList quoted;
    for (const TColumnInfo& column : it.value()) {
      // quote() renders each value as an SQL literal, so NULL, an empty string and a number stay
      // distinguishable in the text; the brackets quote each column name as an identifier.
      quoted.append(QStringLiteral("quote([%1])").arg(column.name));
    }
    // Ordering by rowid makes two dumps of unchanged data line up row for row.
    dump += RawColumn(path, QStringLiteral("select %1 from [%2] order by rowid")
                                .arg(quoted.join(QStringLiteral(" || ',' || ")), it.key()));
  }
  return dump;
}

/// A failing step rolls the whole ladder back: the file keeps its old
/// schema, version row and data, and the error names the engine's reason.
TEST(Upgrade, FailedStepLeavesFileAsItWas) {
  TTempFolder folder;
  const QString path = folder.Path("v19.db");
  CreateVersion20Database(path);
  // At version 19 the file should not have Image3 yet; here it has, so the
  // version-20 step fails after the version-19 step has run.
  RawExec(path, {"update Status set Value = '19' where Name = 'version'",
                 "update Visit set PaymentVAT = NULL"});
  // The dump and the schema are taken before opening, so anything the failed ladder left written
  // would show up as a difference.
  const QStringList before = Dump(path);
  const QMap<QString, QList<TColumnInfo>> schemaBefore = SchemaOf(path);

  TKuvoDatabase db(path);
  try {
    db.CheckVersion();
    FAIL() << "the upgrade should fail";
  } catch (const EKuvoError& e) {
    // The message carries the engine's result name followed by its text.
    EXPECT_EQ(S(e.Message()), "SQLITE_ERROR - duplicate column name: Image3");
  }
  db.Close();
  EXPECT_EQ(SchemaOf(path), schemaBefore);
  EXPECT_EQ(Dump(path), before);
  EXPECT_EQ(RawValue(path, "select Value from Status where Name = 'version'"), "19");
  // PaymentVAT is still null in all three rows, as it was before the attempt.
  EXPECT_EQ(RawValue(path, "select count(*) from Visit where PaymentVAT is null"), "3");

  // Mended by hand, the next start upgrades it.
  RawExec(path,
          {"alter table Visit drop column Image3", "alter table Visit drop column Image3Format"});
  // A new handle on the mended file runs the ladder again from version 19.
  TKuvoDatabase again(path);
  EXPECT_EQ(again.CheckVersion(), dbsUpgraded);
}

TEST(Upgrade, VersionThatIsNotANumber) {
  TTempFolder folder;
  const QString path = folder.Path("v3.db");
  CreateVersion3Database(path);
  RawExec(path, {"update Status set Value = 'abc' where Name = 'version'"});
  const QStringList before = Dump(path);
  TKuvoDatabase db(path);
  try {
    db.CheckVersion();
    FAIL();
  } catch (const EKuvoError& e) {
    // A version text that is not a number makes CheckVersion throw with the conversion message;
    // the dump below shows that nothing was written.
    EXPECT_EQ(S(e.Message()), "'abc' is not a valid integer value");
  }
  db.Close();
  EXPECT_EQ(Dump(path), before);
}

/// The free space is looked at on the first start and then not before three
/// days (the date is recorded whether the file was rebuilt or not).
TEST(Maintain, VacuumEveryThreeDays) {
  TTempFolder folder;
  const QString path = NewDatabase(folder);
  TClockGuard clock(TDateTime::FromDateTime(2026, 12, 1, 8, 0, 0));
  // The stored date is the day at midnight, not the clock time.
  auto vacuumDay = [&path] {
    return S(RawValue(path, "select Value from Status where Name = 'last vacuum'"));
  };
  auto start = [&path] {
    TKuvoDatabase db(path);
    db.Maintain();
    // After Maintain the handle keeps the class's standard busy timeout.
    EXPECT_EQ(db.BusyTimeout(), TKuvoDatabase::kBusyTimeoutMs);
  };
  start();
  EXPECT_EQ(vacuumDay(), "2026-12-01 00:00:00");
  // The stored date is Dec 1 00:00, and Dec 3 23:00 is 2 days 23 hours later, so maintenance is
  // not yet due and the date stays.
  clock.Set(TDateTime::FromDateTime(2026, 12, 3, 23, 0, 0));
  start();
  EXPECT_EQ(vacuumDay(), "2026-12-01 00:00:00");
  // Dec 4 00:01 is three days and one minute after Dec 1 00:00, so the check is due and the date
  // moves to Dec 4.
  clock.Set(TDateTime::FromDateTime(2026, 12, 4, 0, 1, 0));
  start();
  EXPECT_EQ(vacuumDay(), "2026-12-04 00:00:00");
  // The date is updated in place: one row, not one row per run.
  EXPECT_EQ(RawValue(path, "select count(*) from Status where Name = 'last vacuum'"), "1");
}

/// When due, the file is rebuilt only when a tenth or more of it is free,
/// and the user is told while it runs; a file with little free space is
/// left as it is, its date recorded all the same.
TEST(Maintain, VacuumOnlyWithFreeSpace) {
  TTempFolder folder;
  const QString path = NewDatabase(folder);
  QStringList notes;
  // 400 attachments of 4000 repeated letters each, cycling a to z, make the file large enough that
  // deleting rows frees a measurable share of it.
  for (int i = 0; i < 400; ++i) {
    notes << QStringLiteral(
                 "insert into Attachment (ClientID, FileName, Description, Data) "
                 "values (1, 'a.txt', '', '%1')")
                 .arg(QString(4000, QChar(u'a' + i % 26)));
  }
  RawExec(path, notes);
  TClockGuard clock(TDateTime::FromDateTime(2026, 12, 1, 8, 0, 0));
  auto start = [&path] {
    // The scripted interaction records the progress texts shown during Maintain; an empty list
    // means that no rebuild note was shown.
    TScriptedInteraction ui;
    TKuvoDatabase db(path);
    db.Maintain();
    return ui.progress;
  };
  // Almost nothing free: no rebuild.
  RawExec(path, {"delete from Attachment where ID % 20 = 0"});
  // Deleting every twentieth row frees 20 of 400 rows, about 5 %, which is below the tenth needed,
  // so the size must not change.
  const qint64 sizeBefore = QFileInfo(path).size();
  EXPECT_TRUE(start().isEmpty());
  EXPECT_EQ(QFileInfo(path).size(), sizeBefore);
  EXPECT_EQ(S(RawValue(path, "select Value from Status where Name = 'last vacuum'")),
            "2026-12-01 00:00:00");

  // Half of it free, three days later: rebuilt, with the note shown and
  // taken away again.
  RawExec(path, {"delete from Attachment where ID % 2 = 0"});
  // Deleting the even IDs frees about half of the rest, and Dec 4 is three days after the recorded
  // Dec 1, so a rebuild is due.
  clock.Set(TDateTime::FromDateTime(2026, 12, 4, 8, 0, 0));
  // The note is set and then cleared with an empty string, in that order.
  EXPECT_EQ(start(), (QStringList{"Tietokantaa tiivistetään...", ""}));
  // A size below two thirds of the earlier one shows that the freed pages were given back.
  EXPECT_LT(QFileInfo(path).size(), sizeBefore * 2 / 3);
  EXPECT_EQ(S(RawValue(path, "select Value from Status where Name = 'last vacuum'")),
            "2026-12-04 00:00:00");
}

}  // namespace
