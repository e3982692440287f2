#include "invoicing/CsvExport.h"
#include "invoicing/Invoices.h"
#include "invoicing/ReferenceNumber.h"
#include "records/Clients.h"
#include "tests/invoicing/InvoicingFixture.h"

namespace {

const TDateTime kVisitDay = TDateTime::FromDate(2026, 3, 1);

/// Fields are quoted when they must be, quotes doubled, line breaks LF.
TEST(Csv, FieldQuoting) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"Virtanen, Anna", "\"Virtanen, Anna\""},
      {" lead", "\" lead\""},
      {"trail\t", "\"trail\t\""},
      {"in side", "in side"},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\r\nb\rc\nd", "\"a\nb\nc\nd\""},
      {"12,50", "\"12,50\""},
  };
  for (const auto& [value, field] : cases) {
    EXPECT_EQ(S(CsvField(value)), field);
  }
  EXPECT_EQ(S(CsvRow({"a", "b,c", ""})), "a,\"b,c\",");
}

/// Windows-1252 has the euro and the Nordic letters; anything else is "?".
TEST(Csv, Windows1252) {
  EXPECT_EQ(EncodeExport(QString::fromUtf8("ä€ÅŠ—Ωx😀"), ecsWindows1252),
            QByteArray("\xe4\x80\xc5\x8a\x97?x?"));
  EXPECT_EQ(EncodeExport(QString::fromUtf8("ä€"), ecsUtf8), QByteArray("\xc3\xa4\xe2\x82\xac"));
}

class InvoiceExport : public TInvoicingTest {
protected:
  InvoiceExport() {
    const int client = AddClient("Virtanen", "Anna");
    auto invoice = NewInvoice(
        client, {AddVisit(client, kVisitDay, 5000, 0, 2400, "Hieronta"),
                 AddVisit(client, kVisitDay.AddDays(7), 5000, 0, 2400, "Hieronta")});
    invoice->SetReferenceNumber(MakeReferenceNumber(invoice->InvoiceNumber()));
    invoice->SetOverdueFees(500);
    invoice->Save();
    SetNow(TDateTime::FromDateTime(2026, 3, 11, 8, 0, 0));
    const int other = AddClient("Mäkinen", "Åke");
    auto second = NewInvoice(other, {AddVisit(other, kVisitDay, 1000, 0, 2400, "Käynti")});
    second->SetStatus(isSent);
    second->Save();
  }

  QString Export(TInvoiceExportLayout layout, bool title) {
    TInvoices invoices(Db());
    invoices.Clear();
    invoices.Search(istCreateDate, true);
    int steps = 0;
    const QString text =
        InvoiceExportText(Db(), invoices, layout, title, [&steps](int done) { steps = done + 1; });
    EXPECT_EQ(steps, 2);
    return text;
  }
};

const char kCommon1[] = "\"Virtanen, Anna\",1,10.3.2026,Lähettämättä,1012,";
const char kCommon2[] = "\"Mäkinen, Åke\",2,11.3.2026,Lähetetty,,";

/// By VAT: the overdue-fee line first, then the merged lines; amounts from
/// the full charged amounts with two decimals.
TEST_F(InvoiceExport, GroupedByVat) {
  const QString expected =
      QStringLiteral("Asiakkaan nimi,Laskun numero,Laskun pvm,Laskun tila,Viitenumero,Kuvaus,"
                     "ALV%,Veroton yhteensä,ALV,Verollinen yhteensä\n") +
      kCommon1 + "Viivästysmaksut,0,\"5,00\",\"0,00\",\"5,00\"\n" + kCommon1 +
      "Hieronta,24,\"80,65\",\"19,35\",\"100,00\"\n" + kCommon2 +
      "Käynti,24,\"8,06\",\"1,94\",\"10,00\"";
  EXPECT_EQ(S(Export(ielGroupedByVat, true)), S(expected));
}

/// One row per visit with its date; no overdue-fee row; without the title
/// line the text starts with a line feed and has no final one.
TEST_F(InvoiceExport, ItemsWithoutTitle) {
  const QString expected = QStringLiteral("\n") + kCommon1 +
                           "1.3.2026,Hieronta,24,\"40,32\",\"9,68\",\"50,00\"\n" + kCommon1 +
                           "8.3.2026,Hieronta,24,\"40,32\",\"9,68\",\"50,00\"\n" + kCommon2 +
                           "1.3.2026,Käynti,24,\"8,06\",\"1,94\",\"10,00\"";
  EXPECT_EQ(S(Export(ielItems, false)), S(expected));
}

/// Sums per invoice without the overdue fees; written in both character
/// sets byte for byte.
TEST_F(InvoiceExport, SummaryInBothCharsets) {
  const QString expected =
      QStringLiteral("Asiakkaan nimi,Laskun numero,Laskun pvm,Laskun tila,Viitenumero,"
                     "Veroton yhteensä,ALV,Verollinen yhteensä\n") +
      kCommon1 + "\"80,65\",\"19,35\",\"100,00\"\n" + kCommon2 + "\"8,06\",\"1,94\",\"10,00\"";
  const QString text = Export(ielSummary, true);
  EXPECT_EQ(S(text), S(expected));

  const QString path = m_folder.Path("laskut.csv");
  WriteExportFile(path, EncodeExport(text, ecsWindows1252));
  const QByteArray cp1252 = ReadFile(path);
  EXPECT_TRUE(cp1252.startsWith("Asiakkaan nimi,"));
  EXPECT_TRUE(cp1252.contains("Veroton yhteens\xe4,ALV,"));
  EXPECT_TRUE(cp1252.contains("\"M\xe4kinen, \xc5ke\",2,11.3.2026,L\xe4hetetty,,\"8,06\""));
  EXPECT_EQ(cp1252.size(), text.size());
  WriteExportFile(path, EncodeExport(text, ecsUtf8));
  EXPECT_EQ(ReadFile(path), text.toUtf8());
  EXPECT_FALSE(ReadFile(path).startsWith("\xef\xbb\xbf"));
  EXPECT_THROW(WriteExportFile(m_folder.Path("missing/folder/x.csv"), "x"), EKuvoError);
}

/// Client export: chosen fields in field order, a row per client with a
/// line feed after it, clients without any chosen data left out.
TEST_F(TInvoicingTest, ClientExport) {
  auto add = [this](const QString& last, const QString& first, const QString& email,
                    const QString& address) {
    auto client = TClient::CreateNew(Db());
    client->SetLastName(last);
    client->SetFirstNames(first);
    client->SetEmail(email);
    client->SetAddress(address);
    client->Save();
  };
  add("Virtanen", "Anna", "anna@example.com", "Kauppakatu 1\r\n00100 Helsinki");
  add("Korhonen", "", "", "Rantatie 2");
  add("Mäkinen", "Åke", "ake@example.com", "");
  TClients clients(Db());
  clients.Search(cstName, true);
  EXPECT_EQ(S(ClientExportText(Db(), clients, {cefEmail}, false)),
            "ake@example.com\nanna@example.com\n");
  EXPECT_EQ(S(ClientExportText(Db(), clients, {cefAddress, cefName}, true)),
            "Asiakkaan nimi,Osoite\nKorhonen,Rantatie 2\n\"Mäkinen, Åke\",\n"
            "\"Virtanen, Anna\",\"Kauppakatu 1\n00100 Helsinki\"\n");
  EXPECT_EQ(S(ClientExportText(Db(), clients, {}, true)), "\n");
  EXPECT_EQ(S(ClientExportFieldText(cefPhone)), "Puhelinnumero");
  EXPECT_EQ(S(InvoiceExportLayoutText(ielSummary)), "Vain laskujen summatiedot");
  EXPECT_EQ(S(ExportCharsetText(ecsWindows1252)), "Windows-1252 (Excel ym.)");
}

}  // namespace
