// kuvo-cli email-invoice end to end: the stored mail account and texts, a
// real SMTP server, the invoice's status in the database afterwards.

#include "email/SmtpSender.h"
#include "storage/LocalSettings.h"
#include "storage/Settings.h"

#include "tests/email/MailTestHome.h"
#include "tests/email/SmtpTestServer.h"
#include "tests/invoice_email/EmailTestSupport.h"
#include "tests/invoicing/InvoicingFixture.h"
#include "tests/support/CliRunner.h"

#include <QFileInfo>

namespace {

class EmailInvoiceCommand : public TInvoicingTest {
protected:
  EmailInvoiceCommand() {
    TKuvoSettings settings(Db());
    settings.SetString(SettingKey::InvoiceEmailSubject, "Lasku [InvoiceNumber]");
    settings.SetString(SettingKey::InvoiceEmailBody, "Hei [InvoiceName],\nliitteenä lasku.");
    settings.SetString(SettingKey::FirstReminderEmailSubject, "Muistutus [InvoiceNumber]");
    settings.SetString(SettingKey::FirstReminderEmailBody, "Lasku on erääntynyt.");
    const int client = AddClient("Virtanen", "Aino");
    m_first = SavedInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 3, 2), 8500)});
    m_second = SavedInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 3, 3), 6000)},
                            isFirstReminder);
    m_database.reset();
  }

  // The account of the server, in a settings file of the test's home.
  QString Settings(const TSmtpTestServer& server) {
    TKuvoLocalSettings local(m_home.SettingsFile());
    TMailTestHome::StoreAccount(local, server.Port(), ssStartTls);
    local.Flush();
    return local.Filename();
  }

  TCliRun Run(const QString& settings, const QStringList& arguments) {
    return RunKuvoCli(QStringList{"email-invoice", "--db", Path(), "--settings", settings} +
                      arguments);
  }

  TOwnTempDir m_tmp;
  TMailTestHome m_home;
  int m_first = 0;
  int m_second = 0;
};

/// The invoice goes to its own address through the stored account (its
/// certificate trusted, STARTTLS) with the PDF of the template and the
/// texts of its status; an unsent invoice becomes sent. --to sends
/// elsewhere and --template picks the printout; a reminder stays a
/// reminder.
TEST_F(EmailInvoiceCommand, SendsWithTheStoredSettings) {
  TSmtpTestServer server({"--mode", "starttls", "--cert", TestCertificates().certificate, "--key",
                          TestCertificates().key});
  const QString settings = Settings(server);

  TCliRun run = Run(settings, {QString::number(m_first)});
  ASSERT_EQ(run.code, 0) << S(run.err);
  EXPECT_TRUE(
      run.out.contains("to: virtanen@example.com\nsubject: Lasku 1\nsent\nstatus: "
                       "Lähetetty\n"))
      << S(run.out);
  EXPECT_TRUE(run.err.contains("100% Viesti lähetetty")) << S(run.err);
  EXPECT_EQ(S(InvoiceColumn(m_first, "Status")), "1");
  ASSERT_EQ(server.Messages().size(), 1);
  QJsonObject message = server.Messages().constLast();
  EXPECT_TRUE(message.value("tls").toBool());
  EXPECT_EQ(S(ReceivedEnvelope(message)), "virtanen@example.com");
  EXPECT_EQ(S(ReceivedPart(message, 1).value("filename").toString()), "Lasku_1.pdf");
  EXPECT_TRUE(PdfText(ReceivedPayload(message, 1)).contains("LASKU"));

  run = Run(settings,
            {"--to", "kirjanpito@terapia.fi", "--template", "1", QString::number(m_second)});
  ASSERT_EQ(run.code, 0) << S(run.err);
  EXPECT_TRUE(run.out.contains("status: 1. huomautus")) << S(run.out);
  EXPECT_EQ(S(InvoiceColumn(m_second, "Status")), "2");
  ASSERT_EQ(server.Messages().size(), 2);
  message = server.Messages().constLast();
  EXPECT_EQ(S(ReceivedEnvelope(message)), "kirjanpito@terapia.fi");
  EXPECT_EQ(S(ReceivedHeaders(message).value("Subject").toString()), "Muistutus 2");
  EXPECT_TRUE(PdfText(ReceivedPayload(message, 1)).contains("MAKSUKEHOTUS"));
}

/// A message that does not go is exit code 1 with the reason, and the
/// invoice stays unsent: a refused recipient, a template position without
/// a template, an invoice that does not exist.
TEST_F(EmailInvoiceCommand, Failures) {
  TSmtpTestServer server({"--reject-rcpt", "virtanen@example.com"});
  TKuvoLocalSettings local(m_home.SettingsFile());
  TMailTestHome::StoreAccount(local, server.Port(), ssNone);
  local.Flush();
  const struct {
    QStringList arguments;
    const char* error;
  } cases[] = {
      {{QString::number(m_first)},
       "Virhe: Viestin lähetys epäonnistui (550 5.1.1 <virtanen@example.com>: Recipient "
       "address rejected)"},
      {{"--template", "3", QString::number(m_first)}, "Index 0 out of range for type Invoice"},
      {{"999"}, "Failed to find an existing invoice with ID 999"},
  };
  for (const auto& c : cases) {
    const TCliRun run = Run(local.Filename(), c.arguments);
    EXPECT_EQ(run.code, 1) << S(c.arguments.join(' '));
    EXPECT_TRUE(run.err.contains(c.error)) << S(run.err);
  }
  EXPECT_TRUE(server.Messages().isEmpty());
  EXPECT_EQ(S(InvoiceColumn(m_first, "Status")), "0");
}

/// The tool reads the settings file and never writes it: an invoice that
/// does not exist leaves no settings file where there was none (in the
/// data folder or at --settings), and an existing one byte for byte as it
/// was, with no ".bak" beside it.
TEST_F(EmailInvoiceCommand, SettingsFileIsLeftAlone) {
  QProcessEnvironment home;
  home.insert("HOME", m_folder.Path("koti"));
  const QString dataFolder = m_folder.Path("koti/Library/Kuvo");
  const QString named = m_folder.Path("asetukset.xml");
  TCliRun run = RunKuvoCli({"email-invoice", "--db", Path(), "999"}, home);
  EXPECT_EQ(run.code, 1);
  run = RunKuvoCli({"email-invoice", "--db", Path(), "--settings", named, "999"}, home);
  EXPECT_EQ(run.code, 1);
  EXPECT_TRUE(run.err.contains("Failed to find an existing invoice with ID 999")) << S(run.err);
  EXPECT_FALSE(QFileInfo::exists(dataFolder + "/settings.xml"));
  EXPECT_FALSE(QFileInfo::exists(named));

  // A settings file of an older program: no UTF-8 marker yet, which loading
  // adds in memory only.
  const QByteArray old = "<?xml version=\"1.0\"?>\n<configuration Language=\"fi\"/>\n";
  WriteFile(named, old);
  run = RunKuvoCli({"email-invoice", "--db", Path(), "--settings", named, "999"}, home);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(ReadFile(named), old);
  EXPECT_FALSE(QFileInfo::exists(named + ".bak"));
}

}  // namespace
