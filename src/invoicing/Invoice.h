#pragma once

#include "records/ChangeLines.h"
#include "records/ChangeLog.h"
#include "records/LoggedRecord.h"

#include <QHash>
#include <QString>

#include <memory>
#include <span>
#include <vector>

class TClient;
class TKuvoDatabase;
class TRowFields;
class TVisit;

// The status of an invoice, stored in Invoice.Status as its ordinal. The
// status selectors list the texts in this order, so an index is a value.
enum TInvoiceStatus {
  isUnsent = 0,
  isSent = 1,
  isFirstReminder = 2,
  isSecondReminder = 3,
  isInCollection = 4,
  isPaid = 5,
  isAnnulled = 6,
};
inline constexpr int kInvoiceStatusCount = 7;
// The order of the status commands in the menus: annulling before paying.
inline constexpr int kInvoiceStatusMenuOrder[kInvoiceStatusCount] = {
    isUnsent, isSent, isFirstReminder, isSecondReminder, isInCollection, isAnnulled, isPaid};

// The text of a status ("Lähettämättä" ... "Mitätöity"); "" for any other
// value.
QString InvoiceStatusText(int status);

// The invoice's logged fields as its history window reads them, captioned
// as the invoice page names them (ReadableChangeLines).
TChangeFields InvoiceChangeFields();

// Which amount an invoice total adds up.
enum TPaymentTotalType {
  pttTotalWithVAT = 0,
  pttTotalWithoutVAT = 1,
  pttOnlyVATAmount = 2,
};

// One printed invoice line: visits with the same description, price, paid
// amount and VAT merged. Money in cents, VAT in hundredths of a percent.
struct TInvoiceItem {
  QString Description;
  int Count = 0;
  int Price = 0;   // the visit's Payment, per visit
  int Unpaid = 0;  // Price - Paid, per visit
  int Paid = 0;
  int VAT = 0;
  bool operator==(const TInvoiceItem&) const = default;
};
using TInvoiceItems = std::vector<TInvoiceItem>;

// The overdue-fee line that printouts, e-mails and exports put first when
// the invoice carries overdue fees ("Viivästysmaksut").
TInvoiceItem OverdueFeeItem(int overdueFees);
// The lines with the overdue-fee line in front when the fees are above 0.
TInvoiceItems WithOverdueFeeLine(TInvoiceItems items, int overdueFees);

// What an invoice line and the exports read of a visit: its date and its
// amounts. Money in cents, VAT in hundredths of a percent.
struct TInvoicedVisit {
  TDateTime Date;
  QString Description;
  int Payment = 0;
  int Paid = 0;
  int VAT = 0;
};
using TInvoicedVisits = QHash<int, TInvoicedVisit>;

// The visits of the IDs by ID (deleted ones too), read with one statement
// however many there are; none without IDs.
TInvoicedVisits ReadInvoicedVisits(TKuvoDatabase& database, const std::vector<int>& visitIds);

// The visits of the IDs in that order from the ones read; raises "Failed to
// find an existing visit with ID n" for one that was not read.
std::vector<TInvoicedVisit> VisitsInOrder(const std::vector<int>& visitIds,
                                          const TInvoicedVisits& visits);

// The invoice lines of the visits: grouped in the order of the IDs by
// description, price, paid amount and VAT (TInvoice::Items). Raises as
// VisitsInOrder.
TInvoiceItems InvoiceItemsOf(const std::vector<int>& visitIds, const TInvoicedVisits& visits);

// Which amount of a line a total adds up.
enum TInvoiceLineAmount { ilaUnpaid, ilaPrice, ilaPaid };

// The total of the lines in cents: per line gross = Count x amount in
// ten-thousandths of a cent (exact), net = gross / (1 + VAT/10000) rounded
// halves to even; the sum of gross, net or gross - net, divided by 10000
// and rounded halves to even.
qint64 InvoiceLinesTotal(const TInvoiceItems& items, TInvoiceLineAmount amount,
                         TPaymentTotalType type);

// n / d rounded to the nearest integer, halves to the even neighbour (d > 0).
qint64 DivideRoundHalfEven(qint64 n, qint64 d);

// Every logged field of an invoice, in the order the change log compares
// them (Deleted first).
struct TInvoiceData {
  bool Deleted = false;
  QString Name;
  QString Address;
  QString Phone;
  QString Email;
  TDateTime SendDate;
  TDateTime FirstReminderDate;
  TDateTime SecondReminderDate;
  TDateTime CollectionDate;
  TDateTime DueDate;
  TDateTime PaidDate;
  int InvoiceNumber = 0;
  QString ReferenceNumber;  // with its grouping blanks
  int Status = isUnsent;
  int OverdueFees = 0;  // cents
};

// One row of the Invoice table with its visits (InvoiceItem rows, in ID
// order). The amounts are not stored: they come from the visits. The
// record exists together with its row; setters mark it modified, Save
// writes it (filling the date of the status reached and marking the visits
// paid for a paid invoice), Delete marks it deleted, UndoChanges reverts it,
// and freeing it writes its change-log entry.
class TInvoice final : public TLoggedRecord<TInvoice, TInvoiceData, TInvoiceChange> {
public:
  static constexpr const char* kLogRoot = "invoice";
  static constexpr TChangeLogTable kLogTable = kInvoiceChangeLog;
  static std::span<const TLoggedField<TInvoiceData>> LoggedFields();

  // Inserts the row and its visit links, addressed to the client (Name
  // "LastName, FirstNames", address, phone and e-mail copied). The invoice
  // number is the row ID; the record is modified, so the first save writes
  // everything. Raises "Cannot create a new invoice for unspecified client"
  // without a client, "... unspecified visits" without visits.
  static std::unique_ptr<TInvoice> CreateNew(TKuvoDatabase& database, const TClient* client,
                                             const std::vector<int>& visitIds);
  // Raises "Failed to find an existing invoice with ID n".
  static std::unique_ptr<TInvoice> Load(TKuvoDatabase& database, int id);
  // The invoices of the IDs, in that order, read with two statements in
  // all (a batch of thousands); raises as Load for an ID without a row and
  // "Invoice ID n is listed twice" for a repeated one. The amounts of all
  // their visits take one statement more: ReadInvoicedVisits with every
  // VisitIDs().
  static std::vector<std::unique_ptr<TInvoice>> LoadMany(TKuvoDatabase& database,
                                                         const std::vector<int>& ids);
  ~TInvoice();

  int ClientID() const { return m_clientId; }
  const QString& Name() const { return m_data.Name; }
  const QString& Address() const { return m_data.Address; }
  const QString& Phone() const { return m_data.Phone; }
  const QString& Email() const { return m_data.Email; }
  TDateTime SendDate() const { return m_data.SendDate; }
  TDateTime DueDate() const { return m_data.DueDate; }
  TDateTime FirstReminderDate() const { return m_data.FirstReminderDate; }
  TDateTime SecondReminderDate() const { return m_data.SecondReminderDate; }
  TDateTime CollectionDate() const { return m_data.CollectionDate; }
  TDateTime PaidDate() const { return m_data.PaidDate; }
  int InvoiceNumber() const { return m_data.InvoiceNumber; }
  const QString& ReferenceNumber() const { return m_data.ReferenceNumber; }
  int Status() const { return m_data.Status; }
  QString StatusText() const { return InvoiceStatusText(m_data.Status); }
  int OverdueFees() const { return m_data.OverdueFees; }

  void SetName(const QString& value) { Set(&TInvoiceData::Name, value); }
  void SetAddress(const QString& value) { Set(&TInvoiceData::Address, value); }
  void SetPhone(const QString& value) { Set(&TInvoiceData::Phone, value); }
  void SetEmail(const QString& value) { Set(&TInvoiceData::Email, value); }
  void SetSendDate(TDateTime value) { Set(&TInvoiceData::SendDate, value); }
  void SetDueDate(TDateTime value) { Set(&TInvoiceData::DueDate, value); }
  void SetFirstReminderDate(TDateTime value) { Set(&TInvoiceData::FirstReminderDate, value); }
  void SetSecondReminderDate(TDateTime value) { Set(&TInvoiceData::SecondReminderDate, value); }
  void SetCollectionDate(TDateTime value) { Set(&TInvoiceData::CollectionDate, value); }
  void SetPaidDate(TDateTime value) { Set(&TInvoiceData::PaidDate, value); }
  void SetInvoiceNumber(int value) { Set(&TInvoiceData::InvoiceNumber, value); }
  void SetReferenceNumber(const QString& value) { Set(&TInvoiceData::ReferenceNumber, value); }
  void SetStatus(int value) { Set(&TInvoiceData::Status, value); }
  void SetOverdueFees(int cents) { Set(&TInvoiceData::OverdueFees, cents); }

  // Sets a field by its log name ("name", "duedate") from text as the
  // change log writes it. False for an unknown name or "deleted"; a
  // non-numeric integer raises and changes nothing.
  bool SetFieldText(const QString& logName, const QString& text);

  // The visits, in invoice order.
  const std::vector<int>& VisitIDs() const { return m_visitIds; }
  int VisitCount() const { return static_cast<int>(m_visitIds.size()); }
  // The visit at the index, loaded; the caller owns it. Raises "Index out
  // of bounds" outside 0..VisitCount()-1.
  std::unique_ptr<TVisit> Visit(int index) const;

  // The invoice lines: the visits (deleted ones too) grouped in invoice
  // order by description, price, paid amount and VAT. No overdue-fee line.
  // One statement each call: a job that needs the lines again keeps them,
  // and one that needs those of many invoices reads all their visits at
  // once (ReadInvoicedVisits, InvoiceItemsOf).
  TInvoiceItems Items() const;
  // Amounts still unpaid, the full charged amounts and the paid amounts,
  // in cents; overdue fees are never included.
  qint64 OpenTotal(TPaymentTotalType type) const;
  qint64 OriginalTotal(TPaymentTotalType type) const;
  qint64 PaidTotal(TPaymentTotalType type) const;

  // Fills the date of the status reached when still empty, writes every
  // field (clearing the deleted mark) and, for a paid invoice, marks its
  // visits paid with the invoice's paid date. Raises for a record whose row
  // was never created; a failing statement raises and leaves it modified.
  bool Save();
  // Marks the invoices paid with the paid dates (an empty one: now) as
  // setting each one's status and paid date, saving and releasing it would
  // (the same rows, paid visits and change-log entries, in the same
  // order), with a few statements for all of them: a batch of thousands
  // takes a fraction of the time. One transaction (a part of an open one).
  // Returns each invoice's values before. Raises as Load for a missing ID;
  // every ID at most once.
  struct TPaidMarking {
    int invoiceId = 0;
    TDateTime paidDate;
  };
  static std::vector<TInvoiceData> MarkPaid(TKuvoDatabase& database,
                                            const std::vector<TPaidMarking>& markings);

  // Saves, marks the row deleted, logs and takes a new snapshot. The visit
  // links stay.
  bool Delete();
  // "Peru muutokset": back to the values it had when loaded (see
  // TLoggedRecord::UndoChanges); the next save writes them.
  void Revert() { UndoChanges(); }

private:
  explicit TInvoice(TKuvoDatabase& database);
  // Takes the invoice from a row of LoadMany's select.
  void ReadRow(const TRowFields& row);
  // The date of the status reached is filled when still empty (Save).
  void FillStatusDate();

  int m_clientId = 0;
  std::vector<int> m_visitIds;
};
