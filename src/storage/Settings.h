#pragma once

#include "foundation/DateTime.h"

#include <QLatin1String>
#include <QString>

#include <memory>

class TKuvoDatabase;

// The practice settings kept in table Settings, with their types and the
// defaults their readers pass. Money is in cents, percentages in
// hundredths of a percent.
namespace SettingKey {
// texts, default empty (the multi-line ones keep their line breaks)
inline constexpr QLatin1String CompanyName{"CompanyName"};
inline constexpr QLatin1String CompanyAddress{"CompanyAddress"};
inline constexpr QLatin1String CompanyId{"CompanyId"};
inline constexpr QLatin1String BankNames{"BankNames"};
inline constexpr QLatin1String IBANs{"IBANs"};
inline constexpr QLatin1String BICs{"BICs"};
inline constexpr QLatin1String TermsOfPayment{"TermsOfPayment"};
inline constexpr QLatin1String PeriodForComplaints{"PeriodForComplaints"};
// integer days: default 0 on the settings screen, 14 for a new invoice
inline constexpr QLatin1String PaymentDays{"PaymentDays"};
// integer hundredths of a percent: default 950 on the settings screen, 0 in
// the overdue-fee calculation and on printouts
inline constexpr QLatin1String InterestOnArrears{"InterestOnArrears"};
// integer cents, default 0
inline constexpr QLatin1String NotificationFee{"NotificationFee"};
// integer: the reference form of new invoices, 0 national (default), 1 RF
inline constexpr QLatin1String ReferenceNumberForm{"ReferenceNumberForm"};
// integer hundredths of a percent, default 0; read only
inline constexpr QLatin1String VATPercent{"VATPercent"};
// texts, default empty
inline constexpr QLatin1String InvoiceEmailSubject{"InvoiceEmailSubject"};
inline constexpr QLatin1String InvoiceEmailBody{"InvoiceEmailBody"};
inline constexpr QLatin1String FirstReminderEmailSubject{"FirstReminderEmailSubject"};
inline constexpr QLatin1String FirstReminderEmailBody{"FirstReminderEmailBody"};
inline constexpr QLatin1String SecondReminderEmailSubject{"SecondReminderEmailSubject"};
inline constexpr QLatin1String SecondReminderEmailBody{"SecondReminderEmailBody"};
inline constexpr QLatin1String ReceiptEmailSubject{"ReceiptEmailSubject"};
inline constexpr QLatin1String ReceiptEmailBody{"ReceiptEmailBody"};
// text, default Msg("rsinvoicefilename") "Lasku_$invoiceno"
inline constexpr QLatin1String InvoicePDFFileName{"InvoicePDFFileName"};
// integer 0 ';' (the default and any unknown value), 1 ',', 2 tab
inline constexpr QLatin1String ImportColumnDelimiter{"ImportColumnDelimiter"};
// integer 0 none (the default), 1 ''', 2 '"'
inline constexpr QLatin1String ImportTextDelimiter{"ImportTextDelimiter"};
// text, default "d.m.y"
inline constexpr QLatin1String ImportDateFormat{"ImportDateFormat"};
// integers, 1-based columns: defaults 1, 3 and 8
inline constexpr QLatin1String ImportDateColumn{"ImportDateColumn"};
inline constexpr QLatin1String ImportPaymentColumn{"ImportPaymentColumn"};
inline constexpr QLatin1String ImportReferenceNumberColumn{"ImportReferenceNumberColumn"};
// integer, default 1
inline constexpr QLatin1String ImportSkippedRows{"ImportSkippedRows"};
// boolean, default false
inline constexpr QLatin1String VisitTypeFeesMigrated{"VisitTypeFeesMigrated"};
// integers, default 0: the legacy fees (cents) and VAT of the default visit
// types, read only when they are copied into the visit types
inline constexpr QLatin1String AdultFirstVisitFee{"AdultFirstVisitFee"};
inline constexpr QLatin1String AdultSubsequentVisitFee{"AdultSubsequentVisitFee"};
inline constexpr QLatin1String ChildFirstVisitFee{"ChildFirstVisitFee"};
inline constexpr QLatin1String ChildSubsequentVisitFee{"ChildSubsequentVisitFee"};
inline constexpr QLatin1String AnimalFirstVisitFee{"AnimalFirstVisitFee"};
inline constexpr QLatin1String AnimalSubsequentVisitFee{"AnimalSubsequentVisitFee"};
inline constexpr QLatin1String AdultFirstVisitVAT{"AdultFirstVisitVAT"};
inline constexpr QLatin1String AdultSubsequentVisitVAT{"AdultSubsequentVisitVAT"};
inline constexpr QLatin1String ChildFirstVisitVAT{"ChildFirstVisitVAT"};
inline constexpr QLatin1String ChildSubsequentVisitVAT{"ChildSubsequentVisitVAT"};
inline constexpr QLatin1String AnimalFirstVisitVAT{"AnimalFirstVisitVAT"};
inline constexpr QLatin1String AnimalSubsequentVisitVAT{"AnimalSubsequentVisitVAT"};
}  // namespace SettingKey

// The defaults readers pass. Two keys have different defaults for
// different readers.
namespace SettingDefault {
inline constexpr int PaymentDaysOnScreen = 0;
inline constexpr int PaymentDaysForNewInvoice = 14;
inline constexpr int InterestOnArrearsOnScreen = 950;
inline constexpr int InterestOnArrearsInCalculation = 0;
inline constexpr int NotificationFee = 0;
inline constexpr int ReferenceNumberForm = 0;
inline constexpr int VATPercent = 0;
inline constexpr int ImportColumnDelimiter = 0;
inline constexpr int ImportTextDelimiter = 0;
inline constexpr QLatin1String ImportDateFormat{"d.m.y"};
inline constexpr int ImportDateColumn = 1;
inline constexpr int ImportPaymentColumn = 3;
inline constexpr int ImportReferenceNumberColumn = 8;
inline constexpr int ImportSkippedRows = 1;
}  // namespace SettingDefault

// The practice settings in table Settings: one row per name, the value as
// text. Names are compared exactly (case-sensitive).
//
// The rows are read once, with one statement, and kept with the database
// connection (every settings object on it shares them) until they change:
// a write through a settings object changes the kept row with the stored
// one, a rolled-back transaction or a closed connection drops them, and
// another program's commit is noticed at the first read after at most
// RecheckInterval, which asks the engine whether the file has changed.
//
// Stored forms: text as given; integers in decimal; booleans "1" and "0";
// date-times in DateToDb form.
class TKuvoSettings {
public:
  explicit TKuvoSettings(TKuvoDatabase& database);

  // The Data of the row, or the default when there is no row (NULL Data
  // reads as "").
  QString GetString(const QString& name, const QString& defaultValue) const;
  // Raises EKuvoError ("'<text>' is not a valid integer value") when the
  // stored text is not an integer.
  int GetInt(const QString& name, int defaultValue) const;
  // GetInt with 1 or 0: true exactly when the value is 1.
  bool GetBool(const QString& name, bool defaultValue) const;
  // Unreadable text gives no date.
  TDateTime GetDate(const QString& name, TDateTime defaultValue) const;

  // Writes the row in one statement (an insert that replaces the Data of an
  // existing row), so a failure leaves the previous value in place.
  void SetString(const QString& name, const QString& value);
  void SetInt(const QString& name, int value);
  void SetBool(const QString& name, bool value);
  void SetDate(const QString& name, TDateTime value);

  // How long kept rows are trusted before the file is asked whether
  // another program changed it (0: at every read). For tests.
  static constexpr int kRecheckIntervalMs = 1000;
  void SetRecheckInterval(int milliseconds);

private:
  struct TCache;
  std::shared_ptr<TCache> Rows() const;

  TKuvoDatabase& m_database;
};
