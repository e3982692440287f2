// Schema creation, the upgrade ladder and the start-up maintenance of
// TKuvoDatabase.

#include "storage/KuvoDatabase.h"
#include "storage/Transaction.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "storage/SchemaStatements.h"
#include "storage/SqlDialect.h"

#include <QFile>
#include <QFileInfo>

// Reads the stored schema version: "0.3" is version 3, anything else must
// be a decimal integer.
int ParseSchemaVersion(const QString& text) {
  // This exact text is compared before trimming, so " 0.3" falls through to the integer parse and
  // throws.
  if (text == QLatin1String("0.3")) {
    return 3;
  }
  bool ok = false;
  // Surrounding spaces are allowed: " 12 " gives 12, while "1.2" throws.
  const int version = text.trimmed().toInt(&ok);
  if (!ok) {
    throw EKuvoError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
  }
  return version;
}

namespace {

// One built-in visit type: a message key for its name and description, its sort position, and
// three comma-separated field lists.
struct TDefaultVisitType {
  const char* message;
  int sortKey;
  const char* fields1;
  const char* fields2;
  const char* fields3;
  bool linksToPrevious;  // NextId = the row inserted just before
};

// Order matters: each first visit follows its subsequent visit, so its NextId points to the
// subsequent-visit row inserted just before it.
constexpr TDefaultVisitType kDefaultVisitTypes[] = {
    {"rsadultsubsequentvisit", 2,
     "vfDate,vfPainAssessment,vfVisitReason,vfInterview,vfExamination,vfTreatment,vfChanges,"
     "vfPayment,vfImage",
     "vfInfo", "vfSummary", false},
    {"rsadultfirstvisit", 1,
     "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,"
     "vfFindings,vfPayment,vfImage",
     "vfDiagnosis,vfEtiology,vfPrognosis,vfPlan,vfConsiderations,vfTreatment,vfInfo", "vfSummary",
     true},
    {"rschildsubsequentvisit", 4,
     "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,"
     "vfTreatment,vfChanges,vfPayment,vfImage",
     "vfInfo", "vfSummary", false},
    {"rschildfirstvisit", 3,
     "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,"
     "vfFindings,vfPayment,vfImage",
     "vfDiagnosis,vfEtiology,vfPrognosis,vfPlan,vfConsiderations,vfTreatment,vfInfo", "vfSummary",
     true},
    {"rsanimalsubsequentvisit", 6,
     "vfDate,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,vfPayment",
     "vfTreatment,vfInfo", "vfSummary", false},
    {"rsanimalfirstvisit", 5,
     "vfDate,vfVisitReason,vfAgeWeightHeight,vfInterview,vfExamination,vfPayment",
     "vfTreatment,vfInfo", "vfSummary", true},
    {"rsallfields", 7,
     "vfDate,vfPainAssessment,vfVisitReason,vfAgeWeightHeight,vfHistory,vfInterview,vfIrritants,"
     "vfMitigants,vfExamination,vfFindings,vfPayment,vfImage",
     "vfDiagnosis,vfEtiology,vfPrognosis,vfPlan,vfConsiderations,vfTreatment,vfChanges,vfInfo",
     "vfSummary", false},
};

// The old visit form types 0..7 and the names their visits are described by.
constexpr const char* kFormTypeMessages[] = {
    "rsinvoicetypevisit", "rsadultfirstvisit",       "rsadultsubsequentvisit",
    "rschildfirstvisit",  "rschildsubsequentvisit",  "rsoverduefees",
    "rsanimalfirstvisit", "rsanimalsubsequentvisit",
};

}  // namespace

TDatabaseState TKuvoDatabase::CheckVersion() {
  // Reset first so that every early return reports version 0.
  m_foundVersion = 0;
  if (IsServer()) {
    // An empty database on the server is a practice still to be made.
    if (!Query(SqlDialect::PracticeTablesExist(Engine()))) {
      // The server check asks whether the practice tables exist, because a server database has no
      // file to look for.
      return dbsNoDatabase;
    }
  } else if (!QFileInfo::exists(m_fileName)) {
    return dbsNoDatabase;
  }
  // Status must yield a version row; otherwise the database counts as having no version.
  if (!Query(QStringLiteral("select value from Status where Name='version'"))) {
    return dbsNoVersion;
  }
  const QString versionText = Fields(0).AsString();
  const int version = ParseSchemaVersion(versionText);
  m_foundVersion = version;
  // A version newer than this program knows is also reported as current and is left unchanged.
  if (version >= kSchemaVersion) {
    return dbsCurrent;
  }

  // The whole ladder and the new version number go in one transaction: a
  // failing step leaves the file exactly as it was, so the next start can
  // try again.
  m_lastEngineError.clear();
  try {
    BeginTransaction();
    RunUpgradeSteps(version);
    Exec(QStringLiteral("update Status set value=? where Name='version'"),
         {QString::number(kSchemaVersion)});
    CommitTransaction();
  } catch (...) {
    const QString engineText = m_lastEngineError;
    RollbackTransaction();
    if (engineText.isEmpty()) {
      throw;
    }
    // Engine text, when recorded, replaces the caught exception's message; otherwise the original
    // exception goes on unchanged.
    throw EKuvoError(engineText);
  }
  return dbsUpgraded;
}

// The ladder is cumulative: each "version < N" block brings the file from N-1 to N. A version-3
// file runs every block, while a version-20 file runs only 21 through 24. Blocks build on earlier
// ones: step 18 fills PaidDate, which step 17 adds.
void TKuvoDatabase::RunUpgradeSteps(int version) {
  if (version < 4) {
    Exec(QStringLiteral("alter table Client add IdentityNumber VARCHAR(500)"));
    Exec(QStringLiteral("alter table Client add Traumas VARCHAR(500)"));
    Exec(QStringLiteral("alter table Visit add BodyImageFormat VARCHAR(500)"));
    Exec(QStringLiteral("alter table Visit add BodyImage2Format VARCHAR(500)"));
  }
  if (version < 5) {
    // Reports is first made with VARCHAR columns, and step 11 rebuilds it in the default form.
    Exec(SchemaSql::CreateReports(QStringLiteral("VARCHAR")));
  }
  if (version < 6) {
    Exec(QStringLiteral("alter table Client add Address VARCHAR(500)"));
  }
  if (version < 7) {
    Exec(QStringLiteral("create index ClientIDDeleted on Visit(ClientID, Deleted)"));
  }
  if (version < 8) {
    // A database from before version 8 gets the moment of its upgrade as its creation date.
    Exec(QStringLiteral("insert into Status (Name, Value) values ('creationdate', ?)"),
         {DateToDb(KuvoClock::Now())});
  }
  if (version < 9) {
    Exec(QStringLiteral("alter table Visit add Payment INTEGER NULL"));
    Exec(SchemaSql::CreateInvoiceVersion9());
    Exec(SchemaSql::CreateInvoiceItem());
    Exec(SchemaSql::CreateInvoiceChangeLog());
  }
  if (version < 10) {
    Exec(SchemaSql::CreateSettings());
  }
  if (version < 11) {
    // The table is rebuilt by renaming, creating it anew, copying the five columns and dropping
    // the old one.
    Exec(QStringLiteral("ALTER TABLE [Reports] Rename to [ReportsOld]"));
    Exec(SchemaSql::CreateReports());
    Exec(QStringLiteral(
        "INSERT INTO Reports (ID, Date, Type, Name, Data) SELECT ID, Date, Type, Name, Data FROM "
        "ReportsOld"));
    Exec(QStringLiteral("DROP TABLE [ReportsOld]"));
  }
  if (version < 12) {
    Exec(QStringLiteral("alter table Invoice add OverdueFees INTEGER DEFAULT 0 NOT NULL"));
  }
  if (version < 13) {
    Exec(QStringLiteral("alter table Client add GuardianID INTEGER NULL"));
  }
  if (version < 14) {
    Exec(QStringLiteral("alter table Invoice add InvoiceNumber INTEGER NULL"));
    // Existing invoices take their ID as their number.
    Exec(QStringLiteral("update Invoice set InvoiceNumber = ID"));
  }
  if (version < 15) {
    // Any value other than 1 becomes 0, but NULL is not matched by "!= 1" and stays NULL.
    Exec(QStringLiteral("update Client set Deleted = 0 where Deleted != 1"));
    Exec(QStringLiteral("update Visit set Deleted = 0 where Deleted != 1"));
    Exec(QStringLiteral("update Invoice set Deleted = 0 where Deleted != 1"));
  }
  if (version < 16) {
    Exec(SchemaSql::CreateAttachment());
  }
  if (version < 17) {
    Exec(QStringLiteral("alter table Visit add PaymentVAT INTEGER NULL"));
    Exec(QStringLiteral("alter table Visit add PaidDate TIMESTAMP NULL"));
  }
  if (version < 18) {
    // Each unpaid visit takes the latest PaidDate of the Status 5 invoices that contain it; with
    // no such invoice, max gives NULL and the visit keeps NULL.
    Exec(QStringLiteral(
        "update Visit set PaidDate = (select max(i.PaidDate) from invoice i where i.Status=5 and "
        "i.ID in (select ii.invoiceid from invoiceitem ii where ii.VisitID = visit.ID)) where "
        "PaidDate is null"));
  }
  if (version < 19) {
    Exec(QStringLiteral("update Visit set PaymentVAT = 0 where PaymentVAT is null"));
  }
  if (version < 20) {
    Exec(QStringLiteral("alter table Visit add Image3 TEXT  NULL"));
    Exec(QStringLiteral("alter table Visit add Image3Format VARCHAR(500) NULL"));
  }
  if (version < 21) {
    Exec(SchemaSql::CreateVisitType());
    // The default rows can only be inserted after the table exists.
    CreateDefaultVisitTypes();
  }
  if (version < 22) {
    Exec(QStringLiteral("alter table Visit add DisplayFields1 VARCHAR(500) NULL"));
    Exec(QStringLiteral("alter table Visit add DisplayFields2 VARCHAR(500) NULL"));
    Exec(QStringLiteral("alter table Visit add DisplayFields3 VARCHAR(500) NULL"));
    Exec(QStringLiteral("alter table Visit add Description VARCHAR(500) NULL"));
  }
  if (version < 23) {
    // The form type is the array index 0..7; visits with any other FormType keep their
    // description.
    for (int formType = 0; formType < static_cast<int>(std::size(kFormTypeMessages)); ++formType) {
      Exec(QStringLiteral("update Visit set Description=? where FormType=?"),
           {Msg(kFormTypeMessages[formType]), formType});
    }
  }
  if (version < 24) {
    // "if not exists" skips indices already on the upgraded file instead of failing the whole
    // upgrade transaction.
    CreateIndices(true);
  }
}

void TKuvoDatabase::CreateSchema() {
  // Noted before anything is written: a server database, or a file already present, is never
  // removed on failure.
  const bool existed = IsServer() || QFileInfo::exists(m_fileName);
  try {
    BeginTransaction();
    for (const QString& table :
         {SchemaSql::CreateStatus(), SchemaSql::CreateClient(), SchemaSql::CreateClientChangeLog(),
          SchemaSql::CreateVisit(), SchemaSql::CreateVisitChangeLog(), SchemaSql::CreateReports(),
          SchemaSql::CreateInvoice(), SchemaSql::CreateInvoiceItem(),
          SchemaSql::CreateInvoiceChangeLog(), SchemaSql::CreateSettings(),
          SchemaSql::CreateAttachment(), SchemaSql::CreateVisitType()}) {
      // Each engine gets its own spelling of the same table definition.
      Exec(SqlDialect::SchemaText(Engine(), table));
    }
    CreateDefaultVisitTypes();
    Exec(QStringLiteral("insert into Status (Name, Value) values ('version', ?)"),
         {QString::number(kSchemaVersion)});
    Exec(QStringLiteral("insert into Status (Name, Value) values ('creationdate', ?)"),
         {DateToDb(KuvoClock::Now())});
    CreateIndices(false);
    CommitTransaction();
  } catch (...) {
    RollbackTransaction();
    Close();
    // A file this call created and could not fill would read as "no
    // version" at the next start; remove it so the next start creates it
    // afresh.
    if (!existed && QFileInfo(m_fileName).size() == 0) {
      QFile::remove(m_fileName);
    }
    throw;
  }
  Close();
}

void TKuvoDatabase::CreateIndices(bool ifNotExists) {
  int count = 0;
  const SchemaSql::TIndexDef* indices = SchemaSql::Indices(&count);
  for (int i = 0; i < count; ++i) {
    // The statement is built as "create index [if not exists] name on table(columns)", with the
    // columns spelled by the engine's dialect.
    Exec(QStringLiteral("create index ") +
         (ifNotExists ? QStringLiteral("if not exists ") : QString()) + SqlName(indices[i].name) +
         QStringLiteral(" on ") + SqlName(indices[i].table) + QLatin1Char('(') +
         SqlDialect::IndexColumns(Engine(), SqlName(indices[i].columns)) + QStringLiteral(")"));
  }
}

void TKuvoDatabase::CreateDefaultVisitTypes() {
  // Zero is never written, because the first entry does not link to a previous one.
  qint64 previousId = 0;
  for (const TDefaultVisitType& type : kDefaultVisitTypes) {
    const QString name = Msg(type.message);
    Query(QStringLiteral("insert into VisitType (Enabled, SortKey, Name, Description, Fee, VAT, "
                         "Fields1, Fields2, Fields3, NextId) values (1, ?, ?, ?, 0, 0, ?, ?, ?, ?)"),
          {type.sortKey, name, name, QLatin1String(type.fields1), QLatin1String(type.fields2),
           QLatin1String(type.fields3), type.linksToPrevious ? TSqlValue(previousId) : TSqlValue()});
    // If the adult subsequent visit is given ID 10, the adult first visit inserted next gets
    // NextId 10.
    previousId = LastInsertRowId();
  }
}

void TKuvoDatabase::ApplyVisitTypeFees(const TVisitTypeFees& fees) {
  const struct {
    const char* message;
    int fee;
    int vat;
  } rows[] = {
      {"rsadultfirstvisit", fees.adultFirstFee, fees.adultFirstVat},
      {"rsadultsubsequentvisit", fees.adultSubsequentFee, fees.adultSubsequentVat},
      {"rschildfirstvisit", fees.childFirstFee, fees.childFirstVat},
      {"rschildsubsequentvisit", fees.childSubsequentFee, fees.childSubsequentVat},
      {"rsanimalfirstvisit", fees.animalFirstFee, fees.animalFirstVat},
      {"rsanimalsubsequentvisit", fees.animalSubsequentFee, fees.animalSubsequentVat},
  };
  for (const auto& row : rows) {
    // Rows are matched by their current name in the program's language, so a renamed type keeps
    // its fee, and "rsallfields" is never updated here.
    Query(QStringLiteral("update VisitType set Fee=?, VAT=? where Name=?"),
          {row.fee, row.vat, Msg(row.message)});
  }
}

void TKuvoDatabase::Maintain() {
  if (!m_busyTimeoutFixed) {
    // A timeout fixed earlier survives; otherwise the default is restored on each call.
    m_busyTimeout = kBusyTimeoutMs;
  }
  Dataset().SetBusyTimeout(m_busyTimeout);
  const QStringList settings = SqlDialect::SessionSettings(Engine());
  for (const QString& setting : settings) {
    // Session settings are applied on every call, including on the server.
    Exec(setting);
  }
  if (IsServer()) {
    return;  // the server keeps its own files compact
  }

  const TDateTime today = KuvoClock::Today();
  bool due = true;
  if (Query(QStringLiteral("select value from Status where Name='last vacuum'"))) {
    // The check is due when the last one is more than two days old: with today on the 10th the
    // limit is the 8th, so a check on the 7th is due and one on the 8th is not.
    due = DbToDate(Fields(0).AsString()) < today.AddDays(-2);
  }
  if (!due) {
    return;
  }
  // Rebuilding a large file takes long and gains little while its free
  // pages are few: the check is recorded as done either way, so the next
  // look comes three days later.
  if (FreePageShare() >= kVacuumFreeShare) {
    Vacuum();
  }
  // Delete then insert inside one transaction keeps exactly one "last vacuum" row.
  TTransaction transaction(*this);
  Exec(QStringLiteral("delete from Status where Name='last vacuum'"));
  Exec(QStringLiteral("insert into Status (Name, Value) values ('last vacuum', ?)"),
       {DateToDb(today)});
  transaction.Commit();
}

double TKuvoDatabase::FreePageShare() {
  Query(QStringLiteral("pragma page_count"));
  const qint64 pages = Fields(0).AsInteger();
  Query(QStringLiteral("pragma freelist_count"));
  const qint64 freePages = Fields(0).AsInteger();
  Dataset().CloseResult();
  // With 1000 pages and 150 free, the share is 0.15; a file with no pages gives 0.
  return pages > 0 ? static_cast<double>(freePages) / static_cast<double>(pages) : 0.0;
}

void TKuvoDatabase::Vacuum() {
  // The held result is dropped before the rebuild.
  Dataset().CloseResult();
  UserInteraction().ShowProgress(Msg("rsvacuuming"));
  try {
    Exec(QStringLiteral("vacuum"));
  } catch (...) {
    // The progress notice is cleared on failure as well before the exception goes on.
    UserInteraction().ShowProgress(QString());
    throw;
  }
  UserInteraction().ShowProgress(QString());
}
