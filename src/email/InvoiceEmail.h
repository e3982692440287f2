#pragma once

#include <QLatin1String>
#include <QString>

#include <functional>
#include <optional>

class TKuvoLocalSettings;
class TKuvoSettings;
class TPrintPages;
class TPrintouts;

// The practice settings that hold the subject and body of an invoice's
// e-mail, chosen by the invoice's status: the first or second reminder's,
// the receipt's for a paid invoice, the invoice's for every other status.
struct TInvoiceEmailTextKeys {
  QLatin1String subject;
  QLatin1String body;
};
TInvoiceEmailTextKeys InvoiceEmailTextKeys(int status);

// An invoice e-mail ready to go: the invoice's e-mail address, the texts of
// its status with their placeholders filled from the invoice's printout
// variables, and the invoice PDF in the program's private temporary folder.
struct TInvoiceEmail {
  QString recipient;
  QString subject;
  QString body;
  QString attachmentPath;
};

// Sends a prepared invoice e-mail. True when the message went: the sending
// dialog reported it sent, the mail server accepted it, or the mail program
// was started.
using TInvoiceEmailSender = std::function<bool(const TInvoiceEmail& email)>;

// The file name of the shown invoice's PDF, without folder and extension:
// InvoicePDFFileName (default "Lasku_$invoiceno") with the invoice's numbers
// and its printout variables filled in. Read while the invoice printout is
// set up, so that the name holds the values the PDF shows. Raises when no
// invoice is shown.
QString ShownInvoicePdfName(TPrintouts& printouts, TPrintPages& pages,
                            const TKuvoSettings& settings);

// The e-mail of the invoice shown on the pages, with the template text as
// its printout: the report is prepared, the PDF written under the expanded
// InvoicePDFFileName (default "Lasku_$invoiceno") and the subject and body
// of the invoice's status expanded. When the report cannot be prepared,
// "Tulosteen muodostaminen epäonnistui" is shown, no file is written and
// nothing is returned. Raises when no invoice is shown, when the template
// text cannot be read and when the file cannot be written.
std::optional<TInvoiceEmail> PrepareInvoiceEmail(TPrintouts& printouts, TPrintPages& pages,
                                                 const TKuvoSettings& settings,
                                                 const QString& templateText);

// Prepares the shown invoice's e-mail and sends it. When it went, an unsent
// invoice becomes sent and is saved (which fills its send date); a refused,
// cancelled or failed send leaves the invoice as it was. True when sent.
bool SendInvoiceEmail(TPrintouts& printouts, TPrintPages& pages, const TKuvoSettings& settings,
                      const QString& templateText, const TInvoiceEmailSender& send);

// Hands the e-mail to the mail program of the local settings
// (EmailSendCommand, its arguments made from EmailSendCommandParameters
// without a shell) and does not wait for it. An empty command shows
// "Sähköpostin lähetyskomentoa ei ole määritelty. Tarkista asetukset." and
// answers false; a program that cannot be started raises.
bool StartInvoiceMailProgram(const TKuvoLocalSettings& settings, const TInvoiceEmail& email);

// The sender of this machine's send method: with EmailSendMethod "internal"
// the given SMTP sender (the sending dialog, or kuvo-cli's direct send),
// otherwise the mail program, which reads its command from the settings
// when it sends (they must outlive the sender).
TInvoiceEmailSender InvoiceEmailSender(const TKuvoLocalSettings& settings,
                                       TInvoiceEmailSender smtpSender);
