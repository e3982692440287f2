#include "ui/email/InvoiceEmailFlow.h"

#include "email/InvoiceEmail.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "ui/MainForm.h"

bool EmailShownInvoice(TFormMain& form, TFormReportSelection& chooser, TFormSendEmail& sendForm) {
  if (form.ShownInvoice() == nullptr || form.Printouts() == nullptr) {
    return false;
  }
  TKuvoLocalSettings& local = form.LocalSettings();
  const std::optional<int> position =
      ChooseTemplate(*form.Reports(), local, ReportKind::Invoice, chooser);
  if (!position) {
    return false;
  }
  const QString text =
      form.Printouts()->TemplateText(*form.Reports(), ReportKind::Invoice, *position);
  const TInvoiceEmailSender send =
      InvoiceEmailSender(local, [&local, &sendForm](const TInvoiceEmail& email) {
        return SendEmailInDialog(local, email.recipient, email.subject, email.body,
                                 email.attachmentPath, sendForm);
      });
  return SendInvoiceEmail(*form.Printouts(), *form.PrintPages(), *form.Settings(), text, send);
}
