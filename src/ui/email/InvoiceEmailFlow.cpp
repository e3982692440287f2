/*
 * Finds the shown invoice, lets the user choose an invoice template, and reads that template's
 * text. It then hands the text to SendInvoiceEmail with a sender that routes each message through
 * SendEmailInDialog. The sender is made by InvoiceEmailSender, which gets the local settings.
 */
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
  TKuvoLocalSettings& local = practice.LocalSettings();
  const std::optional<int> position =
      ChooseTemplate(session.Reports(), local, ReportKind::Invoice, chooser);
  // An empty answer means the chooser was cancelled.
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
  // An unsent invoice sent becomes sent, saved and announced by the session.
  return SendInvoiceEmail(printouts, session, practice.Settings(), text, send);
}
