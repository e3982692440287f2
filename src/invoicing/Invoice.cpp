#include "invoicing/Invoice.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "records/Client.h"
#include "records/RecordSql.h"
#include "records/Visit.h"
#include "storage/KuvoDatabase.h"
#include "storage/Transaction.h"

#include <QHash>

#include <array>
#include <cmath>

namespace {

using F = TLoggedField<TInvoiceData>;
using D = TInvoiceData;

const std::array<F, 15> kFields{{
    {"deleted", "Deleted", &D::Deleted},
    {"name", "Name", &D::Name},
    {"address", "Address", &D::Address},
    {"phone", "Phone", &D::Phone},
    {"email", "Email", &D::Email},
    {"senddate", "SendDate", &D::SendDate},
    {"firstreminderdate", "FirstReminderDate", &D::FirstReminderDate},
    {"secondreminderdate", "SecondReminderDate", &D::SecondReminderDate},
    {"collectiondate", "CollectionDate", &D::CollectionDate},
    {"duedate", "DueDate", &D::DueDate},
    {"paiddate", "PaidDate", &D::PaidDate},
    {"invoicenumber", "InvoiceNumber", &D::InvoiceNumber},
    {"referencenumber", "ReferenceNumber", &D::ReferenceNumber},
    {"status", "Status", &D::Status},
    {"overduefees", "OverdueFees", &D::OverdueFees},
}};

constexpr const char* kStatusMessages[kInvoiceStatusCount] = {
    "rsinvoicestatusunsent",         "rsinvoicestatussent",         "rsinvoicestatusfirstreminder",
    "rsinvoicestatussecondreminder", "rsinvoicestatusincollection", "rsinvoicestatuspaid",
    "rsinvoicestatusannulled",
};

// The status whose date a save fills, with that date.
TDateTime TInvoiceData::*StatusDate(int status) {
  switch (status) {
    case isSent:
      return &D::SendDate;
    case isFirstReminder:
      return &D::FirstReminderDate;
    case isSecondReminder:
      return &D::SecondReminderDate;
    case isInCollection:
      return &D::CollectionDate;
    case isPaid:
      return &D::PaidDate;
    default:
      return nullptr;
  }
}

int LineAmount(const TInvoiceItem& item, TInvoiceLineAmount amount) {
  switch (amount) {
    case ilaUnpaid:
      return item.Unpaid;
    case ilaPrice:
      return item.Price;
    case ilaPaid:
      return item.Paid;
  }
  return 0;
}

}  // namespace

QString InvoiceStatusText(int status) {
  if (status < 0 || status >= kInvoiceStatusCount) {
    return QString();
  }
  return Msg(kStatusMessages[status]);
}

TChangeFields InvoiceChangeFields() {
  // The captions of the invoice data page.
  const auto form = [](const char* text) { return TChangeCaptions::tr(text); };
  QStringList statuses;
  for (int status = 0; status < kInvoiceStatusCount; ++status) {
    statuses << InvoiceStatusText(status);
  }
  return {
      {"deleted", Msg("rschangedeleted"), cvkFlag, {}},
      {"name", form("Nimi"), cvkText, {}},
      {"address", form("Osoite"), cvkText, {}},
      {"phone", form("Puhelinnumero"), cvkText, {}},
      {"email", form("Sähköposti"), cvkText, {}},
      {"senddate", Msg("rschangesenddate"), cvkDate, {}},
      {"firstreminderdate", Msg("rschangefirstreminderdate"), cvkDate, {}},
      {"secondreminderdate", Msg("rschangesecondreminderdate"), cvkDate, {}},
      {"collectiondate", Msg("rschangecollectiondate"), cvkDate, {}},
      {"duedate", form("Eräpäivä"), cvkDate, {}},
      {"paiddate", form("Maksupäivä"), cvkDate, {}},
      {"invoicenumber", form("Laskun numero"), cvkText, {}},
      {"referencenumber", form("Viitenumero"), cvkText, {}},
      {"status", form("Tila"), cvkCode, statuses},
      {"overduefees", form("Huomautusmaksu ja korko"), cvkMoney, {}},
  };
}

TInvoiceItem OverdueFeeItem(int overdueFees) {
  return {Msg("rsoverduefees"), 1, overdueFees, overdueFees, 0, 0};
}

TInvoiceItems WithOverdueFeeLine(TInvoiceItems items, int overdueFees) {
  if (overdueFees > 0) {
    items.insert(items.begin(), OverdueFeeItem(overdueFees));
  }
  return items;
}

qint64 DivideRoundHalfEven(qint64 n, qint64 d) {
  qint64 quotient = n / d;
  const qint64 remainder = n % d;
  const qint64 twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice > d || (twice == d && quotient % 2 != 0)) {
    quotient += n < 0 ? -1 : 1;
  }
  return quotient;
}

qint64 InvoiceLinesTotal(const TInvoiceItems& items, TInvoiceLineAmount amount,
                         TPaymentTotalType type) {
  qint64 sum = 0;
  for (const TInvoiceItem& item : items) {
    const qint64 gross = static_cast<qint64>(item.Count) * 10000 * LineAmount(item, amount);
    // nearbyint rounds halves to even in the default rounding mode.
    const qint64 net = static_cast<qint64>(
        std::nearbyint(static_cast<double>(gross) / (item.VAT / 10000.0 + 1.0)));
    switch (type) {
      case pttTotalWithVAT:
        sum += gross;
        break;
      case pttTotalWithoutVAT:
        sum += net;
        break;
      case pttOnlyVATAmount:
        sum += gross - net;
        break;
    }
  }
  return DivideRoundHalfEven(sum, 10000);
}

// TInvoice ------------------------------------------------------------------

std::span<const TLoggedField<TInvoiceData>> TInvoice::LoggedFields() {
  return kFields;
}

TInvoice::TInvoice(TKuvoDatabase& database) : TLoggedRecord(database) {}

TInvoice::~TInvoice() {
  ReleaseQuietly();
}

std::unique_ptr<TInvoice> TInvoice::CreateNew(TKuvoDatabase& database, const TClient* client,
                                              const std::vector<int>& visitIds) {
  if (!client) {
    throw EKuvoError(QStringLiteral("Cannot create a new invoice for unspecified client"));
  }
  if (visitIds.empty()) {
    throw EKuvoError(QStringLiteral("Cannot create a new invoice for unspecified visits"));
  }
  std::unique_ptr<TInvoice> invoice(new TInvoice(database));
  invoice->m_createDate = KuvoClock::Now();
  invoice->m_changeDate = invoice->m_createDate;
  // The creation date is written with the row: the column's default would
  // be the engine's UTC time, a different day near midnight.
  database.Query(QStringLiteral("insert into Invoice (Deleted, ClientID, CreateDate, ChangeDate) "
                                "values (0, ") +
                 SqlInt(client->ID()) + QStringLiteral(", ") + SqlDate(invoice->m_createDate) +
                 QStringLiteral(", ") + SqlDate(invoice->m_changeDate) + QStringLiteral(")"));
  invoice->m_id = InsertedRecordId(database, "Invoice");
  // The snapshot holds the empty record, so the first entry records the
  // whole initial content.
  invoice->TakeSnapshot();
  invoice->m_clientId = client->ID();
  invoice->m_data.InvoiceNumber = invoice->m_id;
  invoice->m_data.Name = JoinNonEmpty(client->LastName(), client->FirstNames());
  invoice->m_data.Address = client->Address();
  invoice->m_data.Phone = client->Phone();
  invoice->m_data.Email = client->Email();
  invoice->m_modified = true;
  // One statement for all the links: the rows get their IDs in list order,
  // as with one insert per visit, but the file is written once.
  QStringList rows;
  for (const int visitId : visitIds) {
    rows << QLatin1Char('(') + SqlInt(invoice->m_id) + QStringLiteral(", ") + SqlInt(visitId) +
                QLatin1Char(')');
  }
  database.Query(QStringLiteral("insert into InvoiceItem (InvoiceID, VisitID) values ") +
                 rows.join(QStringLiteral(", ")));
  invoice->m_visitIds = visitIds;
  return invoice;
}

namespace {

// The columns a load reads, in the order ReadRow takes them, after the ID.
const QString kLoadColumns = QStringLiteral(
    "Deleted, CreateDate, ChangeDate, ClientID, Name, Address, Phone, Email, Status, SendDate, "
    "FirstReminderDate, SecondReminderDate, CollectionDate, DueDate, PaidDate, InvoiceNumber, "
    "ReferenceNumber, OverdueFees");

}  // namespace

std::unique_ptr<TInvoice> TInvoice::Load(TKuvoDatabase& database, int id) {
  return std::move(LoadMany(database, {id}).front());
}

std::vector<std::unique_ptr<TInvoice>> TInvoice::LoadMany(TKuvoDatabase& database,
                                                          const std::vector<int>& ids) {
  std::vector<std::unique_ptr<TInvoice>> invoices;
  if (ids.empty()) {
    return invoices;
  }
  QStringList idTexts;
  idTexts.reserve(static_cast<qsizetype>(ids.size()));
  for (const int id : ids) {
    idTexts << SqlInt(id);
  }
  const QString idList = idTexts.join(QLatin1Char(','));
  std::vector<std::unique_ptr<TInvoice>> read;
  QHash<int, size_t> indexOfId;
  for (bool row = database.Query(QStringLiteral("select ID, ") + kLoadColumns +
                                 QStringLiteral(" from Invoice where ID in (") + idList +
                                 QLatin1Char(')'));
       row; row = database.Next()) {
    read.push_back(std::unique_ptr<TInvoice>(new TInvoice(database)));
    read.back()->ReadRow();
    indexOfId.insert(read.back()->m_id, read.size() - 1);
  }
  for (bool row = database.Query(QStringLiteral("select InvoiceID, VisitID from InvoiceItem "
                                                "where InvoiceID in (") +
                                 idList + QStringLiteral(") order by ID"));
       row; row = database.Next()) {
    read[indexOfId.value(database.Fields(0).AsInteger())]->m_visitIds.push_back(
        database.Fields(1).AsInteger());
  }
  invoices.reserve(ids.size());
  for (const int id : ids) {
    const auto found = indexOfId.constFind(id);
    if (found == indexOfId.cend() || !read[*found]) {
      throw EKuvoError(QStringLiteral("Failed to find an existing invoice with ID ") + SqlInt(id));
    }
    invoices.push_back(std::move(read[*found]));
  }
  return invoices;
}

void TInvoice::ReadRow() {
  auto field = [this](int index) -> const TField& { return m_database.Fields(index + 1); };
  TInvoiceData data;
  data.Deleted = field(0).AsBoolean();
  m_createDate = DbToDate(field(1).AsString());
  m_changeDate = DbToDate(field(2).AsString());
  m_clientId = field(3).AsInteger();
  data.Name = field(4).AsString();
  data.Address = field(5).AsString();
  data.Phone = field(6).AsString();
  data.Email = field(7).AsString();
  data.Status = field(8).AsInteger();
  data.SendDate = DbToDate(field(9).AsString());
  data.FirstReminderDate = DbToDate(field(10).AsString());
  data.SecondReminderDate = DbToDate(field(11).AsString());
  data.CollectionDate = DbToDate(field(12).AsString());
  data.DueDate = DbToDate(field(13).AsString());
  data.PaidDate = DbToDate(field(14).AsString());
  data.InvoiceNumber = field(15).AsInteger();
  data.ReferenceNumber = field(16).AsString();
  data.OverdueFees = field(17).AsInteger();
  m_id = m_database.Fields(0).AsInteger();
  m_data = data;
  m_modified = false;
  TakeSnapshot();
}

std::unique_ptr<TVisit> TInvoice::Visit(int index) const {
  CheckRow(index, VisitCount());
  return TVisit::Load(m_database, m_visitIds[static_cast<size_t>(index)]);
}

TInvoiceItems TInvoice::Items() const {
  TInvoiceItems items;
  if (m_visitIds.empty()) {
    return items;
  }
  // One statement for all the visits instead of loading each record; the
  // lines come out the same.
  QStringList ids;
  for (const int visitId : m_visitIds) {
    ids << SqlInt(visitId);
  }
  m_database.Query(QStringLiteral("select ID, Description, Payment, Paid, PaymentVAT from Visit "
                                  "where ID in (") +
                   ids.join(QLatin1Char(',')) + QLatin1Char(')'));
  struct TVisitAmounts {
    QString description;
    int payment = 0;
    int paid = 0;
    int vat = 0;
  };
  QHash<int, TVisitAmounts> visits;
  if (m_database.RecordCount() > 0) {
    do {
      visits.insert(m_database.Fields(0).AsInteger(),
                    {m_database.Fields(1).AsString(), m_database.Fields(2).AsInteger(),
                     m_database.Fields(3).AsInteger(), m_database.Fields(4).AsInteger()});
    } while (m_database.Next());
  }
  for (const int visitId : m_visitIds) {
    const auto found = visits.constFind(visitId);
    if (found == visits.cend()) {
      throw EKuvoError(QStringLiteral("Failed to find an existing visit with ID ") +
                       SqlInt(visitId));
    }
    const TVisitAmounts& visit = *found;
    bool merged = false;
    for (TInvoiceItem& item : items) {
      if (item.Description == visit.description && item.Price == visit.payment &&
          item.Paid == visit.paid && item.VAT == visit.vat) {
        ++item.Count;
        merged = true;
        break;
      }
    }
    if (!merged) {
      items.push_back(
          {visit.description, 1, visit.payment, visit.payment - visit.paid, visit.paid, visit.vat});
    }
  }
  return items;
}

qint64 TInvoice::OpenTotal(TPaymentTotalType type) const {
  return InvoiceLinesTotal(Items(), ilaUnpaid, type);
}

qint64 TInvoice::OriginalTotal(TPaymentTotalType type) const {
  return InvoiceLinesTotal(Items(), ilaPrice, type);
}

qint64 TInvoice::PaidTotal(TPaymentTotalType type) const {
  return InvoiceLinesTotal(Items(), ilaPaid, type);
}

void TInvoice::FillStatusDate() {
  if (TDateTime TInvoiceData::*date = StatusDate(m_data.Status)) {
    if (!IsDateSet(m_data.*date)) {
      m_data.*date = KuvoClock::Now();
    }
  }
}

bool TInvoice::Save() {
  FillStatusDate();
  if (m_id == -1) {
    throw EKuvoError(QStringLiteral(
        "Cannot save uncreated invoice (in other words, creating the record failed in the first "
        "place)"));
  }
  const TDateTime changeDate = KuvoClock::Now();
  const TInvoiceData& d = m_data;
  const QString sql =
      QStringLiteral("update Invoice set Deleted=0, ChangeDate=") + SqlDate(changeDate) +
      QStringLiteral(", Name=") + SqlText(d.Name) + QStringLiteral(", Address=") +
      SqlText(d.Address) + QStringLiteral(", Phone=") + SqlText(d.Phone) +
      QStringLiteral(", Email=") + SqlText(d.Email) + QStringLiteral(", SendDate=") +
      SqlDate(d.SendDate) + QStringLiteral(", FirstReminderDate=") + SqlDate(d.FirstReminderDate) +
      QStringLiteral(", SecondReminderDate=") + SqlDate(d.SecondReminderDate) +
      QStringLiteral(", CollectionDate=") + SqlDate(d.CollectionDate) +
      QStringLiteral(", DueDate=") + SqlDate(d.DueDate) + QStringLiteral(", PaidDate=") +
      SqlDate(d.PaidDate) + QStringLiteral(", InvoiceNumber=") + SqlInt(d.InvoiceNumber) +
      QStringLiteral(", ReferenceNumber=") + SqlText(d.ReferenceNumber) +
      QStringLiteral(", Status=") + SqlInt(d.Status) + QStringLiteral(", OverdueFees=") +
      SqlText(SqlInt(d.OverdueFees)) + QStringLiteral(" where ID=") + SqlInt(m_id);
  // A paid invoice and its paid visits are written together.
  TTransaction transaction(m_database);
  const bool saved = m_database.Query(sql);
  m_changeDate = changeDate;
  if (!saved) {
    return false;
  }
  if (d.Status == isPaid) {
    m_database.Query(QStringLiteral("update Visit set Paid=Payment, PaidDate=") +
                     SqlDate(d.PaidDate) +
                     QStringLiteral(" where ID in (select VisitID from InvoiceItem where "
                                    "InvoiceID = ") +
                     SqlInt(m_id) + QLatin1Char(')'));
  }
  transaction.Commit();
  m_modified = false;
  m_data.Deleted = false;
  Written();
  return true;
}

std::vector<TInvoiceData> TInvoice::MarkPaid(TKuvoDatabase& database,
                                             const std::vector<TPaidMarking>& markings) {
  std::vector<TInvoiceData> before;
  if (markings.empty()) {
    return before;
  }
  std::vector<int> ids;
  ids.reserve(markings.size());
  for (const TPaidMarking& marking : markings) {
    ids.push_back(marking.invoiceId);
  }
  TTransaction transaction(database);
  std::vector<std::unique_ptr<TInvoice>> invoices = LoadMany(database, ids);
  const TDateTime changeDate = KuvoClock::Now();
  // What Save and Release would write for each invoice, in order: the
  // paid date (the status date rule), the row, its visits, its entry.
  QStringList markingRows;
  QStringList entryRows;
  before.reserve(invoices.size());
  for (size_t i = 0; i < invoices.size(); ++i) {
    TInvoice& invoice = *invoices[i];
    before.push_back(invoice.m_data);
    invoice.SetStatus(isPaid);
    invoice.SetPaidDate(markings[i].paidDate);
    invoice.FillStatusDate();
    invoice.m_data.Deleted = false;
    markingRows << QLatin1Char('(') + SqlInt(invoice.m_id) + QStringLiteral(", ") +
                       SqlDate(invoice.m_data.PaidDate) + QStringLiteral(", ") +
                       SqlInt(static_cast<qint64>(i)) + QLatin1Char(')');
    const TChangeDocument document = invoice.PendingChanges();
    if (!document.IsEmpty()) {
      entryRows << QLatin1Char('(') + SqlInt(invoice.m_id) + QStringLiteral(", ") +
                       SqlText(document.ToXml()) + QLatin1Char(')');
    }
  }
  database.Exec(
      QStringLiteral("create temporary table if not exists PaidMarking (InvoiceID "
                     "INTEGER PRIMARY KEY, PaidDate TEXT, Seq INTEGER)"));
  database.Exec(QStringLiteral("delete from temp.PaidMarking"));
  // Many rows to a statement: the statements, not the rows, are what cost.
  constexpr qsizetype kRowsPerStatement = 500;
  for (qsizetype at = 0; at < markingRows.size(); at += kRowsPerStatement) {
    database.Exec(QStringLiteral("insert or replace into temp.PaidMarking (InvoiceID, PaidDate, "
                                 "Seq) values ") +
                  markingRows.mid(at, kRowsPerStatement).join(QStringLiteral(", ")));
  }
  database.Exec(QStringLiteral("update Invoice set Deleted=0, ChangeDate=") + SqlDate(changeDate) +
                QStringLiteral(", Status=") + SqlInt(isPaid) +
                QStringLiteral(", PaidDate=(select PaidDate from temp.PaidMarking where "
                               "InvoiceID = Invoice.ID) where ID in (select InvoiceID from "
                               "temp.PaidMarking)"));
  // A visit takes the paid date of the last of its invoices marked, as
  // saving the invoices one after another would leave it.
  // The visits are found from the marked invoices ("cross join" keeps that
  // order): the engine would otherwise read every invoice line there is.
  database.Exec(QStringLiteral(
      "update Visit set Paid=Payment, PaidDate=(select PaidMarking.PaidDate from InvoiceItem "
      "inner join temp.PaidMarking on PaidMarking.InvoiceID = InvoiceItem.InvoiceID where "
      "InvoiceItem.VisitID = Visit.ID order by PaidMarking.Seq desc limit 1) where ID in (select "
      "InvoiceItem.VisitID from temp.PaidMarking cross join InvoiceItem on "
      "InvoiceItem.InvoiceID = PaidMarking.InvoiceID)"));
  for (qsizetype at = 0; at < entryRows.size(); at += kRowsPerStatement) {
    database.Exec(QStringLiteral("insert into InvoiceChangeLog (InvoiceID, Data) values ") +
                  entryRows.mid(at, kRowsPerStatement).join(QStringLiteral(", ")));
  }
  database.Exec(QStringLiteral("delete from temp.PaidMarking"));
  transaction.Commit();
  for (const auto& invoice : invoices) {
    invoice->m_changeDate = changeDate;
    invoice->Forget();  // saved and logged
  }
  return before;
}

bool TInvoice::Delete() {
  return MarkDeleted("Invoice", "Cannot delete unsaved invoice");
}
