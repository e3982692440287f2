#include "ui/email/InvoiceEmailFlow.h"

#include "email/InvoiceEmail.h"
#include "invoicing/Invoice.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "session/Session.h"
#include "storage/Practice.h"

bool EmailShownInvoice(TPractice& practice, TSession& session, TFormReportSelection& chooser,
                       TFormSendEmail& sendForm) {
  const TInvoice* invoice = session.ShownInvoice();
  if (invoice == nullptr) {
    return false;
  }
  const int invoiceId = invoice->ID();
  TKuvoLocalSettings& local = practice.LocalSettings();
  const std::optional<int> position =
      ChooseTemplate(session.Reports(), local, ReportKind::Invoice, chooser);
  if (!position) {
    return false;
  }
  TPrintouts& printouts = session.Printouts();
  const QString text = printouts.TemplateText(session.Reports(), ReportKind::Invoice, *position);
  const TInvoiceEmailSender send =
      InvoiceEmailSender(local, [&local, &sendForm](const TInvoiceEmail& email) {
        return SendEmailInDialog(local, email.recipient, email.subject, email.body,
                                 email.attachmentPath, sendForm);
      });
  const bool sent = SendInvoiceEmail(printouts, session, practice.Settings(), text, send);
  if (sent) {
    // An unsent invoice has become sent and been saved.
    session.RecordWritten(rkInvoice, invoiceId);
  }
  return sent;
}
