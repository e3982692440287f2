// kuvo-cli invoice-create, invoice-show, invoice-status, export-invoices,
// export-clients, import-payments and monthly.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/RecordCliSupport.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "invoicing/Amounts.h"
#include "invoicing/CsvExport.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "invoicing/Invoices.h"
#include "invoicing/PaymentImport.h"
#include "printouts/MonthlyReport.h"
#include "records/Clients.h"
#include "storage/KuvoDatabase.h"
#include "storage/Settings.h"
#include "session/Session.h"

#include <QFile>

#include <array>

namespace {

// Status names on the command line, in status order.
constexpr const char* kStatusNames[kInvoiceStatusCount] = {
    "unsent", "sent", "firstreminder", "secondreminder", "incollection", "paid", "annulled"};
// Names in TInvoiceSearchStatus order. ChoiceIndex returns a position that is cast straight to
// that type, so the order must match. "all" is the default of --status.
constexpr const char* kSearchStatusNames[kInvoiceSearchStatusCount] = {
    "open", "all", "unsent", "sent", "overduesent", "reminded", "incollection", "paid"};

// Tries the names first, then a plain number below count. With the seven status names, "paid" and
// "5" both give 5. "7" and "Paid" both throw, because names compare case-sensitively.
int ChoiceIndex(const QString& value, const char* const* names, int count, const QString& what) {
  for (int i = 0; i < count; ++i) {
    if (value == QLatin1String(names[i])) {
      return i;
    }
  }
  bool ok = false;
  const int number = value.toInt(&ok);
  if (ok && number >= 0 && number < count) {
    return number;
  }
  throw EKuvoError(QStringLiteral("Unknown ") + what + QStringLiteral(": ") + value);
}

void PrintInvoice(const TInvoice& invoice) {
  // Shared by invoice-create and invoice-show. The status is printed as its number and then its
  // text, so a script can read either. The totals are printed as the invoice returns them; the
  // command descriptions give them in cents.
  Out() << "id: " << invoice.ID() << '\n'
        << "invoicenumber: " << invoice.InvoiceNumber() << '\n'
        << "referencenumber: " << invoice.ReferenceNumber() << '\n'
        << "duedate: " << DateToDbOrDash(invoice.DueDate()) << '\n'
        << "clientid: " << invoice.ClientID() << '\n'
        << "name: " << OneLine(invoice.Name()) << '\n'
        << "status: " << invoice.Status() << ' ' << invoice.StatusText() << '\n'
        << "visits: " << invoice.VisitCount() << '\n'
        << "total: " << invoice.OpenTotal(pttTotalWithVAT) << '\n'
        << "totalwithoutvat: " << invoice.OpenTotal(pttTotalWithoutVAT) << '\n'
        << "totalvat: " << invoice.OpenTotal(pttOnlyVATAmount) << '\n'
        << "originaltotal: " << invoice.OriginalTotal(pttTotalWithVAT) << '\n'
        << "paidtotal: " << invoice.PaidTotal(pttTotalWithVAT) << '\n'
        << "overduefees: " << invoice.OverdueFees() << '\n';
}

int RunInvoiceCreate(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "\"Tee lasku\": invoices the client's (or its guardian's) uninvoiced visits and those of "
      "the clients in the payer's care, saves the new invoice and prints it (amounts in cents). "
      "With no such visit prints \"Ei laskutettavia käyntejä\" and exits with 3."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("client", "The client.", "ID"));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // Without --client, ParseId receives an empty string.
    const int clientId = ParseId(parser.value(QStringLiteral("client")), QStringLiteral("client"));
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TSession session(*database);
    // A null result means there were no visits to invoice; the descriptions say the message then
    // goes to standard error.
    std::unique_ptr<TInvoice> invoice = session.CreateInvoice(clientId);
    // Exit code 3 sets "nothing to invoice" apart from argument errors (2) and a database that
    // cannot be opened (1).
    if (!invoice) {
      return 3;  // the message went to standard error
    }
    PrintInvoice(*invoice);
    Out().flush();
    return 0;
  });
}

int RunInvoiceShow(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Prints an invoice, its lines (description, count, price, unpaid, paid in cents, VAT in "
      "hundredths of a percent; the overdue-fee line first) and, with --history, its change "
      "history."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("history", "Print the change history too."));
  parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("The invoice."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    const int id = ParseId(parser.positionalArguments().value(0), QStringLiteral("invoice"));
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    auto invoice = TInvoice::Load(*database, id);
    PrintInvoice(*invoice);
    // The deleted flag is printed as 1 or 0, not as text.
    Out() << "deleted: " << (invoice->Deleted() ? 1 : 0) << '\n'
          << "senddate: " << DateToDbOrDash(invoice->SendDate()) << '\n'
          << "paiddate: " << DateToDbOrDash(invoice->PaidDate()) << '\n';
    // The overdue fees are turned into a line of their own, printed before the item lines. Each
    // line has six tab-separated columns.
    for (const TInvoiceItem& item : WithOverdueFeeLine(invoice->Items(), invoice->OverdueFees())) {
      Out() << "line: " << OneLine(item.Description) << '\t' << item.Count << '\t' << item.Price
            << '\t' << item.Unpaid << '\t' << item.Paid << '\t' << item.VAT << '\n';
    }
    if (parser.isSet(QStringLiteral("history"))) {
      const auto& changes = invoice->ChangeList();
      PrintChangeEntries(std::vector<TChangeEntry>(changes.begin(), changes.end()));
    }
    Out().flush();
    return 0;
  });
}

int RunInvoiceStatus(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Sets an invoice's status as the invoice list's \"Tila\" menu does and saves it at once "
      "(the date of the status is filled when empty; a paid invoice marks its visits paid). "
      "STATUS: unsent, sent, firstreminder, secondreminder, incollection, paid, annulled or "
      "0-6."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("paid-date", "The paid date for status paid (yyyy-mm-dd).", "DATE"));
  parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("The invoice."));
  parser.addPositionalArgument(QStringLiteral("STATUS"), QStringLiteral("The new status."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    const QStringList positional = parser.positionalArguments();
    const int id = ParseId(positional.value(0), QStringLiteral("invoice"));
    // The status is given by name or as 0 to 6. "incollection" and "4" set the same status.
    const int status = ChoiceIndex(positional.value(1), kStatusNames, kInvoiceStatusCount,
                                   QStringLiteral("status"));
    // The paid date is parsed before the database is opened, so a bad date changes nothing.
    const TDateTime paidDate = DateOption(parser, QStringLiteral("paid-date"));
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    // The status, its date, the paid visits and the change-log entry are
    // one transaction.
    TSession session(*database);
    // Changes and saves the invoice in a single call. Nothing more is saved here.
    session.SetInvoiceStatus(id, status, paidDate);
    // Echoes the ID and the new status text, tab-separated.
    Out() << id << '\t' << InvoiceStatusText(status) << '\n';
    Out().flush();
    return 0;
  });
}

// The position of the --charset word is cast to TExportCharset, so cp1252 becomes 0 and utf8
// becomes 1. An unknown word throws before anything is written.
void WriteOutput(const QCommandLineParser& parser, const QString& text) {
  const TExportCharset charset = static_cast<TExportCharset>(ChoiceIndex(
      parser.value(QStringLiteral("charset")), std::array<const char*, 2>{"cp1252", "utf8"}.data(),
      2, QStringLiteral("charset")));
  const QByteArray bytes = EncodeExport(text, charset);
  // With --output, the bytes go to the file and only the done message goes to standard error.
  // Standard output stays empty.
  if (parser.isSet(QStringLiteral("output"))) {
    WriteExportFile(parser.value(QStringLiteral("output")), bytes);
    Err() << Msg("rsexportdone") << '\n';
    Err().flush();
  } else {
    // Without --output, the encoded bytes are written through a QFile opened on stdout. A failed
    // or short write throws EKuvoError.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
      throw EKuvoError(QStringLiteral("Cannot write to standard output"));
    }
  }
}

// Both CSV commands use these options. --charset defaults to cp1252.
QList<QCommandLineOption> ExportOptions() {
  return {CliOption("title", "Write the title line."),
          QCommandLineOption(QStringLiteral("charset"), QStringLiteral("cp1252 (default) or utf8."),
                             QStringLiteral("SET"), QStringLiteral("cp1252")),
          CliOption("output", "The file to write (default: standard output).", "FILE")};
}

int RunExportInvoices(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Writes the invoices of a search (newest first, as the invoice list starts) as CSV, in "
      "one of the three layouts of \"Vie tietoja...\". Without terms every invoice that is not "
      "deleted is written."));
  AddDatabaseOption(parser);
  parser.addOptions(ExportOptions());
  parser.addOptions({
      QCommandLineOption(QStringLiteral("layout"),
                         QStringLiteral("grouped (by VAT, default), items or summary."),
                         QStringLiteral("LAYOUT"), QStringLiteral("grouped")),
      QCommandLineOption(QStringLiteral("status"),
                         QStringLiteral("open, all (default), unsent, sent, overduesent, "
                                        "reminded, incollection or paid."),
                         QStringLiteral("STATUS"), QStringLiteral("all")),
      CliOption("name", "A prefix of the client's name.", "TEXT"),
      CliOption("client", "Only the invoices addressed to this client.", "ID"),
      CliOption("reference", "The reference number without blanks.", "TEXT"),
      CliOption("include-deleted", "Include deleted invoices."),
  });
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // Layout and status are resolved before the database is opened, so a misspelled value fails
    // early. Their positions are cast to the enum types.
    const auto layout = static_cast<TInvoiceExportLayout>(
        ChoiceIndex(parser.value(QStringLiteral("layout")),
                    std::array<const char*, 3>{"grouped", "items", "summary"}.data(), 3,
                    QStringLiteral("layout")));
    const auto status = static_cast<TInvoiceSearchStatus>(
        ChoiceIndex(parser.value(QStringLiteral("status")), kSearchStatusNames,
                    kInvoiceSearchStatusCount, QStringLiteral("status")));
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TInvoices invoices(*database);
    // The search terms are cleared first, then only the given ones are set. The client filter is
    // set only with --client.
    invoices.Clear();
    invoices.SetStatus(status);
    invoices.SetName(parser.value(QStringLiteral("name")));
    invoices.SetReferenceNumber(parser.value(QStringLiteral("reference")));
    invoices.SetIncludeDeleted(parser.isSet(QStringLiteral("include-deleted")));
    if (parser.isSet(QStringLiteral("client"))) {
      invoices.SetClientID(
          ParseId(parser.value(QStringLiteral("client")), QStringLiteral("client")));
    }
    // Sorted by creation date in descending order, so the newest invoice comes first.
    invoices.Search(istCreateDate, false);
    WriteOutput(parser, InvoiceExportText(*database, invoices, layout,
                                          parser.isSet(QStringLiteral("title"))));
    return 0;
  });
}

int RunExportClients(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Writes chosen contact fields of the clients of a search (by name) as CSV, as the client "
      "list's \"Vie tietoja...\" does; clients without any chosen data are left out."));
  AddDatabaseOption(parser);
  parser.addOptions(ExportOptions());
  parser.addOptions({
      QCommandLineOption(QStringLiteral("fields"),
                         QStringLiteral("Comma-separated: name, email (default), phone, address."),
                         QStringLiteral("LIST"), QStringLiteral("email")),
      CliOption("name", "A prefix of the client's name.", "TEXT"),
      CliOption("show-deleted", "Include deleted clients."),
  });
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    QList<int> fields;
    // For example, "--fields name, phone,," splits into "name" and " phone". Empty parts are
    // skipped and trimming gives indexes 0 and 2. Repeated names are kept.
    for (const QString& name :
         parser.value(QStringLiteral("fields")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      fields << ChoiceIndex(name.trimmed(),
                            std::array<const char*, 4>{"name", "email", "phone", "address"}.data(),
                            4, QStringLiteral("field"));
    }
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TClients clients(*database);
    clients.SetName(parser.value(QStringLiteral("name")));
    clients.SetShowDeleted(parser.isSet(QStringLiteral("show-deleted")));
    // Clients are searched in ascending name order, with only the name prefix and show-deleted as
    // terms.
    clients.Search(cstName, true);
    WriteOutput(parser, ClientExportText(*database, clients, fields,
                                         parser.isSet(QStringLiteral("title"))));
    return 0;
  });
}

int RunImportPayments(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Reads a bank payment file (a camt.054 notification, the fixed-width reference payment "
      "file, or a delimited file in the format of the practice settings, Import* keys) and "
      "marks the matching open invoices paid, printing each row (date, amount, reference, "
      "result) tab-separated as soon as its result is final. With --dry-run nothing is changed and "
      "each row tells the invoice "
      "it would mark or why it would not."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("dry-run", "Check the rows without marking anything."));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The bank file."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // A missing FILE argument is turned into EKuvoError here, rather than passing an empty path
    // on.
    const QString file = parser.positionalArguments().value(0);
    if (file.isEmpty()) {
      throw EKuvoError(QStringLiteral("No bank file given"));
    }
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    TPaymentImport import;
    // The delimited-file format comes from the practice settings. A file that cannot be read ends
    // the command with exit code 3.
    if (!import.LoadFile(file, TBankFileFormat::FromSettings(TKuvoSettings(*database)))) {
      return 3;  // the message went to standard error
    }
    // Prints row number index with its current result, and flushes at once so each line shows as
    // soon as it is final.
    const auto print = [&import](size_t index) {
      const TPaymentRow& row = import.Rows()[index];
      Out() << row.date << '\t' << row.amount << '\t' << row.reference << '\t' << row.result
            << '\n';
      Out().flush();
    };
    // A dry run previews every row first and prints them all afterwards. The database is not
    // changed.
    if (parser.isSet(QStringLiteral("dry-run"))) {
      import.Preview(*database);
      for (size_t index = 0; index < import.Rows().size(); ++index) {
        print(index);
      }
    } else {
      // Each row as soon as its marking is committed: when an error ends
      // the run, the rows printed are the ones done.
      TSession session(*database);
      // MarkPayments calls print for each row, so rows come out one by one as they are marked.
      session.MarkPayments(import, print);
    }
    return 0;
  });
}

int RunMonthly(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Prints the monthly figures of a year: a title line and one tab-separated line per "
      "month (amounts in cents)."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("year", "The year.", "YEAR"));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    bool ok = false;
    // The year must be a number from 1900 to 9999. A missing --year gives an empty value, which
    // fails this check.
    const int year = parser.value(QStringLiteral("year")).toInt(&ok);
    if (!ok || year < 1900 || year > 9999) {
      throw EKuvoError(QStringLiteral("Not a valid year: ") + parser.value(QStringLiteral("year")));
    }
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    // The title line names seventeen columns: the month, then the sixteen figures below in the
    // same order. A new figure must be added to both.
    Out() << "Month\tNewClients\tVisits\tPaidVisits\tPaidAmount\tCashPaidVisits\tCashPaidAmount\t"
             "PaidVisitsZeroVAT\tPaidAmountZeroVAT\tCashPaidVisitsZeroVAT\t"
             "CashPaidAmountZeroVAT\tPaidVisitsNonZeroVAT\tPaidAmountNonZeroVAT\t"
             "CashPaidVisitsNonZeroVAT\tCashPaidAmountNonZeroVAT\tPaidVAT\tCashPaidVAT\n";
    TMonthlyReport report(*database);
    for (int month = 1; month <= 12; ++month) {
      // ComputeMonth must come before Figures, which returns only the month computed last. The
      // single report is reused for all twelve months.
      report.ComputeMonth(year, month);
      const TMonthlyFigures& f = report.Figures();
      const int figures[] = {f.NewClients,
                             f.TotalVisits,
                             f.PaidVisits,
                             f.PaidAmount,
                             f.CashPaidVisits,
                             f.CashPaidAmount,
                             f.PaidVisitsZeroVAT,
                             f.PaidAmountZeroVAT,
                             f.CashPaidVisitsZeroVAT,
                             f.CashPaidAmountZeroVAT,
                             f.PaidVisitsNonZeroVAT,
                             f.PaidAmountNonZeroVAT,
                             f.CashPaidVisitsNonZeroVAT,
                             f.CashPaidAmountNonZeroVAT,
                             f.PaidVAT,
                             f.CashPaidVAT};
      // Each line starts with the month's name from TMonthlyReport, followed by its sixteen
      // figures, each preceded by a tab.
      Out() << TMonthlyReport::MonthName(month);
      for (const int figure : figures) {
        Out() << '\t' << figure;
      }
      Out() << '\n';
    }
    Out().flush();
    return 0;
  });
}

}  // namespace

// Each entry pairs the command word with its one-line help and the function that runs it.
TCliCommand InvoiceCreateCommand() {
  return {"invoice-create", "Invoice a client's uninvoiced visits (\"Tee lasku\") and save",
          RunInvoiceCreate};
}

TCliCommand InvoiceShowCommand() {
  return {"invoice-show", "Print an invoice, its lines and totals", RunInvoiceShow};
}

TCliCommand InvoiceStatusCommand() {
  return {"invoice-status", "Set an invoice's status and save it", RunInvoiceStatus};
}

TCliCommand ExportInvoicesCommand() {
  return {"export-invoices", "Write the invoices of a search as CSV", RunExportInvoices};
}

TCliCommand ExportClientsCommand() {
  return {"export-clients", "Write the clients of a search as CSV", RunExportClients};
}

TCliCommand ImportPaymentsCommand() {
  return {"import-payments", "Mark invoices paid from a bank payment file", RunImportPayments};
}

TCliCommand MonthlyCommand() {
  return {"monthly", "Print the monthly figures of a year", RunMonthly};
}
