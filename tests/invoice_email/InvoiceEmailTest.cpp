// The invoice e-mail: the invoice printout as a PDF in the private
// temporary folder, the texts of the invoice's status with their
// placeholders, the send through a real SMTP server or the mail program,
// and the invoice made sent only when the message went.

#include "email/EmailMessage.h"
#include "email/InvoiceEmail.h"
#include "email/MailSettings.h"
#include "email/SmtpSender.h"
#include "foundation/PrivateFolder.h"
#include "invoicing/ReferenceNumber.h"
#include "printouts/Printouts.h"
#include "session/Session.h"
#include "storage/LocalSettings.h"

#include "tests/email/MailTestHome.h"
#include "tests/email/SmtpTestServer.h"
#include "tests/invoice_email/EmailTestSupport.h"
#include "tests/invoicing/InvoicingFixture.h"

#include <QFileInfo>

namespace {

constexpr int kInvoiceNumber = 4711;

class InvoiceEmail : public TInvoicingTest {
protected:
  InvoiceEmail() {
    m_settings.SetString(SettingKey::CompanyName, "Terapia Äijälä");
    m_settings.SetString(SettingKey::CompanyAddress, "Terapiakatu 1\n\n00100 Helsinki");
    m_settings.SetString(SettingKey::InvoiceEmailSubject, "Lasku [InvoiceNumber]");
    m_settings.SetString(SettingKey::InvoiceEmailBody,
                         "Hei [InvoiceName],\nliitteenä lasku [InvoiceNumber], eräpäivä "
                         "[InvoiceDueDate].\n[CompanyName] [CompanyAddress2] [Tuntematon3]");
    m_settings.SetString(SettingKey::FirstReminderEmailSubject, "Muistutus [InvoiceNumber]");
    m_settings.SetString(SettingKey::FirstReminderEmailBody, "Ensimmäinen muistutus");
    m_settings.SetString(SettingKey::SecondReminderEmailSubject,
                         "Toinen muistutus [InvoiceNumber]");
    m_settings.SetString(SettingKey::SecondReminderEmailBody, "Toinen muistutus");
    m_settings.SetString(SettingKey::ReceiptEmailSubject, "Kuitti [InvoiceNumber]");
    m_settings.SetString(SettingKey::ReceiptEmailBody, "Kiitos maksusta");
    m_client = AddClient("Virtanen", "Aino");
    m_invoiceId = NewUnsentInvoice();
    m_pages.ShowInvoice(m_invoiceId);
  }

  // An unsent invoice of the client numbered 4711 ("10 47114"), due
  // 24.3.2026.
  int NewUnsentInvoice() {
    auto invoice =
        NewInvoice(m_client, {AddVisit(m_client, TDateTime::FromDate(2026, 3, 2), 8500)});
    invoice->SetInvoiceNumber(kInvoiceNumber);
    invoice->SetReferenceNumber(MakeReferenceNumber(kInvoiceNumber));
    invoice->SetDueDate(TDateTime::FromDate(2026, 3, 24));
    invoice->Save();
    return invoice->ID();
  }

  TInvoice& Shown() { return *m_pages.ShownInvoice(); }

  bool Send(const TInvoiceEmailSender& send, const QString& templateText = QString()) {
    return SendInvoiceEmail(
        m_printouts, m_pages, m_settings,
        templateText.isEmpty() ? m_printouts.BuiltInText(brInvoice) : templateText, send);
  }

  // Sends through the account of the local settings, as kuvo-cli does.
  TInvoiceEmailSender SmtpSender() {
    return [this](const TInvoiceEmail& email) {
      const TSmtpSettings account = ReadSmtpSettings(m_local);
      TSmtpSender sender(account);
      const TSendResult result = sender.Send(PrepareEmailMessage(
          account, email.recipient, email.subject, email.body, email.attachmentPath));
      ShowSendResult(result);
      return result.Sent();
    };
  }

  TOwnTempDir m_tmp;
  TMailTestHome m_home;
  TKuvoLocalSettings m_local{m_home.SettingsFile()};
  TKuvoSettings m_settings{Db()};
  TSession m_pages{Db()};
  TPrintouts m_printouts{Db(), m_pages};
  int m_client = 0;
  int m_invoiceId = 0;
};

/// The invoice goes as a PDF attachment named by the file name template,
/// made in the private temporary folder from the chosen template, with the
/// subject and body of its status filled in; the unsent invoice becomes
/// sent with today's send date. Sending it again leaves it sent.
TEST_F(InvoiceEmail, SendsThePdfAndMarksTheInvoiceSent) {
  TSmtpTestServer server({});
  TMailTestHome::StoreAccount(m_local, server.Port(), ssNone);

  ASSERT_TRUE(Send(SmtpSender()));
  EXPECT_TRUE(ui.messages.isEmpty() && ui.errors.isEmpty())
      << S(ui.messages.join(';') + ui.errors.join(';'));
  EXPECT_EQ(Shown().Status(), isSent);
  EXPECT_FALSE(Shown().Modified());
  EXPECT_EQ(S(InvoiceColumn(m_invoiceId, "Status")), "1");
  EXPECT_EQ(S(InvoiceColumn(m_invoiceId, "SendDate")), "2026-03-10 09:30:00");

  ASSERT_EQ(server.Messages().size(), 1);
  const QJsonObject message = server.Messages().constFirst();
  EXPECT_EQ(S(message.value("from").toString()), "t@terapia.fi");
  EXPECT_EQ(S(ReceivedEnvelope(message)), "virtanen@example.com");
  EXPECT_EQ(S(ReceivedHeaders(message).value("Subject").toString()), "Lasku 4711");
  const QString body = QString::fromUtf8(ReceivedPayload(message, 0));
  EXPECT_TRUE(body.contains("Hei Virtanen, Aino")) << S(body);
  EXPECT_TRUE(body.contains("4711, eräpäivä 24.3.2026")) << S(body);
  EXPECT_TRUE(body.contains("Terapia Äijälä 00100 Helsinki [Tuntematon]")) << S(body);

  const QJsonObject attachment = ReceivedPart(message, 1);
  EXPECT_EQ(S(attachment.value("filename").toString()), "Lasku_4711.pdf");
  const QByteArray pdf = ReceivedPayload(message, 1);
  ASSERT_TRUE(pdf.startsWith("%PDF"));
  const QString printed = PdfText(pdf);
  EXPECT_TRUE(printed.contains("LASKU")) << S(printed);
  EXPECT_TRUE(printed.contains("4711")) << S(printed);
  // The file stays in the private folder, where it was sent from.
  const QString file = PrivateTempFolder() + "Lasku_4711.pdf";
  EXPECT_EQ(ReadFile(file), pdf);
  EXPECT_EQ(QFileInfo(PrivateTempFolder()).permissions() &
                (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
            QFile::Permissions());

  SetNow(TDateTime::FromDateTime(2026, 3, 12, 8, 0, 0));
  ASSERT_TRUE(Send(SmtpSender()));
  EXPECT_EQ(Shown().Status(), isSent);
  EXPECT_EQ(S(InvoiceColumn(m_invoiceId, "SendDate")), "2026-03-10 09:30:00");
  EXPECT_EQ(server.Messages().size(), 2);
}

/// The subject and body come from the texts of the invoice's status: the
/// reminders' and the receipt's for those, the invoice's for the rest. The
/// PDF is named by InvoicePDFFileName with the first "$invoiceno" and
/// "$refno" filled and the placeholders expanded, and printed with the
/// chosen template.
TEST_F(InvoiceEmail, TextsAndFileNameByStatus) {
  m_settings.SetString(SettingKey::InvoicePDFFileName, "[InvoiceName1]_$invoiceno_$refno");
  ASSERT_EQ(S(Shown().ReferenceNumber()), "10 47114");
  const struct {
    int status;
    TBuiltInReport printout;
    const char* subject;
    const char* body;
    const char* printed;
  } cases[] = {
      {isUnsent, brInvoice, "Lasku 4711", "Hei Virtanen, Aino", "LASKU"},
      {isSent, brInvoice, "Lasku 4711", "Hei Virtanen, Aino", "LASKU"},
      {isFirstReminder, brReminder, "Muistutus 4711", "Ensimmäinen muistutus", "MAKSUKEHOTUS"},
      {isSecondReminder, brReminder, "Toinen muistutus 4711", "Toinen muistutus", "MAKSUKEHOTUS"},
      {isInCollection, brInvoice, "Lasku 4711", "Hei Virtanen, Aino", "LASKU"},
      {isPaid, brReceipt, "Kuitti 4711", "Kiitos maksusta", "KUITTI"},
      {isAnnulled, brInvoice, "Lasku 4711", "Hei Virtanen, Aino", "LASKU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    Shown().SetStatus(c.status);
    const std::optional<TInvoiceEmail> email =
        PrepareInvoiceEmail(m_printouts, m_pages, m_settings, m_printouts.BuiltInText(c.printout));
    ASSERT_TRUE(email);
    EXPECT_EQ(S(email->recipient), "virtanen@example.com");
    EXPECT_EQ(S(email->subject), c.subject);
    EXPECT_TRUE(email->body.startsWith(c.body)) << S(email->body);
    EXPECT_EQ(S(email->attachmentPath), S(PrivateTempFolder() + "Virtanen, Aino_4711_1047114.pdf"));
    EXPECT_TRUE(PdfText(ReadFile(email->attachmentPath)).contains(c.printed));
  }
}

/// The invoice stays unsent, and nothing is saved, when the message does
/// not go: a printout that cannot be laid out (with its message, before
/// anything is sent), a recipient the server refuses (with the server's
/// reply), or a send the user cancels.
TEST_F(InvoiceEmail, FailuresLeaveTheInvoiceUnsent) {
  TSmtpTestServer server({QStringLiteral("--reject-rcpt"), QStringLiteral("virtanen@example.com")});
  TMailTestHome::StoreAccount(m_local, server.Port(), ssNone);
  const QString noRoom = R"(<?xml version="1.0"?><configuration><report version="1">
      <band type="pageHeader" height="140"/><band type="pageFooter" height="130"/>
      <band type="data" dataset="frUserDatasetInvoiceItems" height="6">
        <text width="100" height="5">[ItemDescription]</text></band>
      </report></configuration>)";
  int sends = 0;
  const struct {
    const char* name;
    QString templateText;
    TInvoiceEmailSender send;
    int sends;
    const char* shown;
  } cases[] = {
      {"no room", noRoom, SmtpSender(), 0, "Tulosteen muodostaminen epäonnistui"},
      {"refused", QString(), SmtpSender(), 0,
       "Virhe: Viestin lähetys epäonnistui (550 5.1.1 <virtanen@example.com>: Recipient "
       "address rejected)"},
      {"cancelled", QString(),
       [&sends](const TInvoiceEmail&) {
         ++sends;
         return false;
       },
       1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    ui.errors.clear();
    sends = 0;
    EXPECT_FALSE(Send(c.send, c.templateText));
    EXPECT_EQ(sends, c.sends);
    EXPECT_EQ(S((ui.messages + ui.errors).join(';')), c.shown);
    EXPECT_EQ(Shown().Status(), isUnsent);
    EXPECT_EQ(S(InvoiceColumn(m_invoiceId, "Status")), "0");
    EXPECT_FALSE(IsDateSet(TInvoice::Load(Db(), m_invoiceId)->SendDate()));
  }
  EXPECT_TRUE(server.Messages().isEmpty());
}

/// A template of an older engine's binary form stops the e-mail with the
/// load error: no PDF is made from the definition that was loaded before
/// (here the receipt), nothing is sent and the invoice stays unsent.
TEST_F(InvoiceEmail, UnreadableTemplateSendsNothing) {
  ASSERT_TRUE(
      PrepareInvoiceEmail(m_printouts, m_pages, m_settings, m_printouts.BuiltInText(brReceipt)));
  int sends = 0;
  const TInvoiceEmailSender send = [&sends](const TInvoiceEmail&) {
    ++sends;
    return true;
  };
  const QString oldForm = QString::fromLatin1(QByteArray("TPF0\x0bTfrReport").toBase64());
  try {
    Send(send, oldForm);
    ADD_FAILURE() << "the e-mail went on";
  } catch (const ETemplateLoadError& error) {
    EXPECT_TRUE(error.Message().startsWith("Raportin lataus epäonnistui (")) << S(error.Message());
  }
  EXPECT_EQ(sends, 0);
  EXPECT_EQ(Shown().Status(), isUnsent);
  EXPECT_EQ(S(InvoiceColumn(m_invoiceId, "Status")), "0");
}

/// With the mail program as the send method, the program gets the whole
/// "-compose" value as one argument even when the subject holds double
/// quotes, no shell in between, and the invoice becomes sent once the
/// program has started. Without a command the user is told to check the
/// settings and the invoice stays unsent.
TEST_F(InvoiceEmail, MailProgram) {
  m_settings.SetString(SettingKey::InvoiceEmailSubject, "Lasku \"[InvoiceNumber]\" $(id)");
  m_settings.SetString(SettingKey::InvoiceEmailBody, "Hei,\n'liitteenä' lasku.");
  m_local.SetValue(LocalKey::EmailSendMethod, QStringLiteral("external"));
  m_local.SetValue(LocalKey::EmailSendCommandParameters, ThunderbirdParameters());
  bool smtpUsed = false;
  const TInvoiceEmailSender send = InvoiceEmailSender(m_local, [&smtpUsed](const TInvoiceEmail&) {
    smtpUsed = true;
    return true;
  });

  ASSERT_FALSE(Send(send));
  EXPECT_EQ(ui.messages,
            QStringList{"Sähköpostin lähetyskomentoa ei ole määritelty. Tarkista asetukset."});
  EXPECT_EQ(Shown().Status(), isUnsent);

  const QString program = m_folder.Path("mailer.sh");
  const QString recorded = m_folder.Path("arguments");
  WriteFakeMailProgram(program, recorded);
  m_local.SetValue(LocalKey::EmailSendCommand, program);
  ASSERT_TRUE(Send(send));
  EXPECT_FALSE(smtpUsed);
  EXPECT_EQ(S(InvoiceColumn(m_invoiceId, "Status")), "1");
  const QString pdf = PrivateTempFolder() + "Lasku_4711.pdf";
  EXPECT_EQ(RecordedArguments(recorded),
            (QStringList{"-compose",
                         "to='virtanen@example.com',subject='Lasku \"4711\" $(id)',"
                         "body='Hei,\n'liitteenä' lasku.',attachment='" +
                             pdf + "'"}));
  EXPECT_TRUE(ReadFile(pdf).startsWith("%PDF"));
}

}  // namespace
