/*
 * Builds the CREATE TABLE statements of the practice database as text, from a few shared column
 * pieces, and lists the single-column indices made on those tables. Each Create function returns
 * one complete statement through Table and runs nothing, so the caller executes it on its own
 * connection. CreateInvoiceVersion9 and the type argument of CreateReports give variants of a
 * table. Indices hands out a static array together with its length.
 */
#include "storage/SchemaStatements.h"

namespace SchemaSql {

namespace {
// Two spellings of the same auto-increment primary key; SQLite keeps each CREATE statement's text
// as written, so the spelling a table uses shows in its stored schema.
const QString kId = QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL");
const QString kIdNotNullFirst = QStringLiteral("ID INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT");
// Columns shared by the main record tables: Deleted defaults to '', which the restore's counts of
// not (Deleted = 1) take as not deleted, and both dates default to the time of insertion.
const QString kRecordHead = QStringLiteral(
    "Deleted BOOLEAN NOT NULL DEFAULT '', "
    "CreateDate TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP, "
    "ChangeDate TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP");

// Table("Status", "ID ...") gives "CREATE TABLE Status (ID ...);", semicolon included.
QString Table(const QString& name, const QString& columns) {
  return QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (") + columns +
         QStringLiteral(");");
}

// With later columns, InvoiceNumber follows ClientID and OverdueFees ends the list; without them
// (the layout of CreateInvoiceVersion9) the list ends at VATPercent.
QString InvoiceColumns(bool withLaterColumns) {
  // kRecordHead places Deleted, CreateDate and ChangeDate right after ID, as in Client and Visit.
  QString columns = kId + QStringLiteral(", ") + kRecordHead + QStringLiteral(", ClientID INTEGER NOT NULL, ");
  if (withLaterColumns) {
    columns += QStringLiteral("InvoiceNumber INTEGER NULL, ");
  }
  // Status and VATPercent default to 0 and the other columns here allow NULL, so besides the
  // defaults a new invoice row needs only ClientID.
  columns += QStringLiteral(
      "Name VARCHAR(500) NULL, Address VARCHAR(500) NULL, Phone VARCHAR(500) NULL, "
      "Email VARCHAR(500) NULL, SendDate TIMESTAMP NULL, DueDate TIMESTAMP NULL, "
      "FirstReminderDate TIMESTAMP NULL, SecondReminderDate TIMESTAMP NULL, "
      "CollectionDate TIMESTAMP NULL, PaidDate TIMESTAMP NULL, "
      "Status INTEGER NOT NULL DEFAULT 0, ReferenceNumber VARCHAR(500) NULL, "
      "VATPercent INTEGER NOT NULL DEFAULT 0");
  if (withLaterColumns) {
    columns += QStringLiteral(", OverdueFees INTEGER NOT NULL DEFAULT 0");
  }
  return columns;
}

// Index name, table and indexed column; nine entries of one column each.
constexpr TIndexDef kIndices[] = {
    {"VisitClientID", "Visit", "ClientID"},
    {"VisitDate", "Visit", "Date"},
    {"ClientNormalizedLastName", "Client", "NormalizedLastName"},
    {"ClientNormalizedFirstNames", "Client", "NormalizedFirstNames"},
    {"ClientNormalizedFullName", "Client", "NormalizedFullName"},
    {"InvoiceClientID", "Invoice", "ClientID"},
    {"InvoiceItemInvoiceID", "InvoiceItem", "InvoiceID"},
    {"AttachmentClientID", "Attachment", "ClientID"},
    {"AttachmentVisitID", "Attachment", "VisitID"},
};
}  // namespace

// Rows of name and value; the restore reads the rows named version and lastbackupdate from it. It
// has no Deleted or date columns.
QString CreateStatus() {
  return Table(QStringLiteral("Status"),
               kId + QStringLiteral(", Name VARCHAR NOT NULL, Value VARCHAR NOT NULL"));
}

// Quoted defaults such as '0' on INTEGER columns are stored as the integer 0 through SQLite's type
// affinity. GuardianID may be NULL.
QString CreateClient() {
  return Table(QStringLiteral("Client"),
               kId + QStringLiteral(", ") + kRecordHead +
                   QStringLiteral(
                       ", NormalizedLastName VARCHAR(500) NULL"
                       ", NormalizedFirstNames VARCHAR(500) NULL"
                       ", NormalizedFullName VARCHAR(500) NULL"
                       ", LastName VARCHAR(500) NULL"
                       ", FirstNames VARCHAR(500) NULL"
                       ", IdentityNumber VARCHAR(500) NULL"
                       ", Gender INTEGER NOT NULL DEFAULT '0'"
                       ", Phone VARCHAR(500) NULL"
                       ", Address VARCHAR(500) NULL"
                       ", Occupation VARCHAR(500) NULL"
                       ", MaritalStatus INTEGER NOT NULL DEFAULT '0'"
                       ", Children VARCHAR(500) NULL"
                       ", DateOfBirth TIMESTAMP NULL"
                       ", PlaceOfBirth VARCHAR(500) NULL"
                       ", BloodType INTEGER NOT NULL DEFAULT '0'"
                       ", AdditionalInfo TEXT NULL"
                       ", Email VARCHAR(500) NULL"
                       ", InitialVisitReason VARCHAR(500) NULL"
                       ", Height VARCHAR(500) NULL"
                       ", Weight VARCHAR(500) NULL"
                       ", Activities VARCHAR(500) NULL"
                       ", HealthState VARCHAR(500) NULL"
                       ", StressState VARCHAR(500) NULL"
                       ", SmokingAndIntoxicants VARCHAR(500) NULL"
                       ", Allergies VARCHAR(500) NULL"
                       ", FamilyDiseases VARCHAR(500) NULL"
                       ", Traumas VARCHAR(500) NULL"
                       ", Medication VARCHAR(500) NULL"
                       ", EyesAndEars VARCHAR(500) NULL"
                       ", HeartAndCirculatory VARCHAR(500) NULL"
                       ", RespiratoryAndSkin VARCHAR(500) NULL"
                       ", DigestiveSystem VARCHAR(500) NULL"
                       ", UrinarySystem VARCHAR(500) NULL"
                       ", GynecologyUrology VARCHAR(500) NULL"
                       ", Neurology VARCHAR(500) NULL"
                       ", Endochrinology VARCHAR(500) NULL"
                       ", AdditionalMedicalInfo VARCHAR(500) NULL"
                       ", GuardianID INTEGER NULL"));
}

// Data must be present here, while the visit and invoice logs allow NULL; ClientID names the
// changed client.
QString CreateClientChangeLog() {
  return Table(QStringLiteral("ClientChangeLog"),
               kId + QStringLiteral(", Date TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP"
                                    ", Data TEXT NOT NULL, ClientID INTEGER NOT NULL"));
}

// Date has no default, so every insert must give it; ClientID ties each visit to its client.
QString CreateVisit() {
  return Table(QStringLiteral("Visit"),
               kId + QStringLiteral(", ") + kRecordHead +
                   QStringLiteral(
                       ", FormType INTEGER NOT NULL DEFAULT '0'"
                       ", Date TIMESTAMP NOT NULL"
                       ", Reason VARCHAR(500) NULL"
                       ", NormalizedReason VARCHAR(500) NULL"
                       ", Height VARCHAR(500) NULL"
                       ", Weight VARCHAR(500) NULL"
                       ", Age VARCHAR(500) NULL"
                       ", PainAssessment VARCHAR(500) NULL"
                       ", History TEXT NULL"
                       ", IrritatingFactors TEXT NULL"
                       ", MitigatingFactors TEXT NULL"
                       ", AdditionalInfo TEXT NULL"
                       ", ClientID INTEGER NOT NULL"
                       ", BodyImage TEXT NULL"
                       ", BodyImageFormat VARCHAR(500) NULL"
                       ", BodyImage2 TEXT NULL"
                       ", BodyImage2Format VARCHAR(500) NULL"
                       ", Image3 TEXT NULL"
                       ", Image3Format VARCHAR(500) NULL"
                       ", Examination VARCHAR(500) NULL"
                       ", Diagnosis VARCHAR(500) NULL"
                       ", Prognosis VARCHAR(500) NULL"
                       ", Plan VARCHAR(500) NULL"
                       ", Treatment VARCHAR(500) NULL"
                       ", Birth VARCHAR(500) NULL"
                       ", Payment INTEGER NULL"
                       ", PaymentVAT INTEGER NULL"
                       ", Paid INTEGER NULL"
                       ", PaidDate TIMESTAMP NULL"
                       ", Etiology VARCHAR(500) NULL"
                       ", SignificantFindings VARCHAR(500) NULL"
                       ", SpecialConsiderations VARCHAR(500) NULL"
                       ", Changes VARCHAR(500) NULL"
                       ", TickMarks VARCHAR(500) NULL"
                       ", Interview VARCHAR(500) NULL"
                       ", Summary VARCHAR(500) NULL"
                       ", DisplayFields1 VARCHAR(500) NULL"
                       ", DisplayFields2 VARCHAR(500) NULL"
                       ", DisplayFields3 VARCHAR(500) NULL"
                       ", Description VARCHAR(500) NULL"));
}

// The same shape as the client log, but with the other spelling of ID and Data allowed NULL;
// VisitID names the changed visit.
QString CreateVisitChangeLog() {
  return Table(QStringLiteral("VisitChangeLog"),
               kIdNotNullFirst +
                   QStringLiteral(", Date TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP"
                                  ", Data TEXT NULL, VisitID INTEGER NOT NULL"));
}

// dataType becomes the Data column's type: "BLOB" gives "Data BLOB NOT NULL".
QString CreateReports(const QString& dataType) {
  return Table(QStringLiteral("Reports"),
               kId + QStringLiteral(", Date TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP"
                                    ", Type VARCHAR NOT NULL, Name VARCHAR NOT NULL, Data ") +
                   dataType + QStringLiteral(" NOT NULL"));
}

// The current layout, with InvoiceNumber and OverdueFees.
QString CreateInvoice() { return Table(QStringLiteral("Invoice"), InvoiceColumns(true)); }

// The same table without InvoiceNumber and OverdueFees.
QString CreateInvoiceVersion9() { return Table(QStringLiteral("Invoice"), InvoiceColumns(false)); }

// One row for each visit on an invoice; both IDs are required.
QString CreateInvoiceItem() {
  return Table(QStringLiteral("InvoiceItem"),
               kId + QStringLiteral(", InvoiceID INTEGER NOT NULL, VisitID INTEGER NOT NULL"));
}

// Like the visit log, keyed by InvoiceID instead.
QString CreateInvoiceChangeLog() {
  return Table(QStringLiteral("InvoiceChangeLog"),
               kIdNotNullFirst +
                   QStringLiteral(", Date TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP"
                                  ", Data TEXT NULL, InvoiceID INTEGER NOT NULL"));
}

// UNIQUE on Name makes inserting a second row with an existing name fail.
QString CreateSettings() {
  return Table(QStringLiteral("Settings"),
               kIdNotNullFirst + QStringLiteral(", Name VARCHAR(500) NOT NULL UNIQUE, Data TEXT NULL"));
}

// Has its own CreateDate and ChangeDate but no Deleted column; VisitID may be NULL, for an
// attachment of the client alone.
QString CreateAttachment() {
  return Table(QStringLiteral("Attachment"),
               kIdNotNullFirst +
                   QStringLiteral(", ClientID INTEGER NOT NULL, VisitID INTEGER NULL"
                                  ", CreateDate TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP"
                                  ", ChangeDate TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP"
                                  ", FileName VARCHAR(500) NOT NULL"
                                  ", Description VARCHAR(500) NOT NULL"
                                  ", Size INTEGER NULL, Data TEXT NULL"));
}

// NextID refers to another row of the same table; deleting that row sets NextID to NULL, on
// connections where SQLite's foreign key enforcement is turned on.
QString CreateVisitType() {
  return Table(QStringLiteral("VisitType"),
               kIdNotNullFirst +
                   QStringLiteral(", Name VARCHAR(500) NOT NULL, Enabled BOOLEAN NOT NULL"
                                  ", SortKey INTEGER NOT NULL, Description VARCHAR(500) NOT NULL"
                                  ", Fee INTEGER NULL, VAT INTEGER NULL"
                                  ", Fields1 VARCHAR(500) NULL, Fields2 VARCHAR(500) NULL"
                                  ", Fields3 VARCHAR(500) NULL, NextID INTEGER"
                                  ", CONSTRAINT fk_NextID FOREIGN KEY (NextID) REFERENCES "
                                  "VisitType(ID) ON DELETE SET NULL"));
}

// Writes the entry count, nine, to *count, which must not be null, and returns the array, which
// lives for the whole program.
const TIndexDef* Indices(int* count) {
  *count = static_cast<int>(std::size(kIndices));
  return kIndices;
}

}  // namespace SchemaSql
