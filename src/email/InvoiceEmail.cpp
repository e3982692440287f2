/*
 * Prepares and sends the e-mail of the invoice shown in the print pages. PrepareInvoiceEmail sets
 * up the printout, reads its variables, writes the PDF and fills in the subject and body for the
 * invoice's status. SendInvoiceEmail hands the result to a sender and marks an unsent invoice as
 * sent once it went. InvoiceEmailSender picks either the given SMTP sender or
 * StartInvoiceMailProgram, which maps the e-mail onto the external program's values.
 */
#include "email/InvoiceEmail.h"

#include "email/ExternalMail.h"
#include "email/MailSettings.h"
#include "email/Placeholders.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "invoicing/Invoice.h"
#include "printouts/PrintPages.h"
#include "printouts/Printouts.h"
#include "storage/LocalSettings.h"
#include "storage/Settings.h"

// Only the two reminder statuses and isPaid have texts of their own; any other value, even one
// outside the known statuses, takes the invoice texts.
TInvoiceEmailTextKeys InvoiceEmailTextKeys(int status) {
  switch (status) {
    case isFirstReminder:
      return {SettingKey::FirstReminderEmailSubject, SettingKey::FirstReminderEmailBody};
    case isSecondReminder:
      return {SettingKey::SecondReminderEmailSubject, SettingKey::SecondReminderEmailBody};
    case isPaid:
      return {SettingKey::ReceiptEmailSubject, SettingKey::ReceiptEmailBody};
    default:
      return {SettingKey::InvoiceEmailSubject, SettingKey::InvoiceEmailBody};
  }
}

QString ShownInvoicePdfName(TPrintouts& printouts, TPrintPages& pages,
                            const TKuvoSettings& settings) {
  const TInvoice* invoice = pages.ShownInvoice();
  if (invoice == nullptr) {
    throw EKuvoError(QStringLiteral("No invoice is shown"));
  }
  return InvoicePdfFileName(
      settings.GetString(SettingKey::InvoicePDFFileName, Msg("rsinvoicefilename")),
      invoice->InvoiceNumber(), invoice->ReferenceNumber(), printouts.InvoiceVariableLookup());
}

std::optional<TInvoiceEmail> PrepareInvoiceEmail(TPrintouts& printouts, TPrintPages& pages,
                                                 const TKuvoSettings& settings,
                                                 const QString& templateText) {
  const TInvoice* invoice = pages.ShownInvoice();
  if (invoice == nullptr) {
    throw EKuvoError(QStringLiteral("No invoice is shown"));
  }
  // The variables are read while the printout is set up, so that they are
  // the values the PDF shows.
  TInvoicePrintout printout(printouts, templateText);
  // When preparing fails, nothing has been written yet, since the PDF is exported only after this.
  if (!printout.Prepare()) {
    return std::nullopt;
  }
  const TVariableLookup lookup = printouts.InvoiceVariableLookup();
  TInvoiceEmail email;
  // The file name is also built after Prepare, through the same lookup, so it matches the PDF's
  // values.
  email.attachmentPath = InvoicePdfPath(ShownInvoicePdfName(printouts, pages, settings));
  printout.ExportPdf(email.attachmentPath);

  const TInvoiceEmailTextKeys keys = InvoiceEmailTextKeys(invoice->Status());
  // A missing setting gives an empty subject or body, not a default text.
  email.subject = ExpandPlaceholders(settings.GetString(keys.subject, QString()), lookup);
  email.body = ExpandPlaceholders(settings.GetString(keys.body, QString()), lookup);
  // The invoice's own address is passed on as one recipient field, unsplit.
  email.recipient = invoice->Email();
  return email;
}

bool SendInvoiceEmail(TPrintouts& printouts, TPrintPages& pages, const TKuvoSettings& settings,
                      const QString& templateText, const TInvoiceEmailSender& send) {
  const std::optional<TInvoiceEmail> email =
      PrepareInvoiceEmail(printouts, pages, settings, templateText);
  // A sender answering false, for a cancelled dialog say, leaves the invoice as it was.
  if (!email || !send(*email)) {
    return false;
  }
  // Asked again: the sending dialog runs the event loop while it is open.
  if (TInvoice* invoice = pages.ShownInvoice(); invoice && invoice->Status() == isUnsent) {
    // Only an unsent invoice changes; a reminder or a paid invoice keeps its status after its
    // e-mail goes.
    pages.SetInvoiceStatus(invoice->ID(), isSent);
  }
  return true;
}

bool StartInvoiceMailProgram(const TKuvoLocalSettings& settings, const TInvoiceEmail& email) {
  TExternalMailValues values;
  values.recipient = email.recipient;
  values.subject = email.subject;
  values.body = email.body;
  values.attachmentPath = email.attachmentPath;
  // Both settings are read at each call, so a changed command applies from the next send.
  return StartExternalMailProgram(
      settings.GetValue(LocalKey::EmailSendCommand, QString()),
      settings.GetValue(LocalKey::EmailSendCommandParameters, QString()), values);
}

TInvoiceEmailSender InvoiceEmailSender(const TKuvoLocalSettings& settings,
                                       TInvoiceEmailSender smtpSender) {
  if (SendsEmailWithKuvo(settings)) {
    return smtpSender;
  }
  // The lambda holds a reference to settings, not a copy.
  return
      [&settings](const TInvoiceEmail& email) { return StartInvoiceMailProgram(settings, email); };
}
