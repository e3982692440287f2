/*
 * Keeps one Visit row and a TVisitData in step through kFields, which ties each log name to a
 * column and a member. Select, update, copy and rollback all walk that table in its order. A visit
 * comes from CreateNew (which inserts at once), Load or LoadMany (all reads end in ReadRow), is
 * edited through Set and written by Save. RestoreState rebuilds the fields from the change list on
 * a copy before committing it.
 */
#include "records/Visit.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "records/RecordSql.h"
#include "storage/KuvoDatabase.h"

#include <QSet>

#include <algorithm>
#include <array>

namespace {

using F = TLoggedField<TVisitData>;
using D = TVisitData;

// Order matters: VisitSelect lists the columns in this order and ReadRow reads them back by
// position, with ClientID, CreateDate, ChangeDate and ID right after the last entry. A new field
// needs an entry here, a TVisitData member and a new count in the array type.
const std::array<F, 38> kFields{{
    {"deleted", "Deleted", &D::Deleted},
    {"date", "Date", &D::Date},
    {"reason", "Reason", &D::Reason},
    {"painassessment", "PainAssessment", &D::PainAssessment},
    {"history", "History", &D::History},
    {"irritatingfactors", "IrritatingFactors", &D::IrritatingFactors},
    {"mitigatingfactors", "MitigatingFactors", &D::MitigatingFactors},
    {"additionalinfo", "AdditionalInfo", &D::AdditionalInfo},
    {"bodyimage", "BodyImage", &D::BodyImage},
    {"bodyimageformat", "BodyImageFormat", &D::BodyImageFormat},
    {"bodyimage2", "BodyImage2", &D::BodyImage2},
    {"bodyimage2format", "BodyImage2Format", &D::BodyImage2Format},
    {"image3", "Image3", &D::Image3},
    {"image3format", "Image3Format", &D::Image3Format},
    {"examination", "Examination", &D::Examination},
    {"diagnosis", "Diagnosis", &D::Diagnosis},
    {"prognosis", "Prognosis", &D::Prognosis},
    {"plan", "Plan", &D::Plan},
    {"treatment", "Treatment", &D::Treatment},
    {"birth", "Birth", &D::Birth},
    {"paid", "Paid", &D::Paid},
    {"payment", "Payment", &D::Payment},
    {"paymentvat", "PaymentVAT", &D::PaymentVAT},
    {"paiddate", "PaidDate", &D::PaidDate},
    {"formtype", "FormType", &D::FormType},
    {"height", "Height", &D::Height},
    {"weight", "Weight", &D::Weight},
    {"age", "Age", &D::Age},
    {"etiology", "Etiology", &D::Etiology},
    {"significantfindings", "SignificantFindings", &D::SignificantFindings},
    {"specialconsiderations", "SpecialConsiderations", &D::SpecialConsiderations},
    {"changes", "Changes", &D::Changes},
    {"summary", "Summary", &D::Summary},
    {"interview", "Interview", &D::Interview},
    {"displayfields1", "DisplayFields1", &D::DisplayFields1},
    {"displayfields2", "DisplayFields2", &D::DisplayFields2},
    {"displayfields3", "DisplayFields3", &D::DisplayFields3},
    {"description", "Description", &D::Description},
}};

// The text column a catalogue field shows, for the fields that show one.
const QString* TextOfField(const TVisitData& data, TVisitFieldType field) {
  // Returns a pointer so that fields without a text column can give nullptr, which FieldText turns
  // into "". Every enumerator is listed and there is no default, so a compiler's switch warnings
  // can point at a new field type.
  switch (field) {
    case vfPainAssessment:
      return &data.PainAssessment;
    case vfVisitReason:
      return &data.Reason;
    case vfHistory:
      return &data.History;
    case vfIrritants:
      return &data.IrritatingFactors;
    case vfMitigants:
      return &data.MitigatingFactors;
    case vfExamination:
      return &data.Examination;
    case vfInterview:
      return &data.Interview;
    case vfFindings:
      return &data.SignificantFindings;
    case vfDiagnosis:
      return &data.Diagnosis;
    case vfPrognosis:
      return &data.Prognosis;
    case vfPlan:
      return &data.Plan;
    case vfTreatment:
      return &data.Treatment;
    case vfInfo:
      return &data.AdditionalInfo;
    case vfConsiderations:
      return &data.SpecialConsiderations;
    case vfEtiology:
      return &data.Etiology;
    case vfChanges:
      return &data.Changes;
    case vfSummary:
      return &data.Summary;
    case vfDate:
    case vfImage:
    case vfAgeWeightHeight:
    case vfPayment:
      break;
  }
  return nullptr;
}

// The member a catalogue field copies into a new visit.
QString TVisitData::*CopiedMember(TVisitFieldType field) {
  // The same mapping as TextOfField, but as a member pointer, so that CopySelectedFields can read
  // the source and pass the value to Set. nullptr means the field is copied in its own branch
  // (date, age/weight/height) or not at all (image, payment).
  switch (field) {
    case vfPainAssessment:
      return &D::PainAssessment;
    case vfVisitReason:
      return &D::Reason;
    case vfHistory:
      return &D::History;
    case vfIrritants:
      return &D::IrritatingFactors;
    case vfMitigants:
      return &D::MitigatingFactors;
    case vfExamination:
      return &D::Examination;
    case vfInterview:
      return &D::Interview;
    case vfFindings:
      return &D::SignificantFindings;
    case vfDiagnosis:
      return &D::Diagnosis;
    case vfPrognosis:
      return &D::Prognosis;
    case vfPlan:
      return &D::Plan;
    case vfTreatment:
      return &D::Treatment;
    case vfInfo:
      return &D::AdditionalInfo;
    case vfConsiderations:
      return &D::SpecialConsiderations;
    case vfEtiology:
      return &D::Etiology;
    case vfChanges:
      return &D::Changes;
    case vfSummary:
      return &D::Summary;
    case vfDate:
    case vfImage:
    case vfAgeWeightHeight:
    case vfPayment:
      break;
  }
  return nullptr;
}

// Keeps each part of the age, weight, height line in place: Age "30", Weight "" and Height "180"
// give "30, -, 180".
QString DashWhenEmpty(const QString& text) {
  return text.isEmpty() ? QStringLiteral("-") : text;
}

}  // namespace

std::span<const TLoggedField<TVisitData>> TVisit::LoggedFields() {
  return kFields;
}

TVisit::TVisit(TKuvoDatabase& database) : TLoggedRecord(database) {}

TVisit::~TVisit() {
  ReleaseQuietly();
}

// The row exists as soon as this returns, so a visit that is never saved still leaves a row with
// its dates, Deleted 0 and the client.
std::unique_ptr<TVisit> TVisit::CreateNew(TKuvoDatabase& database, int clientId) {
  if (clientId < 1) {
    throw EKuvoError(QStringLiteral("Cannot create a new visit for unspecified client"));
  }
  std::unique_ptr<TVisit> visit(new TVisit(database));
  visit->m_createDate = KuvoClock::Now();
  visit->m_changeDate = visit->m_createDate;
  visit->m_clientId = clientId;
  // The snapshot is taken before the date is set, so the first entry of a
  // new visit records its date.
  visit->TakeSnapshot();
  visit->m_data.Date = KuvoClock::Today();
  database.Query(QStringLiteral("insert into Visit (CreateDate, ChangeDate, Date, Deleted, "
                                "ClientID) values (?, ?, ?, 0, ?)"),
                 {visit->m_createDate, visit->m_changeDate, visit->m_data.Date, clientId});
  // If the new ID is outside 1 to int's maximum, the row is deleted and this raises; the
  // unique_ptr then frees the half-built visit.
  visit->m_id = InsertedRecordId(database, "Visit");
  return visit;
}

std::unique_ptr<TVisit> TVisit::Load(TKuvoDatabase& database, int id) {
  std::unique_ptr<TVisit> visit(new TVisit(database));
  visit->Read(id);
  return visit;
}

namespace {

// The columns of the logged fields, then what only the record keeps; the
// select of Read and LoadMany, which end it with their condition on the
// ID. Without pictures their columns read as NULL ("").
QString VisitSelect(TVisit::TReadFields fields) {
  const F::Member pictures[] = {&D::BodyImage, &D::BodyImage2, &D::Image3};
  QStringList columns;
  for (const F& field : kFields) {
    const bool picture =
        std::find(std::begin(pictures), std::end(pictures), field.member) != std::end(pictures);
    // A literal null keeps the column count and positions the same in both variants, so ReadRow
    // needs only one layout; a NULL reads back as "".
    columns << (picture && fields == TVisit::rfWithoutPictures ? QStringLiteral("null")
                                                               : SqlName(field.column));
  }
  return QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
         QStringLiteral(", ClientID, CreateDate, ChangeDate, ID from Visit where ID ");
}

}  // namespace

void TVisit::Read(int id) {
  static const QString sql = VisitSelect(rfWhole) + QStringLiteral("= ?");
  // After a successful Query, the database itself serves as the row, and ReadRow reads its Fields
  // by column.
  if (!m_database.Query(sql, {id})) {
    throw EKuvoError(QStringLiteral("Failed to find an existing visit with ID ") +
                     QString::number(id));
  }
  ReadRow(m_database);
}

template <typename TRow>
void TVisit::ReadRow(const TRow& row) {
  // The fields go into a local first and replace m_data only after every one has been read, so a
  // read that raises leaves m_data unchanged.
  TVisitData data;
  ReadLoggedFields<TVisitData>(data, kFields, row, 0);
  // The extra columns follow the logged ones: with 38 fields, ClientID is column 38, CreateDate
  // 39, ChangeDate 40 and ID 41.
  int column = static_cast<int>(kFields.size());
  m_clientId = row.Fields(column++).AsInteger();
  m_createDate = DbToDate(row.Fields(column++).AsString());
  m_changeDate = DbToDate(row.Fields(column++).AsString());
  m_id = row.Fields(column).AsInteger();
  m_data = data;
  // A freshly read record counts as unmodified, and its snapshot is taken of the values just read.
  m_modified = false;
  TakeSnapshot();
}

std::vector<std::unique_ptr<TVisit>> TVisit::LoadMany(TKuvoDatabase& database,
                                                      const std::vector<int>& ids,
                                                      TReadFields fields) {
  static const QString whole = VisitSelect(rfWhole) + QStringLiteral("in ");
  static const QString withoutPictures = VisitSelect(rfWithoutPictures) + QStringLiteral("in ");
  return LoadRecordsInOrder<TVisit>(
      database, fields == rfWhole ? whole : withoutPictures, ids,
      "visit",
      [&database, fields](const TRowFields& row) {
        std::unique_ptr<TVisit> visit(new TVisit(database));
        visit->ReadRow(row);
        // Set after ReadRow so that Save refuses this visit; saving it would write the empty
        // picture fields over the stored ones.
        visit->m_withoutPictures = fields == rfWithoutPictures;
        return visit;
      });
}

bool TVisit::SetFieldText(const QString& logName, const QString& text) {
  if (logName == QLatin1String("deleted")) {
    return false;
  }
  return SetLoggedField(logName, text);
}

QString TVisit::FieldText(TVisitFieldType field) const {
  switch (field) {
    case vfDate:
      return DateTimeToText(m_data.Date);
    case vfAgeWeightHeight:
      // When all three are empty the result is "", so a printout shows no line of dashes; if any
      // one is filled, the dashed form is used.
      if (m_data.Age.isEmpty() && m_data.Weight.isEmpty() && m_data.Height.isEmpty()) {
        return QString();
      }
      return DashWhenEmpty(m_data.Age) + QStringLiteral(", ") + DashWhenEmpty(m_data.Weight) +
             QStringLiteral(", ") + DashWhenEmpty(m_data.Height);
    default: {
      const QString* text = TextOfField(m_data, field);
      return text ? *text : QString();
    }
  }
}

std::unique_ptr<TVisit> TVisit::CopySelectedFields(const TVisitFieldSet& fields,
                                                   bool copyDescription) const {
  // The copy's row is inserted here, dated today; only a chosen vfDate overwrites that date.
  std::unique_ptr<TVisit> copy = CreateNew(m_database, m_clientId);
  for (const TVisitFieldType field : fields) {
    if (field == vfDate) {
      copy->SetDate(m_data.Date);
    } else if (field == vfAgeWeightHeight) {
      copy->SetAge(m_data.Age);
      copy->SetWeight(m_data.Weight);
      copy->SetHeight(m_data.Height);
    } else if (QString TVisitData::*member = CopiedMember(field)) {
      copy->Set(member, m_data.*member);
    }
  }
  if (copyDescription) {
    copy->SetDescription(m_data.Description);
  }
  copy->Set(&TVisitData::DisplayFields1, m_data.DisplayFields1);
  copy->Set(&TVisitData::DisplayFields2, m_data.DisplayFields2);
  copy->Set(&TVisitData::DisplayFields3, m_data.DisplayFields3);
  return copy;
}

bool TVisit::Save() {
  if (m_id == -1) {
    throw EKuvoError(QStringLiteral(
        "Cannot save uncreated visit (in other words, creating the record failed in the first "
        "place)"));
  }
  if (m_withoutPictures) {
    throw EKuvoError(QStringLiteral("Cannot save a visit read without its pictures"));
  }
  const TDateTime changeDate = KuvoClock::Now();
  // Deleted=0 is written directly because LoggedFieldAssignments leaves the Deleted column out.
  // NormalizedReason is derived from Reason on every save, and the three trailing values follow
  // the field values in the order of their ? marks.
  const TSqlStatement sql =
      TSqlStatement(QStringLiteral("update Visit set Deleted=0, ")) +
      LoggedFieldAssignments<TVisitData>(kFields, m_data) +
      TSqlStatement(QStringLiteral(", NormalizedReason=?, ChangeDate=? where ID=?"),
                    {NormalizeName(m_data.Reason), changeDate, m_id});
  return FinishSave(sql, changeDate);
}

bool TVisit::Delete() {
  return MarkDeleted("Visit", "Cannot delete unsaved visit");
}

bool TVisit::CheckRestorable(int entryRow) {
  // A negative row means nothing is chosen, and the user is told; a row past the end is raised by
  // CheckRow instead.
  if (entryRow < 0) {
    ShowMessage(Msg("rsselectrowfirst"));
    return false;
  }
  const std::vector<TVisitChange>& entries = ChangeList();
  CheckRow(entryRow, static_cast<int>(entries.size()));
  // An entry that cannot be read cannot be returned to; the replay passes
  // over such entries elsewhere.
  QString readError;
  // Only the error text is used here; RestoreState reads the elements again.
  entries[static_cast<size_t>(entryRow)].ReadableElements(readError);
  if (!readError.isEmpty()) {
    ShowMessage(Fmt(Msg("rschangeentryunreadable"), {readError}));
    return false;
  }
  return true;
}

QString TVisit::LiveInvoiceNumbers() const {
  QStringList numbers;
  // Only invoices that are not deleted and whose status is not 6 count. Ordering by ID keeps the
  // joined text stable, lowest invoice ID first.
  m_database.ForEachRow(
      {QStringLiteral("select i.InvoiceNumber from InvoiceItem ii join Invoice i on i.ID = "
                      "ii.InvoiceID where ii.VisitID = ? and i.Deleted = 0 and i.Status <> 6 "
                      "order by i.ID"),
       {m_id}},
      [&numbers](const TRowFields& row) { numbers << row.Fields(0).AsString(); });
  return numbers.join(QStringLiteral(", "));
}

bool TVisit::RestoreState(int entryRow, QString* paymentKept) {
  if (!CheckRestorable(entryRow)) {
    return false;
  }
  const std::vector<TVisitChange>& entries = ChangeList();
  // Rebuilt on a copy: a bad entry leaves the record as it was. A field
  // takes its value after the chosen entry: the newest replayed value, else
  // the value the first later entry found, else (a field written outside
  // the log) its current value.
  TVisitData rebuilt = m_data;
  QSet<QString> replayed;
  // The chosen entry and the ones before it (higher rows) are replayed from the highest row down
  // to entryRow. Each newValue overwrites the last, so entryRow's own value wins. Example: row 2
  // sets Plan x→y, row 1 Reason A→B, row 0 Reason B→C and Diagnosis p→q. Restoring row 1 replays
  // Plan y and Reason B.
  for (int row = static_cast<int>(entries.size()) - 1; row >= entryRow; --row) {
    for (const TChangeElement& element : entries[static_cast<size_t>(row)].ReadableElements()) {
      if (const F* field = FindLoggedField<TVisitData>(kFields, element.name)) {
        // A non-numeric value for an integer field raises here, before m_data is touched.
        SetLoggedFieldFromText(rebuilt, *field, element.newValue);
        replayed.insert(element.name);
      }
    }
  }
  QSet<QString> found = replayed;
  // Fields not yet set take the oldValue of the nearest later entry, starting at row entryRow-1.
  // In the example, Diagnosis becomes p; Reason was already replayed and is skipped.
  for (int row = entryRow - 1; row >= 0; --row) {
    for (const TChangeElement& element : entries[static_cast<size_t>(row)].ReadableElements()) {
      const F* field = FindLoggedField<TVisitData>(kFields, element.name);
      if (field && !found.contains(element.name)) {
        SetLoggedFieldFromText(rebuilt, *field, element.oldValue);
        found.insert(element.name);
      }
    }
  }
  // The payment of a visit on an invoice is the invoice's: a paid invoice
  // with an unpaid visit, or an open one with a visit paid, would follow
  // otherwise. It stays as it is; the user is told.
  if (rebuilt.Paid != m_data.Paid || rebuilt.PaidDate != m_data.PaidDate) {
    const QString invoices = LiveInvoiceNumbers();
    if (!invoices.isEmpty()) {
      rebuilt.Paid = m_data.Paid;
      rebuilt.PaidDate = m_data.PaidDate;
      const QString note = Fmt(Msg("rsrollbackkeptpayment"), {invoices});
      if (paymentKept) {
        *paymentKept = note;
      } else {
        ShowMessage(note);
      }
    }
  }
  // The edits made before are an entry of their own, the rollback another;
  // both with the rows in one transaction.
  RunAsOneStep([&] {
    EndEditingStretch();
    m_data = std::move(rebuilt);
    m_modified = true;
    EndEditingStretch();
  });
  return true;
}
