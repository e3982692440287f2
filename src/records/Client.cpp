/*
 * Keeps client rows of the Client table, using the TLoggedRecord base for change tracking and
 * logging. A single table of logged fields drives the select column list, the reading of a row,
 * the column assignments of Save, and the field order of change-log comparisons. Every record
 * comes from CreateNew, Load or LoadMany. Each ends by taking a snapshot, so later edits are
 * logged against the values as created or read.
 */
#include "records/Client.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "records/RecordSql.h"
#include "storage/KuvoDatabase.h"

#include <array>

namespace {

using F = TLoggedField<TClientData>;
using D = TClientData;

// The order matters twice. ReadRow reads these columns from index 0 in this order, with the extra
// columns starting right after the last entry. Change entries also list fields in this order.
const std::array<F, 36> kFields{{
    {"deleted", "Deleted", &D::Deleted},
    {"bloodtype", "BloodType", &D::BloodType},
    {"gender", "Gender", &D::Gender},
    {"children", "Children", &D::Children},
    {"dateofbirth", "DateOfBirth", &D::DateOfBirth},
    {"firstnames", "FirstNames", &D::FirstNames},
    {"lastname", "LastName", &D::LastName},
    {"identitynumber", "IdentityNumber", &D::IdentityNumber},
    {"maritalstatus", "MaritalStatus", &D::MaritalStatus},
    {"occupation", "Occupation", &D::Occupation},
    {"phone", "Phone", &D::Phone},
    {"address", "Address", &D::Address},
    {"placeofbirth", "PlaceOfBirth", &D::PlaceOfBirth},
    {"additionalinfo", "AdditionalInfo", &D::AdditionalInfo},
    {"email", "Email", &D::Email},
    {"initialvisitreason", "InitialVisitReason", &D::InitialVisitReason},
    {"height", "Height", &D::Height},
    {"weight", "Weight", &D::Weight},
    {"activities", "Activities", &D::Activities},
    {"healthstate", "HealthState", &D::HealthState},
    {"stressstate", "StressState", &D::StressState},
    {"smokingandintoxicants", "SmokingAndIntoxicants", &D::SmokingAndIntoxicants},
    {"allergies", "Allergies", &D::Allergies},
    {"familydiseases", "FamilyDiseases", &D::FamilyDiseases},
    {"traumas", "Traumas", &D::Traumas},
    {"medication", "Medication", &D::Medication},
    {"eyesandears", "EyesAndEars", &D::EyesAndEars},
    {"heartandcirculatory", "HeartAndCirculatory", &D::HeartAndCirculatory},
    {"respiratoryandskin", "RespiratoryAndSkin", &D::RespiratoryAndSkin},
    {"digestivesystem", "DigestiveSystem", &D::DigestiveSystem},
    {"urinarysystem", "UrinarySystem", &D::UrinarySystem},
    {"gynecologyurology", "GynecologyUrology", &D::GynecologyUrology},
    {"neurology", "Neurology", &D::Neurology},
    {"endochrinology", "Endochrinology", &D::Endochrinology},
    {"additionalmedicalinfo", "AdditionalMedicalInfo", &D::AdditionalMedicalInfo},
    {"guardianid", "GuardianID", &D::GuardianID},
}};

}  // namespace

// A stored field is an index into its list. For example, Gender 2 shows Msg("rsmale"), and 0 shows
// "-".
QStringList GenderTexts() {
  return {QStringLiteral("-"), Msg("rsfemale"), Msg("rsmale")};
}

QStringList MaritalStatusTexts() {
  return {
      QStringLiteral("-"),   Msg("rssingle"),  Msg("rsnotmarried"), Msg("rsregisteredrelationship"),
      Msg("rscohabitating"), Msg("rsmarried"), Msg("rsseparated"),  Msg("rsdivorced"),
      Msg("rswidowed"),      Msg("rsengaged"), Msg("rsannulled"),   Msg("rsdeceased")};
}

QStringList BloodTypeTexts() {
  return {QStringLiteral("-"),  QStringLiteral("O+"),  QStringLiteral("O-"),
          QStringLiteral("A+"), QStringLiteral("A-"),  QStringLiteral("B+"),
          QStringLiteral("B-"), QStringLiteral("AB+"), QStringLiteral("AB-")};
}

std::span<const TLoggedField<TClientData>> TClient::LoggedFields() {
  return kFields;
}

TClient::TClient(TKuvoDatabase& database) : TLoggedRecord(database) {}

TClient::~TClient() {
  ReleaseQuietly();
}

std::unique_ptr<TClient> TClient::CreateNew(TKuvoDatabase& database) {
  std::unique_ptr<TClient> client(new TClient(database));
  // Both dates are the same instant, both in the row and in the record.
  client->m_createDate = KuvoClock::Now();
  client->m_changeDate = client->m_createDate;
  database.Query(
      QStringLiteral("insert into Client (Deleted, CreateDate, ChangeDate) values (0, ?, ?)"),
      {client->m_createDate, client->m_changeDate});
  client->m_id = InsertedRecordId(database, "Client");
  // The snapshot holds the empty new row, so the first log entry shows every value entered after
  // creation.
  client->TakeSnapshot();
  return client;
}

std::unique_ptr<TClient> TClient::Load(TKuvoDatabase& database, int id) {
  std::unique_ptr<TClient> client(new TClient(database));
  client->Read(id);
  return client;
}

bool TClient::Exists(TKuvoDatabase& database, int id) {
  // A query answers true when a row is found, so a row counts whether or not it is marked deleted.
  return database.Query(QStringLiteral("select ID from Client where ID = ?"), {id});
}

namespace {

// The logged fields, then what only the record keeps; the select of Read
// and LoadMany, which end it with their condition on the ID.
const QString& ClientSelect() {
  // The text is built once. It ends at "where ID " so that Read can append "= ?" and LoadMany can
  // append "in " followed by its list.
  static const QString sql =
      QStringLiteral("select ") + LoggedColumns<TClientData>(kFields) +
      QStringLiteral(
          ", CreateDate, ChangeDate, (select min(Date) from Visit where Deleted = 0 and ClientID = "
          "Client.ID), (select max(Date) from Visit where Deleted = 0 and ClientID = Client.ID), "
          "ID from Client where ID ");
  return sql;
}

}  // namespace

void TClient::Read(int id) {
  // This query is also built only once, on first use.
  static const QString sql = ClientSelect() + QStringLiteral("= ?");
  if (!m_database.Query(sql, {id})) {
    throw EKuvoError(QStringLiteral("Failed to find an existing client with ID ") +
                     QString::number(id));
  }
  ReadRow(m_database);
}

template <typename TRow>
void TClient::ReadRow(const TRow& row) {
  TClientData data;
  // All values go into a local copy first. m_data is replaced only after every column has been
  // read.
  ReadLoggedFields<TClientData>(data, kFields, row, 0);
  // With 36 logged fields, columns 0 to 35 are the fields; then come CreateDate at 36, ChangeDate
  // at 37, the first and last visit dates at 38 and 39, and ID at 40.
  int column = static_cast<int>(kFields.size());
  m_createDate = DbToDate(row.Fields(column++).AsString());
  m_changeDate = DbToDate(row.Fields(column++).AsString());
  // A client with no visits that are not deleted gets NULL from both subqueries here.
  m_firstVisitDate = DbToDate(row.Fields(column++).AsString());
  m_lastVisitDate = DbToDate(row.Fields(column++).AsString());
  m_id = row.Fields(column).AsInteger();
  m_data = data;
  // The freshly read values are unmodified, and the snapshot taken next matches them, so nothing
  // is logged until an edit happens.
  m_modified = false;
  TakeSnapshot();
}

std::vector<std::unique_ptr<TClient>> TClient::LoadMany(TKuvoDatabase& database,
                                                        const std::vector<int>& ids) {
  static const QString select = ClientSelect() + QStringLiteral("in ");
  return LoadRecordsInOrder<TClient>(database, select, ids,
                                     "client",
                                     [&database](const TRowFields& row) {
                                       // Each record reads its row through ReadRow, exactly as
                                       // Read does, so both paths share one column layout.
                                       std::unique_ptr<TClient> client(new TClient(database));
                                       client->ReadRow(row);
                                       return client;
                                     });
}

QString TClient::FullName() const {
  return JoinNonEmpty(m_data.LastName, m_data.FirstNames);
}

bool TClient::SetFieldText(const QString& logName, const QString& text) {
  // The deleted mark is refused here. It changes only through Delete, or through Save, which
  // clears it.
  if (logName == QLatin1String("deleted")) {
    return false;
  }
  return SetLoggedField(logName, text);
}

bool TClient::Save() {
  // An ID of -1 means the insert of CreateNew never gave the record a row.
  if (m_id == -1) {
    throw EKuvoError(QStringLiteral(
        "Cannot save uncreated client (in other words, creating the record failed in the first "
        "place)"));
  }
  // This single timestamp goes both into the statement and to FinishSave.
  const TDateTime changeDate = KuvoClock::Now();
  const TSqlStatement sql =
      TSqlStatement(QStringLiteral("update Client set Deleted=0, ")) +
      LoggedFieldAssignments<TClientData>(kFields, m_data, "GuardianID") +
      TSqlStatement(QStringLiteral(", NormalizedLastName=?, NormalizedFirstNames=?, "
                                   "NormalizedFullName=?, ChangeDate=? where ID=?"),
                    {NormalizeName(m_data.LastName), NormalizeName(m_data.FirstNames),
                     NormalizeName(m_data.LastName + QStringLiteral(", ") + m_data.FirstNames),
                     changeDate, m_id});
  return FinishSave(sql, changeDate);
}

bool TClient::Delete() {
  return MarkDeleted("Client", "Cannot delete unsaved client");
}
