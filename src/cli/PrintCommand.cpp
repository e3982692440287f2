// kuvo-cli print: the program's printouts written to a file, through the
// same template store, datasets and variables as the desktop program.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/RecordCliSupport.h"

#include "foundation/Clock.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "invoicing/Invoices.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"

namespace {

// Position i names the search status whose value is i, because StatusArgument casts the index
// straight to TInvoiceSearchStatus, so this order must follow the enum's.
constexpr const char* kSearchStatusNames[kInvoiceSearchStatusCount] = {
    "open", "all", "unsent", "sent", "overduesent", "reminded", "incollection", "paid"};

// The kind as the program names it, from any letter case.
QString KindArgument(const QString& text) {
  // Returns the program's own spelling, so "invoicelist" comes back as the InvoiceList constant
  // and the exact comparisons in RunPrint match it.
  for (const QLatin1String kind : {ReportKind::Client, ReportKind::ClientList, ReportKind::Invoice,
                                   ReportKind::InvoiceList, ReportKind::Monthly}) {
    if (text.compare(kind, Qt::CaseInsensitive) == 0) {
      return kind;
    }
  }
  throw EKuvoError(QStringLiteral("Unknown kind: ") + text +
                   QStringLiteral(" (Client, ClientList, Invoice, InvoiceList, Monthly)"));
}

// Accepts either the status name, compared with its case, or its index as a number; with the names
// as listed, "paid" and "7" both give index 7.
TInvoiceSearchStatus StatusArgument(const QString& text) {
  for (int i = 0; i < kInvoiceSearchStatusCount; ++i) {
    if (text == QLatin1String(kSearchStatusNames[i]) || text == QString::number(i)) {
      return static_cast<TInvoiceSearchStatus>(i);
    }
  }
  throw EKuvoError(QStringLiteral("Unknown status: ") + text);
}

// Refuses anything QString::toInt cannot read whole, such as "12a" or an empty value; negative
// numbers pass.
int NumberArgument(const QString& text, const QString& what) {
  bool ok = false;
  const int number = text.toInt(&ok);
  if (!ok) {
    throw EKuvoError(QStringLiteral("Not a valid ") + what + QStringLiteral(": ") + text);
  }
  return number;
}

// The export filter of --format: TXT, HTML or CSV.
QString FormatFilter(const QString& format) {
  const QString lower = format.toLower();
  if (lower == QLatin1String("text") || lower == QLatin1String("txt")) {
    return QStringLiteral("TXT");
  }
  if (lower == QLatin1String("html") || lower == QLatin1String("csv") ||
      lower == QLatin1String("pdf")) {
    return lower.toUpper();
  }
  throw EKuvoError(QStringLiteral("Unknown format: ") + format +
                   QStringLiteral(" (text, html, csv)"));
}

// Writes the loaded report; false (with the program's message) when it
// cannot be prepared.
bool Deliver(TReport& report, const QString& filter, const QString& fileName) {
  // Preparation comes first because the page count printed below is read from the prepared report;
  // on failure nothing is written and the caller gets false.
  if (!report.Prepare()) {
    ShowMessage(Msg("rsreportpreparationfailed"));
    Err() << report.PrepareError() << '\n';
    return false;
  }
  report.Export(filter, fileName);
  // Problems noted while preparing are only warnings: they are printed after the file is written
  // and do not change the result.
  for (const QString& problem : report.PrepareProblems()) {
    Err() << "warning: " << problem << '\n';
  }
  // The file name and page count go to standard output, where scripts can read them.
  Out() << "file: " << fileName << '\n' << "pages: " << report.Prepared().PageCount() << '\n';
  return true;
}

int RunPrint(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Prints a client extract (--client), the client list of a search, an invoice "
      "(--invoice), the invoice list of a search or the monthly report (--year) with a "
      "template of the kind (--template: its position in the printouts page's list, the "
      "built-ins first) to a PDF file, or with --format to a text, HTML or CSV file.\n"
      "Client-list search: --name, --phone, --email, --address, --identity-number, "
      "--occupation, --reason, --visit-from, --visit-to, --show-deleted.\n"
      "Invoice-list search: --status, --name, --reason, --reference, --visit-from, "
      "--visit-to, --sent-from, --sent-to, --show-deleted."));
  AddDatabaseOption(parser);
  parser.addOption(
      CliOption("kind", "Client, ClientList, Invoice, InvoiceList or Monthly.", "KIND"));
  parser.addOption(CliOption("template", "The template's list position (default 0).", "N"));
  parser.addOption(CliOption("client", "The client of a client extract.", "ID"));
  parser.addOption(CliOption("invoice", "The invoice to print.", "ID"));
  parser.addOption(CliOption("year", "The year of the monthly report (default this year).", "Y"));
  parser.addOption(CliOption("pdf", "Write a PDF file.", "FILE"));
  parser.addOption(
      CliOption("format", "Write text, html or csv to the FILE argument instead.", "FORMAT"));
  parser.addOption(CliOption("name", "Search: name prefix.", "TEXT"));
  parser.addOption(CliOption("phone", "Client search: phone prefix.", "TEXT"));
  parser.addOption(CliOption("email", "Client search: e-mail.", "TEXT"));
  parser.addOption(CliOption("address", "Client search: address.", "TEXT"));
  parser.addOption(CliOption("identity-number", "Client search: identity number.", "TEXT"));
  parser.addOption(CliOption("occupation", "Client search: occupation.", "TEXT"));
  parser.addOption(CliOption("reason", "Search: text in a visit's reason.", "TEXT"));
  parser.addOption(CliOption("visit-from", "Search: a visit on or after.", "yyyy-mm-dd"));
  parser.addOption(CliOption("visit-to", "Search: a visit on or before.", "yyyy-mm-dd"));
  parser.addOption(CliOption("show-deleted", "Search: deleted records too."));
  parser.addOption(
      CliOption("status",
                "Invoice search: open (default), all, unsent, sent, overduesent, reminded, "
                "incollection or paid.",
                "STATUS"));
  parser.addOption(CliOption("reference", "Invoice search: reference number.", "TEXT"));
  parser.addOption(CliOption("sent-from", "Invoice search: sent on or after.", "yyyy-mm-dd"));
  parser.addOption(CliOption("sent-to", "Invoice search: sent on or before.", "yyyy-mm-dd"));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file of --format."));
  // Exit code 2 marks unusable arguments before anything is opened; errors raised inside
  // RunGuarded give 1.
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // Kind, template position and output are all checked before the database is opened, so a wrong
    // argument fails without touching the practice.
    const QString kind = KindArgument(parser.value(QStringLiteral("kind")));
    const int position = parser.isSet(QStringLiteral("template"))
                             ? NumberArgument(parser.value(QStringLiteral("template")),
                                              QStringLiteral("template position"))
                             : 0;
    // PDF to the --pdf file is the default; --format replaces both the filter and the file, taking
    // the file from the first positional argument, so --pdf is then ignored.
    QString filter = QStringLiteral("PDF");
    QString fileName = parser.value(QStringLiteral("pdf"));
    if (parser.isSet(QStringLiteral("format"))) {
      filter = FormatFilter(parser.value(QStringLiteral("format")));
      fileName = parser.positionalArguments().value(0);
    }
    // A missing positional FILE reads as an empty string through value(0), so it is caught here as
    // well.
    if (fileName.isEmpty()) {
      throw EKuvoError(QStringLiteral("Give --pdf FILE or --format FORMAT FILE"));
    }
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    // Each branch first shows or searches records in the session and only then starts the
    // printout, which receives just the template text (plus search terms or a year), so this order
    // is needed.
    TSession pages(*database);
    TPrintouts& printouts = pages.Printouts();
    TReports& reports = pages.Reports();
    // The template is chosen by its position in this kind's list, with the built-ins first and 0
    // as the first entry.
    const QString text = printouts.TemplateText(reports, kind, position);
    // An absent option gives no date; malformed text raises EKuvoError, which RunGuarded turns
    // into exit code 1.
    const auto date = [&parser](const char* option) {
      return DateOption(parser, QLatin1String(option));
    };
    bool done = false;
    if (kind == ReportKind::Client) {
      // ParseId raises when --client is missing or not a positive number, so a client printout
      // never starts without a client.
      pages.ShowClient(ParseId(parser.value(QStringLiteral("client")), QStringLiteral("client")));
      done = Deliver(printouts.StartClientPrintout(text), filter, fileName);
    } else if (kind == ReportKind::ClientList) {
      // Options that are not given arrive as empty strings, and every term is set whether it was
      // given or not.
      TClientSearchTerms terms;
      terms.name = parser.value(QStringLiteral("name"));
      terms.phone = parser.value(QStringLiteral("phone"));
      terms.email = parser.value(QStringLiteral("email"));
      terms.address = parser.value(QStringLiteral("address"));
      terms.identityNumber = parser.value(QStringLiteral("identity-number"));
      terms.occupation = parser.value(QStringLiteral("occupation"));
      terms.visitReason = parser.value(QStringLiteral("reason"));
      terms.visitBegin = date("visit-from");
      terms.visitEnd = date("visit-to");
      terms.showDeleted = parser.isSet(QStringLiteral("show-deleted"));
      pages.SearchClients(terms);
      done = Deliver(printouts.StartClientListPrintout(text), filter, fileName);
    } else if (kind == ReportKind::Invoice) {
      pages.ShowInvoice(
          ParseId(parser.value(QStringLiteral("invoice")), QStringLiteral("invoice")));
      // A PDF invoice goes through ExportInvoicePdf rather than Deliver, so only the file name is
      // printed, with no page count or preparation warnings.
      if (filter == QLatin1String("PDF")) {
        // The e-mail flow's path.
        done = printouts.ExportInvoicePdf(text, fileName);
        if (done) {
          Out() << "file: " << fileName << '\n';
        }
      } else {
        // Other formats build an invoice printout from the same template and hand its report to
        // Deliver, as the other kinds do.
        TInvoicePrintout printout(printouts, text);
        done = Deliver(printout.Report(), filter, fileName);
      }
    } else if (kind == ReportKind::InvoiceList) {
      TInvoices& search = pages.Invoices();
      // Without --status the search keeps its current status, which the help text gives as open.
      if (parser.isSet(QStringLiteral("status"))) {
        search.SetStatus(StatusArgument(parser.value(QStringLiteral("status"))));
      }
      search.SetName(parser.value(QStringLiteral("name")));
      search.SetVisitReason(parser.value(QStringLiteral("reason")));
      search.SetReferenceNumber(parser.value(QStringLiteral("reference")));
      search.SetVisitDateFrom(date("visit-from"));
      search.SetVisitDateTo(date("visit-to"));
      search.SetSendDateFrom(date("sent-from"));
      search.SetSendDateTo(date("sent-to"));
      search.SetIncludeDeleted(parser.isSet(QStringLiteral("show-deleted")));
      pages.SearchInvoices();
      // The printout is given the terms read back from the search object after the search has run
      // with them.
      done = Deliver(printouts.StartInvoiceListPrintout(text, InvoiceListSearchTerms(search)),
                     filter, fileName);
    } else {
      // Every other kind is Monthly, since KindArgument accepts only the five kinds; the year
      // defaults to the current year by the program's clock.
      const int year =
          parser.isSet(QStringLiteral("year"))
              ? NumberArgument(parser.value(QStringLiteral("year")), QStringLiteral("year"))
              : KuvoClock::Today().ToQDate().year();
      done = Deliver(printouts.StartMonthlyPrintout(text, year), filter, fileName);
    }
    // Standard output is flushed before returning so the printed lines are out before the process
    // ends.
    Out().flush();
    return done ? 0 : 1;
  });
}

}  // namespace

// Registers the command under the name print, with its one-line summary and runner.
TCliCommand PrintCommand() {
  return {"print", "Print a client, client list, invoice, invoice list or monthly report",
          RunPrint};
}
