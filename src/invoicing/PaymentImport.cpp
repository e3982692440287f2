/*
 * Imports bank payment rows and marks the matching open invoices as paid. The Load functions read
 * a bank file or delimited lines into m_rows, keeping each row as editable text. Decide matches
 * every row against all open invoices, which are read in one statement and keyed by reference. For
 * each row it produces one of three decisions: leave the row alone, show a result message, or mark
 * the invoice. Preview only writes those messages. MarkPaid runs the matching again and marks
 * invoices in groups, each group in its own transaction. Within that transaction it rechecks each
 * invoice's status and records its state before marking, so that UndoLastMarking can restore it.
 */
#include "invoicing/PaymentImport.h"

#include "foundation/Clock.h"
#include "foundation/DecimalNumber.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Amounts.h"
#include "invoicing/Invoice.h"
#include "invoicing/ReferenceNumber.h"
#include "records/Visit.h"
#include "storage/KuvoDatabase.h"
#include "storage/Transaction.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <iterator>

namespace {

// The reference year for two-digit years, both when reading files and when parsing dates typed
// into rows.
int CurrentYear() {
  return KuvoClock::Today().ToQDate().year();
}

// An open invoice as the matching needs it, read with all others in one
// statement.
struct TOpenInvoice {
  int id = 0;
  int number = 0;
  QString name;
  int status = 0;
  // In hundredths, and compared exactly with a row's parsed amount.
  qint64 due = 0;  // open total with VAT plus overdue fees
};

// Every open (neither paid nor annulled), undeleted invoice by the match key
// of its reference. The open total with VAT of an invoice is the sum of its
// visits' unpaid amounts (each line's gross is an exact multiple of its
// unpaid amount).
QMultiHash<QString, TOpenInvoice> OpenInvoicesByReference(TKuvoDatabase& database) {
  QMultiHash<QString, TOpenInvoice> invoices;
  // row tells whether a current result row exists; Next moves to the following one.
  bool row = database.Query(QStringLiteral(
      "select Invoice.ID, Invoice.InvoiceNumber, Invoice.Name, Invoice.Status, "
      "Invoice.ReferenceNumber, cast(Invoice.OverdueFees as integer) + coalesce((select "
      "sum(Visit.Payment - Visit.Paid) from InvoiceItem inner join Visit on Visit.ID = "
      "InvoiceItem.VisitID where InvoiceItem.InvoiceID = Invoice.ID), 0) from Invoice where "
      "Invoice.Deleted=0 and (Invoice.Status<5 Or Invoice.Status>6)"));
  for (; row; row = database.Next()) {
    const QString key = ReferenceMatchKey(database.Fields(4).AsString());
    // An invoice whose reference gives no match key can never be matched.
    if (key.isEmpty()) {
      continue;
    }
    // Several invoices may share one key; Decide treats that case as ambiguous.
    invoices.insert(key, {database.Fields(0).AsInteger(), database.Fields(1).AsInteger(),
                          database.Fields(2).AsString(), database.Fields(3).AsInteger(),
                          database.Fields(5).AsInt64()});
  }
  return invoices;
}

// Makes a name fit on one result line. For example, "A\r\nB  C" becomes "A B C".
QString OneLine(QString text) {
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.remove(QLatin1Char('\r'));
  return text.simplified();
}

}  // namespace

// What marking does with one row.
struct TPaymentImport::TDecision {
  // dkLeave keeps the row's current result, dkResult replaces it with a message, and dkMark marks
  // decision.invoice as paid.
  enum TKind { dkLeave, dkResult, dkMark };
  TKind kind = dkLeave;
  QString result;
  TOpenInvoice invoice;
  TDateTime paidDate;
};

QString PaymentDateText(TDateTime date) {
  return DateToText(date);
}

std::optional<TDateTime> ParsePaymentDate(const QString& text, int referenceYear) {
  const QString trimmed = text.trimmed();
  const QLocale locale;
  const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
  QStringList formats{shortFormat};
  // A two-digit-year variant of the locale's short format is added, then the fixed "d.M" forms are
  // tried. The first format that parses wins.
  if (shortFormat.contains(QLatin1String("yyyy"))) {
    formats << QString(shortFormat).replace(QLatin1String("yyyy"), QLatin1String("yy"));
  }
  formats << QStringLiteral("d.M.yyyy") << QStringLiteral("d.M.yy");
  for (const QString& format : formats) {
    QDate date = locale.toDate(trimmed, format);
    if (!date.isValid()) {
      continue;
    }
    if (!format.contains(QLatin1String("yyyy"))) {
      // Two digits of the year: the year in the window, not 19yy.
      const int year = referenceYear - referenceYear % 100 + date.year() % 100;
      date = date.addYears(year > referenceYear + 49   ? year - 100 - date.year()
                           : year < referenceYear - 50 ? year + 100 - date.year()
                                                       : year - date.year());
    }
    return TDateTime::FromQDate(date);
  }
  return std::nullopt;
}

TPaymentImport::TPaymentImport() : m_rows(4) {}

void TPaymentImport::AddRows(int count) {
  m_rows.resize(m_rows.size() + static_cast<size_t>(count));
}

bool TPaymentImport::LoadFile(const QString& path, const TBankFileFormat& format) {
  return LoadBytes(ReadBankFileBytes(path), format);
}

bool TPaymentImport::LoadBytes(const QByteArray& bytes, const TBankFileFormat& format) {
  return ShowLoaded(ReadBankFile(bytes, format, CurrentYear()));
}

bool TPaymentImport::LoadLines(const QStringList& lines, const TBankFileFormat& format) {
  return ShowLoaded(ReadDelimitedLines(lines, format, CurrentYear()));
}

bool TPaymentImport::ShowLoaded(const TBankFileContent& content) {
  // Loading replaces every row. A row the reader blocked carries the reader's message as its
  // result and is flagged, so that Decide leaves it alone.
  m_rows.clear();
  m_rows.reserve(content.payments.size());
  for (const TBankPayment& payment : content.payments) {
    m_rows.push_back({PaymentDateText(payment.date), MoneyText(payment.cents), payment.reference,
                      payment.blockedResult, !payment.blockedResult.isEmpty()});
  }
  for (const QString& problem : content.problems) {
    ShowMessage(problem);
  }
  // Each problem has already been shown by this point. With no payment rows, the load counts as
  // failed.
  if (m_rows.empty()) {
    ShowMessage(Msg("rsnodatainimportfile"));
    return false;
  }
  return true;
}

std::vector<TPaymentImport::TDecision> TPaymentImport::Decide(TKuvoDatabase& database) const {
  const int currentYear = CurrentYear();
  const QMultiHash<QString, TOpenInvoice> open = OpenInvoicesByReference(database);
  // Invoices marked by an earlier row are no longer open for the later ones.
  QSet<int> marked;
  // One decision per row, at the same index as in m_rows.
  std::vector<TDecision> decisions(m_rows.size());
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const TPaymentRow& row = m_rows[i];
    TDecision& decision = decisions[i];
    const QString key = ReferenceMatchKey(row.reference);
    // A blocked row, or one with no usable reference, stays dkLeave and keeps its current result.
    if (row.blocked || key.isEmpty()) {
      continue;
    }
    decision.kind = TDecision::dkResult;
    // An empty date is allowed, and paidDate then stays unset.
    if (!row.date.trimmed().isEmpty()) {
      const auto date = ParsePaymentDate(row.date, currentYear);
      if (!date) {
        decision.result = Msg("rsinvaliddate");
        continue;
      }
      decision.paidDate = *date;
    }
    std::vector<TOpenInvoice> candidates;
    bool markedEarlier = false;
    // A multi-hash keeps equal keys together, so this loop visits every invoice stored under the
    // key.
    for (auto it = open.constFind(key); it != open.cend() && it.key() == key; ++it) {
      if (marked.contains(it->id)) {
        markedEarlier = true;
      } else {
        candidates.push_back(*it);
      }
    }
    if (candidates.empty()) {
      decision.result = Msg(markedEarlier ? "rsmarkedaspaidearlier" : "rsinvoicenotfound");
      continue;
    }
    // With two or more unmarked invoices under one reference, no row is guessed at.
    if (candidates.size() > 1) {
      decision.result = Msg("rsmultipleinvoiceswithsamereferencenumber");
      continue;
    }
    const TOpenInvoice& invoice = candidates.front();
    // Only statuses from isSent through isInCollection can be paid by import.
    if (invoice.status < isSent || invoice.status > isInCollection) {
      decision.result = Fmt(Msg("rsinvoiceinwrongstate"), {InvoiceStatusText(invoice.status)});
      continue;
    }
    // An empty amount skips the check. Otherwise the amount must equal invoice.due exactly: a due
    // of 12345 needs a text that parses to 12345 hundredths.
    if (!row.amount.trimmed().isEmpty()) {
      const std::optional<qint64> amount = ParseHundredths(row.amount, drExact);
      if (!amount) {
        decision.result = Msg("rsinvoiceamountinvalid");
        continue;
      }
      if (*amount != invoice.due) {
        decision.result = Msg("rsinvoiceamountdoesnotmatch");
        continue;
      }
    }
    decision.kind = TDecision::dkMark;
    decision.invoice = invoice;
    decision.result =
        Fmt(Msg("rspaymentwillmark"), {QString::number(invoice.number), OneLine(invoice.name),
                                       MoneyText(invoice.due), InvoiceStatusText(invoice.status)});
    // A later row with the same reference will find this invoice marked and get "marked earlier".
    marked.insert(invoice.id);
  }
  return decisions;
}

int TPaymentImport::Preview(TKuvoDatabase& database) {
  const std::vector<TDecision> decisions = Decide(database);
  int marking = 0;
  for (size_t i = 0; i < decisions.size(); ++i) {
    // dkLeave rows keep their result, for example the reader's message on a blocked row.
    if (decisions[i].kind != TDecision::dkLeave) {
      m_rows[i].result = decisions[i].result;
    }
    marking += decisions[i].kind == TDecision::dkMark ? 1 : 0;
  }
  return marking;
}

int TPaymentImport::MarkPaid(TKuvoDatabase& database, const TRowReport& report) {
  // The matching is redone against the database as it is now, not reused from Preview.
  std::vector<TDecision> decisions = Decide(database);
  // What marking changes, for the undo: the invoices' status and paid date
  // and their visits' paid amounts and dates. Only what was committed is
  // kept.
  std::vector<TMarkedInvoice> committed;
  int count = 0;
  // Writes a row's final result and reports it. It is called only after the row's group has been
  // committed.
  const auto finishRow = [&](size_t row) {
    const TDecision& decision = decisions[row];
    if (decision.kind == TDecision::dkResult) {
      m_rows[row].result = decision.result;
    } else if (decision.kind == TDecision::dkMark) {
      m_rows[row].result = Msg("rsinvoicemarkedaspaid");
      ++count;
    }
    if (report) {
      report(row);
    }
  };
  try {
    size_t next = 0;
    while (next < decisions.size()) {
      // Rows up to the next kMarkingsPerCommit invoices; their results are
      // final once their marking is committed.
      size_t end = next;
      std::vector<size_t> marks;
      // Scans rows until m_markingsPerCommit marks are collected; end is one past the last row
      // scanned. With a limit of 2 and rows [mark, result, mark, mark], the first group is rows
      // 0–2 and the second is row 3.
      for (; end < decisions.size() && marks.size() < m_markingsPerCommit; ++end) {
        if (decisions[end].kind == TDecision::dkMark) {
          marks.push_back(end);
        }
      }
      if (!marks.empty()) {
        // MarkInvoices may turn a dkMark decision into dkResult in place, so finishRow reads the
        // decisions after this call.
        std::vector<TMarkedInvoice> group = MarkInvoices(database, decisions, marks);
        std::move(group.begin(), group.end(), std::back_inserter(committed));
      }
      for (; next < end; ++next) {
        finishRow(next);
      }
    }
  } catch (...) {
    // Groups committed before the failure stay available for undo. If nothing was committed, the
    // previous m_lastMarking is kept, and rows of the failing group get no new result.
    if (!committed.empty()) {
      m_lastMarking = std::move(committed);
    }
    throw;
  }
  if (!committed.empty()) {
    m_lastMarking = std::move(committed);
  }
  return count;
}

std::vector<TPaymentImport::TMarkedInvoice> TPaymentImport::MarkInvoices(
    TKuvoDatabase& database, std::vector<TDecision>& decisions, const std::vector<size_t>& marks) {
  std::vector<int> ids;
  for (const size_t row : marks) {
    ids.push_back(decisions[row].invoice.id);
  }
  TTransaction transaction(database);
  // Another program may have marked or changed an invoice since the rows
  // were matched: only the ones still open are marked now, the others get
  // the result their state gives.
  QHash<int, int> openNow;  // ID -> status
  // An ID missing from openNow is deleted or no longer exists.
  database.ForEachRow(
      TSqlStatement(QStringLiteral("select ID, Status from Invoice where Deleted=0 and ID in ")) +
          SqlIdList(database.Engine(), ids),
      [&openNow](const TRowFields& row) {
        openNow.insert(row.Fields(0).AsInteger(), row.Fields(1).AsInteger());
      });
  std::vector<TInvoice::TPaidMarking> markings;
  QHash<int, size_t> markedIndex;
  ids.clear();
  for (const size_t row : marks) {
    TDecision& decision = decisions[row];
    const auto status = openNow.constFind(decision.invoice.id);
    if (status == openNow.cend() || *status == isAnnulled) {
      decision.kind = TDecision::dkResult;
      decision.result = Msg("rsinvoicenotfound");
    } else if (*status == isPaid) {
      decision.kind = TDecision::dkResult;
      decision.result = Msg("rsmarkedaspaidearlier");
    } else if (*status < isSent || *status > isInCollection) {
      decision.kind = TDecision::dkResult;
      decision.result = Fmt(Msg("rsinvoiceinwrongstate"), {InvoiceStatusText(*status)});
    } else {
      // The same index addresses both markings and marked for this invoice.
      markedIndex.insert(decision.invoice.id, markings.size());
      markings.push_back({decision.invoice.id, decision.paidDate});
      ids.push_back(decision.invoice.id);
    }
  }
  std::vector<TMarkedInvoice> marked(markings.size());
  if (markings.empty()) {
    return marked;
  }
  // The visits' paid amounts before marking.
  database.ForEachRow(
      TSqlStatement(QStringLiteral("select InvoiceItem.InvoiceID, Visit.ID, Visit.Paid, "
                                   "Visit.PaidDate from InvoiceItem inner join Visit on Visit.ID = "
                                   "InvoiceItem.VisitID where InvoiceItem.InvoiceID in ")) +
          SqlIdList(database.Engine(), ids) + TSqlStatement(QStringLiteral(" order by InvoiceItem.ID")),
      [&](const TRowFields& row) {
        const auto index = markedIndex.constFind(row.Fields(0).AsInteger());
        if (index != markedIndex.cend()) {
          marked[*index].visits.push_back({row.Fields(1).AsInteger(), row.Fields(2).AsInteger(),
                                           DbToDate(row.Fields(3).AsString())});
        }
      });
  // before[i] is read alongside markings[i], so one entry per marking in the same order is relied
  // on.
  const std::vector<TInvoiceData> before = TInvoice::MarkPaid(database, markings);
  for (size_t i = 0; i < marked.size(); ++i) {
    marked[i].id = markings[i].invoiceId;
    marked[i].status = before[i].Status;
    marked[i].paidDate = before[i].PaidDate;
  }
  // The group's before-state is returned only after it has been committed.
  transaction.Commit();
  return marked;
}

int TPaymentImport::UndoLastMarking(TKuvoDatabase& database) {
  if (m_lastMarking.empty()) {
    return 0;
  }
  // Restoring every invoice and visit is one transaction. m_lastMarking is cleared only after
  // Commit, so an undo that throws can be run again.
  TTransaction transaction(database);
  for (const TMarkedInvoice& before : m_lastMarking) {
    std::unique_ptr<TInvoice> invoice = TInvoice::Load(database, before.id);
    ChangeWithChangeLog(database, *invoice, [&invoice, &before] {
      invoice->SetStatus(before.status);
      invoice->SetPaidDate(before.paidDate);
      invoice->Save();
    });
    for (const TVisitBefore& visitBefore : before.visits) {
      std::unique_ptr<TVisit> visit = TVisit::Load(database, visitBefore.id);
      ChangeWithChangeLog(database, *visit, [&visit, &visitBefore] {
        visit->SetPaid(visitBefore.paid);
        visit->SetPaidDate(visitBefore.paidDate);
        visit->Save();
      });
    }
  }
  transaction.Commit();
  const int count = static_cast<int>(m_lastMarking.size());
  m_lastMarking.clear();
  return count;
}

// Gives the caller only the IDs of the marked invoices and their visits, not the state stored for
// undo.
std::vector<TPaymentImport::TMarked> TPaymentImport::LastMarking() const {
  std::vector<TMarked> marked;
  marked.reserve(m_lastMarking.size());
  for (const TMarkedInvoice& invoice : m_lastMarking) {
    TMarked entry{invoice.id, {}};
    for (const TVisitBefore& visit : invoice.visits) {
      entry.visitIds.push_back(visit.id);
    }
    marked.push_back(std::move(entry));
  }
  return marked;
}

// The header comes first, then one line per row. Fields are separated by tabs and lines by "\n".
QString TPaymentImport::ClipboardText(const QStringList& header) const {
  QStringList lines;
  lines << header.join(QLatin1Char('\t'));
  for (const TPaymentRow& row : m_rows) {
    lines << QStringList{row.date, row.amount, row.reference, row.result}.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n'));
}
