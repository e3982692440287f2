// kuvo-cli email-invoice: an invoice sent by e-mail with this machine's
// mail settings and the practice's texts, the way the desktop program sends
// it, without the sending dialog.

#include "cli/CliCommon.h"
#include "cli/Commands.h"
#include "cli/RecordCliSupport.h"

#include "email/EmailMessage.h"
#include "email/InvoiceEmail.h"
#include "email/MailSettings.h"
#include "email/SmtpSender.h"
#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "invoicing/Invoice.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "storage/Settings.h"

#include <QFileInfo>

namespace {

// The template position: --template, else the one last chosen in the
// program's template chooser (the first when that template is gone).
int TemplatePosition(const QCommandLineParser& parser, const TKuvoLocalSettings& local,
                     const TReports& reports) {
  // --template wins over the remembered choice. It must be a whole number of at least 0: "2" gives
  // 2, while "x" or "-1" throws EKuvoError. No upper bound is checked here.
  if (parser.isSet(QStringLiteral("template"))) {
    bool ok = false;
    const int position = parser.value(QStringLiteral("template")).toInt(&ok);
    if (!ok || position < 0) {
      throw EKuvoError(QStringLiteral("Not a valid template position: ") +
                       parser.value(QStringLiteral("template")));
    }
    return position;
  }
  // The remembered position is used only while it is inside the current list of invoice template
  // names. For example, 5 with four names falls back to 0, the first template.
  const int remembered =
      local.GetValue(SelectedReportKey(ReportKind::Invoice), LocalDefault::SelectedReport);
  return remembered >= 0 && remembered < reports.ListNames(ReportKind::Invoice).size() ? remembered
                                                                                       : 0;
}

// Sends through the mail account of the settings, the progress on standard
// error; a refusal is shown as the sending dialog shows it.
bool SendBySmtp(const TKuvoLocalSettings& local, const TInvoiceEmail& email) {
  // The account is read once and used both for the connection and for building the message.
  const TSmtpSettings account = ReadSmtpSettings(local);
  TSmtpSender sender(account);
  // Progress goes to standard error, so standard output keeps only the file, recipient, subject
  // and result lines.
  sender.SetProgressHandler([](int percent, const QString& status) {
    Err() << percent << "% " << status << '\n';
    Err().flush();
  });
  const TSendResult result = sender.Send(PrepareEmailMessage(
      account, email.recipient, email.subject, email.body, email.attachmentPath));
  ShowSendResult(result);
  return result.Sent();
}

int RunEmailInvoice(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Sends the invoice ID by e-mail as the program does: the invoice printout of the "
      "template (--template: its position in the template list, the three built-ins first; "
      "default the one last chosen in the program) as a PDF attachment, the subject and body "
      "of the invoice's status from the practice settings, sent through the mail account of "
      "the settings file or handed to its mail program. An unsent invoice becomes sent. "
      "Exit code 1 when the message did not go."));
  AddDatabaseOption(parser);
  parser.addOption(CliOption("to", "Send to this address instead of the invoice's.", "ADDRESS"));
  parser.addOption(CliOption("template", "The template's list position.", "N"));
  parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("The invoice."));
  if (!ParseArguments(parser, arguments)) {
    return 2;
  }
  return RunGuarded([&parser]() {
    // The invoice ID is parsed before the database is opened, so a bad ID needs no database.
    const int id = ParseId(parser.positionalArguments().value(0), QStringLiteral("invoice"));
    auto database = OpenCliDatabase(parser);
    if (!database) {
      return 1;
    }
    // The mail account is in the settings file, which stays as it is.
    const TKuvoLocalSettings& local = database.Practice().LocalSettings();
    TSession pages(*database);
    TPrintouts& printouts = pages.Printouts();
    const TReports& reports = pages.Reports();
    const TKuvoSettings settings(*database);
    // The invoice is shown in the session before the template text is built and the message is
    // sent. ShownInvoice below reads it again after sending.
    pages.ShowInvoice(id);
    const QString text = printouts.TemplateText(reports, ReportKind::Invoice,
                                                TemplatePosition(parser, local, reports));

    const QString to = parser.value(QStringLiteral("to"));
    // SendBySmtp is handed to InvoiceEmailSender as the callback for sending through the mail
    // account. The local settings are passed along as well.
    const TInvoiceEmailSender send = InvoiceEmailSender(
        local, [&local](const TInvoiceEmail& email) { return SendBySmtp(local, email); });
    // The callback gets its own copy of the message. --to replaces the recipient only in that
    // copy. File, recipient and subject are printed before sending, so they appear even when
    // sending fails.
    const bool sent = SendInvoiceEmail(printouts, pages, settings, text, [&](TInvoiceEmail email) {
      if (!to.isEmpty()) {
        email.recipient = to;
      }
      Out() << "file: " << email.attachmentPath << '\n'
            << "to: " << email.recipient << '\n'
            << "subject: " << OneLine(email.subject) << '\n';
      Out().flush();
      return send(email);
    });
    const TInvoice* invoice = pages.ShownInvoice();
    // The status is read after sending, because sending can change it: an unsent invoice becomes
    // sent.
    Out() << (sent ? "sent" : "not sent") << '\n'
          << "status: " << InvoiceStatusText(invoice->Status()) << '\n';
    Out().flush();
    // Exit code 1 tells a script that the message did not go, even though every step before it
    // succeeded.
    return sent ? 0 : 1;
  });
}

}  // namespace

TCliCommand EmailInvoiceCommand() {
  return {"email-invoice", "Send an invoice by e-mail with the stored mail settings",
          RunEmailInvoice};
}
