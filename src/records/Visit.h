#pragma once

#include "records/ChangeLog.h"
#include "records/LoggedRecord.h"
#include "records/VisitFields.h"

#include <QString>

#include <memory>
#include <span>
#include <vector>

class TKuvoDatabase;

// Every logged field of a visit, in the order the change log compares
// them (Deleted first). Money in cents, VAT in hundredths of a percent;
// pictures are Base64 PNG text ("" = nothing drawn) with their format.
struct TVisitData {
  bool Deleted = false;
  TDateTime Date;
  QString Reason;
  QString PainAssessment;
  QString History;
  QString IrritatingFactors;
  QString MitigatingFactors;
  QString AdditionalInfo;
  QString BodyImage;
  QString BodyImageFormat;
  QString BodyImage2;
  QString BodyImage2Format;
  QString Image3;
  QString Image3Format;
  QString Examination;
  QString Diagnosis;
  QString Prognosis;
  QString Plan;
  QString Treatment;
  QString Birth;
  int Paid = 0;
  int Payment = 0;
  int PaymentVAT = 0;
  TDateTime PaidDate;
  int FormType = 0;  // a TVisitFormType of old databases; never set by the program
  QString Height;
  QString Weight;
  QString Age;
  QString Etiology;
  QString SignificantFindings;
  QString SpecialConsiderations;
  QString Changes;
  QString Summary;
  QString Interview;
  QString DisplayFields1;  // field-set texts
  QString DisplayFields2;
  QString DisplayFields3;
  QString Description;  // the visit's line on an invoice
};

// One row of the Visit table, with the life cycle of the client record:
// created as a row at once, edited through setters, saved, marked deleted,
// reverted, and logged when freed.
class TVisit final : public TLoggedRecord<TVisit, TVisitData, TVisitChange> {
public:
  static constexpr const char* kLogRoot = "visit";
  static constexpr TChangeLogTable kLogTable = kVisitChangeLog;
  static std::span<const TLoggedField<TVisitData>> LoggedFields();

  // Inserts a new row for the client, dated today at midnight. Raises
  // "Cannot create a new visit for unspecified client" for a client ID
  // below 1, inserting nothing.
  static std::unique_ptr<TVisit> CreateNew(TKuvoDatabase& database, int clientId);
  // Raises "Failed to find an existing visit with ID n".
  static std::unique_ptr<TVisit> Load(TKuvoDatabase& database, int id);
  // What LoadMany reads: every field, or every field but the three
  // pictures, which stay empty, for readers that show none of them (a
  // batch of visits with drawings is large). A visit read without its
  // pictures refuses to save, so that it never clears them.
  enum TReadFields { rfWhole, rfWithoutPictures };
  // The visits of the IDs, in that order, read with one statement (a batch
  // of thousands); raises as Load for an ID without a row.
  static std::vector<std::unique_ptr<TVisit>> LoadMany(TKuvoDatabase& database,
                                                       const std::vector<int>& ids,
                                                       TReadFields fields = rfWhole);
  ~TVisit();

  int ClientID() const { return m_clientId; }
  // Who added the visit; the program does not record it.
  QString AddedBy() const { return QString(); }

  TDateTime Date() const { return m_data.Date; }
  const QString& Reason() const { return m_data.Reason; }
  const QString& PainAssessment() const { return m_data.PainAssessment; }
  const QString& History() const { return m_data.History; }
  const QString& IrritatingFactors() const { return m_data.IrritatingFactors; }
  const QString& MitigatingFactors() const { return m_data.MitigatingFactors; }
  const QString& AdditionalInfo() const { return m_data.AdditionalInfo; }
  const QString& BodyImage() const { return m_data.BodyImage; }
  const QString& BodyImageFormat() const { return m_data.BodyImageFormat; }
  const QString& BodyImage2() const { return m_data.BodyImage2; }
  const QString& BodyImage2Format() const { return m_data.BodyImage2Format; }
  const QString& Image3() const { return m_data.Image3; }
  const QString& Image3Format() const { return m_data.Image3Format; }
  const QString& Examination() const { return m_data.Examination; }
  const QString& Diagnosis() const { return m_data.Diagnosis; }
  const QString& Prognosis() const { return m_data.Prognosis; }
  const QString& Plan() const { return m_data.Plan; }
  const QString& Treatment() const { return m_data.Treatment; }
  const QString& Birth() const { return m_data.Birth; }
  int Paid() const { return m_data.Paid; }
  int Payment() const { return m_data.Payment; }
  int PaymentVAT() const { return m_data.PaymentVAT; }
  TDateTime PaidDate() const { return m_data.PaidDate; }
  int FormType() const { return m_data.FormType; }
  const QString& Height() const { return m_data.Height; }
  const QString& Weight() const { return m_data.Weight; }
  const QString& Age() const { return m_data.Age; }
  const QString& Etiology() const { return m_data.Etiology; }
  const QString& SignificantFindings() const { return m_data.SignificantFindings; }
  const QString& SpecialConsiderations() const { return m_data.SpecialConsiderations; }
  // The "Muutokset" note (the change history is ChangeList()).
  const QString& Changes() const { return m_data.Changes; }
  const QString& Summary() const { return m_data.Summary; }
  const QString& Interview() const { return m_data.Interview; }
  TVisitFieldSet DisplayFields1() const { return FieldSetFromText(m_data.DisplayFields1); }
  TVisitFieldSet DisplayFields2() const { return FieldSetFromText(m_data.DisplayFields2); }
  TVisitFieldSet DisplayFields3() const { return FieldSetFromText(m_data.DisplayFields3); }
  const QString& DisplayFields1Text() const { return m_data.DisplayFields1; }
  const QString& DisplayFields2Text() const { return m_data.DisplayFields2; }
  const QString& DisplayFields3Text() const { return m_data.DisplayFields3; }
  const QString& Description() const { return m_data.Description; }

  void SetDate(TDateTime value) { Set(&TVisitData::Date, value); }
  void SetReason(const QString& value) { Set(&TVisitData::Reason, value); }
  void SetPainAssessment(const QString& value) { Set(&TVisitData::PainAssessment, value); }
  void SetHistory(const QString& value) { Set(&TVisitData::History, value); }
  void SetIrritatingFactors(const QString& value) { Set(&TVisitData::IrritatingFactors, value); }
  void SetMitigatingFactors(const QString& value) { Set(&TVisitData::MitigatingFactors, value); }
  void SetAdditionalInfo(const QString& value) { Set(&TVisitData::AdditionalInfo, value); }
  void SetBodyImage(const QString& value) { Set(&TVisitData::BodyImage, value); }
  void SetBodyImageFormat(const QString& value) { Set(&TVisitData::BodyImageFormat, value); }
  void SetBodyImage2(const QString& value) { Set(&TVisitData::BodyImage2, value); }
  void SetBodyImage2Format(const QString& value) { Set(&TVisitData::BodyImage2Format, value); }
  void SetImage3(const QString& value) { Set(&TVisitData::Image3, value); }
  void SetImage3Format(const QString& value) { Set(&TVisitData::Image3Format, value); }
  void SetExamination(const QString& value) { Set(&TVisitData::Examination, value); }
  void SetDiagnosis(const QString& value) { Set(&TVisitData::Diagnosis, value); }
  void SetPrognosis(const QString& value) { Set(&TVisitData::Prognosis, value); }
  void SetPlan(const QString& value) { Set(&TVisitData::Plan, value); }
  void SetTreatment(const QString& value) { Set(&TVisitData::Treatment, value); }
  void SetBirth(const QString& value) { Set(&TVisitData::Birth, value); }
  void SetPaid(int value) { Set(&TVisitData::Paid, value); }
  void SetPayment(int value) { Set(&TVisitData::Payment, value); }
  void SetPaymentVAT(int value) { Set(&TVisitData::PaymentVAT, value); }
  void SetPaidDate(TDateTime value) { Set(&TVisitData::PaidDate, value); }
  void SetFormType(int value) { Set(&TVisitData::FormType, value); }
  void SetHeight(const QString& value) { Set(&TVisitData::Height, value); }
  void SetWeight(const QString& value) { Set(&TVisitData::Weight, value); }
  void SetAge(const QString& value) { Set(&TVisitData::Age, value); }
  void SetEtiology(const QString& value) { Set(&TVisitData::Etiology, value); }
  void SetSignificantFindings(const QString& value) {
    Set(&TVisitData::SignificantFindings, value);
  }
  void SetSpecialConsiderations(const QString& value) {
    Set(&TVisitData::SpecialConsiderations, value);
  }
  void SetChanges(const QString& value) { Set(&TVisitData::Changes, value); }
  void SetSummary(const QString& value) { Set(&TVisitData::Summary, value); }
  void SetInterview(const QString& value) { Set(&TVisitData::Interview, value); }
  void SetDisplayFields1(const TVisitFieldSet& fields) {
    Set(&TVisitData::DisplayFields1, FieldSetToText(fields));
  }
  void SetDisplayFields2(const TVisitFieldSet& fields) {
    Set(&TVisitData::DisplayFields2, FieldSetToText(fields));
  }
  void SetDisplayFields3(const TVisitFieldSet& fields) {
    Set(&TVisitData::DisplayFields3, FieldSetToText(fields));
  }
  void SetDescription(const QString& value) { Set(&TVisitData::Description, value); }

  // Sets a field by its log name ("reason", "paiddate") from text as the
  // change log writes it. False for an unknown name or "deleted"; a
  // non-numeric integer raises and changes nothing.
  bool SetFieldText(const QString& logName, const QString& text);

  // The text a printout shows for a catalogue field: the date through
  // DateTimeToText; "Age, Weight, Height" with "-" for each empty part ("" when
  // all three are empty); "" for vfImage and vfPayment; else the column.
  QString FieldText(TVisitFieldType field) const;

  // A new visit row for the same client, dated today, with the chosen
  // fields copied in order (pictures and payment data never are), the
  // description when asked and always the three field sets. The caller
  // owns and saves it.
  std::unique_ptr<TVisit> CopySelectedFields(const TVisitFieldSet& fields,
                                             bool copyDescription) const;

  // The three field-set texts as stored (a visit type's own, unparsed).
  void SetDisplayFieldTexts(const QString& fields1, const QString& fields2,
                            const QString& fields3) {
    Set(&TVisitData::DisplayFields1, fields1);
    Set(&TVisitData::DisplayFields2, fields2);
    Set(&TVisitData::DisplayFields3, fields3);
  }

  // Writes every field, clears the deleted mark, sets ChangeDate. Raises
  // for a record whose row was never created or that was read without its
  // pictures.
  bool Save();
  // Saves, marks the row deleted, logs and takes a new snapshot. Invoices
  // holding the visit are not touched.
  bool Delete();

  // Restores the visit as it stood right after the entry at entryRow of
  // ChangeList(): the fields are cleared and every entry from the oldest up
  // to that one is replayed, then the visit is saved. With no row (-1) the
  // user is told to choose one and nothing happens (false). An entry that
  // cannot be read, or a non-numeric amount in one, raises before anything
  // in the record or the row changes. The paid amount and date of a visit
  // on an invoice that counts (not deleted, not annulled) stay as they are:
  // the note says so (into paymentKept when given, else shown).
  bool RestoreState(int entryRow, QString* paymentKept = nullptr);
  // False, telling the user why, when no state can be restored from the
  // row: none chosen, or an entry that cannot be read.
  bool CheckRestorable(int entryRow);
  // The numbers of the invoices that count that hold the visit, joined by
  // ", "; empty when none.
  QString LiveInvoiceNumbers() const;

private:
  explicit TVisit(TKuvoDatabase& database);
  void Read(int id);
  // Takes the visit from a row of the select Read and LoadMany run.
  template <typename TRow>
  void ReadRow(const TRow& row);

  int m_clientId = 0;
  bool m_withoutPictures = false;
};
