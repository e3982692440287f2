#pragma once

#include "records/ChangeLog.h"
#include "records/LoggedRecord.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <span>
#include <vector>

class TKuvoDatabase;

// The value lists of the client's integer fields. A field stores the index
// of its entry; index 0 is "-" (not given). The order is part of the stored
// data and must never change.
QStringList GenderTexts();
QStringList MaritalStatusTexts();
// Blood types are not translated.
QStringList BloodTypeTexts();

// Every logged field of a client, in the order the change log compares
// them (Deleted first).
struct TClientData {
  bool Deleted = false;
  int BloodType = 0;
  int Gender = 0;
  QString Children;
  TDateTime DateOfBirth;
  QString FirstNames;
  QString LastName;
  QString IdentityNumber;
  int MaritalStatus = 0;
  QString Occupation;
  QString Phone;
  QString Address;
  QString PlaceOfBirth;
  QString AdditionalInfo;
  QString Email;
  QString InitialVisitReason;
  QString Height;
  QString Weight;
  QString Activities;
  QString HealthState;
  QString StressState;
  QString SmokingAndIntoxicants;
  QString Allergies;
  QString FamilyDiseases;
  QString Traumas;
  QString Medication;
  QString EyesAndEars;
  QString HeartAndCirculatory;
  QString RespiratoryAndSkin;
  QString DigestiveSystem;
  QString UrinarySystem;
  QString GynecologyUrology;
  QString Neurology;
  QString Endochrinology;
  QString AdditionalMedicalInfo;
  int GuardianID = 0;  // 0: no guardian (stored as NULL)
};

// One row of the Client table while it is shown or read. A record exists
// only together with its row (ID -1 only when creating the row failed).
// Setters mark it modified when the value really changes; Save writes every
// field with the normalised name columns; nothing is ever removed: Delete
// marks the row and any later save clears the mark again.
//
// Freeing the record writes its change-log entry (Release).
class TClient final : public TLoggedRecord<TClient, TClientData, TClientChange> {
public:
  static constexpr const char* kLogRoot = "client";
  static constexpr TChangeLogTable kLogTable = kClientChangeLog;
  static std::span<const TLoggedField<TClientData>> LoggedFields();

  // Inserts a new, empty row (CreateDate = ChangeDate = now).
  static std::unique_ptr<TClient> CreateNew(TKuvoDatabase& database);
  // Raises "Failed to find an existing client with ID n" when there is no
  // such row.
  static std::unique_ptr<TClient> Load(TKuvoDatabase& database, int id);
  // The clients of the IDs, in that order, read with one statement (a
  // batch of thousands); raises as Load for an ID without a row.
  static std::vector<std::unique_ptr<TClient>> LoadMany(TKuvoDatabase& database,
                                                        const std::vector<int>& ids);
  // Whether a row of that ID exists (deleted or not).
  static bool Exists(TKuvoDatabase& database, int id);
  ~TClient();

  // Earliest and latest date of the client's visits that are not deleted,
  // as they were when the record was loaded; no date when there are none.
  TDateTime FirstVisitDate() const { return m_firstVisitDate; }
  TDateTime LastVisitDate() const { return m_lastVisitDate; }

  // "LastName, FirstNames" (JoinNonEmpty).
  QString FullName() const;

  int BloodType() const { return m_data.BloodType; }
  int Gender() const { return m_data.Gender; }
  const QString& Children() const { return m_data.Children; }
  TDateTime DateOfBirth() const { return m_data.DateOfBirth; }
  const QString& FirstNames() const { return m_data.FirstNames; }
  const QString& LastName() const { return m_data.LastName; }
  const QString& IdentityNumber() const { return m_data.IdentityNumber; }
  int MaritalStatus() const { return m_data.MaritalStatus; }
  const QString& Occupation() const { return m_data.Occupation; }
  const QString& Phone() const { return m_data.Phone; }
  const QString& Address() const { return m_data.Address; }
  const QString& PlaceOfBirth() const { return m_data.PlaceOfBirth; }
  const QString& AdditionalInfo() const { return m_data.AdditionalInfo; }
  const QString& Email() const { return m_data.Email; }
  const QString& InitialVisitReason() const { return m_data.InitialVisitReason; }
  const QString& Height() const { return m_data.Height; }
  const QString& Weight() const { return m_data.Weight; }
  const QString& Activities() const { return m_data.Activities; }
  const QString& HealthState() const { return m_data.HealthState; }
  const QString& StressState() const { return m_data.StressState; }
  const QString& SmokingAndIntoxicants() const { return m_data.SmokingAndIntoxicants; }
  const QString& Allergies() const { return m_data.Allergies; }
  const QString& FamilyDiseases() const { return m_data.FamilyDiseases; }
  const QString& Traumas() const { return m_data.Traumas; }
  const QString& Medication() const { return m_data.Medication; }
  const QString& EyesAndEars() const { return m_data.EyesAndEars; }
  const QString& HeartAndCirculatory() const { return m_data.HeartAndCirculatory; }
  const QString& RespiratoryAndSkin() const { return m_data.RespiratoryAndSkin; }
  const QString& DigestiveSystem() const { return m_data.DigestiveSystem; }
  const QString& UrinarySystem() const { return m_data.UrinarySystem; }
  const QString& GynecologyUrology() const { return m_data.GynecologyUrology; }
  const QString& Neurology() const { return m_data.Neurology; }
  const QString& Endochrinology() const { return m_data.Endochrinology; }
  const QString& AdditionalMedicalInfo() const { return m_data.AdditionalMedicalInfo; }
  int GuardianID() const { return m_data.GuardianID; }

  void SetBloodType(int value) { Set(&TClientData::BloodType, value); }
  void SetGender(int value) { Set(&TClientData::Gender, value); }
  void SetChildren(const QString& value) { Set(&TClientData::Children, value); }
  void SetDateOfBirth(TDateTime value) { Set(&TClientData::DateOfBirth, value); }
  void SetFirstNames(const QString& value) { Set(&TClientData::FirstNames, value); }
  void SetLastName(const QString& value) { Set(&TClientData::LastName, value); }
  void SetIdentityNumber(const QString& value) { Set(&TClientData::IdentityNumber, value); }
  void SetMaritalStatus(int value) { Set(&TClientData::MaritalStatus, value); }
  void SetOccupation(const QString& value) { Set(&TClientData::Occupation, value); }
  void SetPhone(const QString& value) { Set(&TClientData::Phone, value); }
  void SetAddress(const QString& value) { Set(&TClientData::Address, value); }
  void SetPlaceOfBirth(const QString& value) { Set(&TClientData::PlaceOfBirth, value); }
  void SetAdditionalInfo(const QString& value) { Set(&TClientData::AdditionalInfo, value); }
  void SetEmail(const QString& value) { Set(&TClientData::Email, value); }
  void SetInitialVisitReason(const QString& value) { Set(&TClientData::InitialVisitReason, value); }
  void SetHeight(const QString& value) { Set(&TClientData::Height, value); }
  void SetWeight(const QString& value) { Set(&TClientData::Weight, value); }
  void SetActivities(const QString& value) { Set(&TClientData::Activities, value); }
  void SetHealthState(const QString& value) { Set(&TClientData::HealthState, value); }
  void SetStressState(const QString& value) { Set(&TClientData::StressState, value); }
  void SetSmokingAndIntoxicants(const QString& value) {
    Set(&TClientData::SmokingAndIntoxicants, value);
  }
  void SetAllergies(const QString& value) { Set(&TClientData::Allergies, value); }
  void SetFamilyDiseases(const QString& value) { Set(&TClientData::FamilyDiseases, value); }
  void SetTraumas(const QString& value) { Set(&TClientData::Traumas, value); }
  void SetMedication(const QString& value) { Set(&TClientData::Medication, value); }
  void SetEyesAndEars(const QString& value) { Set(&TClientData::EyesAndEars, value); }
  void SetHeartAndCirculatory(const QString& value) {
    Set(&TClientData::HeartAndCirculatory, value);
  }
  void SetRespiratoryAndSkin(const QString& value) { Set(&TClientData::RespiratoryAndSkin, value); }
  void SetDigestiveSystem(const QString& value) { Set(&TClientData::DigestiveSystem, value); }
  void SetUrinarySystem(const QString& value) { Set(&TClientData::UrinarySystem, value); }
  void SetGynecologyUrology(const QString& value) { Set(&TClientData::GynecologyUrology, value); }
  void SetNeurology(const QString& value) { Set(&TClientData::Neurology, value); }
  void SetEndochrinology(const QString& value) { Set(&TClientData::Endochrinology, value); }
  void SetAdditionalMedicalInfo(const QString& value) {
    Set(&TClientData::AdditionalMedicalInfo, value);
  }
  void SetGuardianID(int value) { Set(&TClientData::GuardianID, value); }

  // Sets an editable field by its log name ("lastname", "dateofbirth")
  // from text as the change log writes it (dates "yyyy-mm-dd hh:nn:ss" or
  // "yyyy-mm-dd", integers in decimal). False for an unknown name or
  // "deleted"; a non-numeric integer raises and changes nothing.
  bool SetFieldText(const QString& logName, const QString& text);

  // Writes every field, clears the deleted mark and sets ChangeDate. Raises
  // for a record whose row was never created; a failing statement raises
  // and leaves the record modified.
  bool Save();
  // Saves, marks the row deleted, logs and takes a new snapshot.
  bool Delete();

private:
  explicit TClient(TKuvoDatabase& database);
  void Read(int id);
  // Takes the client from a row of the select Read and LoadMany run.
  template <typename TRow>
  void ReadRow(const TRow& row);

  TDateTime m_firstVisitDate;
  TDateTime m_lastVisitDate;
};
