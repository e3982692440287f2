#include "foundation/Utils.h"
#include "invoicing/Invoices.h"
#include "invoicing/ReferenceNumber.h"
#include "invoicing/VirtualBarcode.h"
#include "printouts/Printouts.h"
#include "records/VisitType.h"
#include "reportengine/ReportRender.h"
#include "session/Session.h"
#include "tests/invoicing/InvoicingFixture.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>

namespace {

// A template over the client datasets: per visit its reason, its fields in
// print order and its three pictures.
const char* const kVisitTemplate = R"(<?xml version="1.0"?>
<configuration><report version="1">
  <band type="data" dataset="frUserDatasetClient" height="6">
    <text width="100" height="5">Asiakas [Name]</text>
    <band type="data" dataset="frUserDatasetVisits" height="6">
      <text width="100" height="5">Käynti [VisitReason]</text>
      <band type="data" dataset="frUserDatasetVisitFields" height="6">
        <text width="180" height="5">[VisitFieldCaption]: [VisitFieldContents]</text>
      </band>
      <band type="data" dataset="frUserDatasetVisitImages" height="20">
        <picture name="BodyImage" width="20" height="20"/>
        <picture name="BodyImage2" x="30" width="20" height="20"/>
        <picture name="BodyImage3" x="60" width="20" height="20"/>
      </band>
    </band>
    %1
  </band>
</report></configuration>)";

QString PictureOf(QColor color) {
  QImage image(8, 8, QImage::Format_RGB32);
  image.fill(color);
  return PictureToBase64(image);
}

// All text of a prepared report, page after page.
QString AllText(const TReport& report) {
  QString text;
  for (int page = 0; page < report.Prepared().PageCount(); ++page) {
    text += report.Prepared().PageText(page);
  }
  return text;
}

// The band objects (by their position in the band) of the pictures printed,
// in order.
std::vector<int> PrintedPictures(const TReport& report) {
  std::vector<int> objects;
  for (const auto& page : report.Prepared().pages) {
    for (const auto& item : page.items) {
      if (item.kind == pkImage) {
        objects.push_back(item.object);
      }
    }
  }
  return objects;
}

class PrintoutData : public TInvoicingTest {
protected:
  PrintoutData() : pages(Db()), printouts(Db(), pages), settings(Db()) {}

  // A visit of the client with the type the program gives a new visit.
  std::unique_ptr<TVisit> TypedVisit(int client, TDateTime date, const QString& reason) {
    auto visit = TVisit::CreateNew(Db(), client);
    ChooseVisitTypeForNewVisit(Db(), *visit);
    visit->SetDate(date);
    visit->SetReason(reason);
    return visit;
  }

  // Counts of the rows a printout must never change.
  QString Footprint() const {
    return Raw(
        "select (select count(*) from ClientChangeLog) || '/' || (select count(*) from "
        "VisitChangeLog) || '/' || (select count(*) from InvoiceChangeLog) || '/' || (select "
        "group_concat(ChangeDate) from Client) || '/' || (select group_concat(ChangeDate) from "
        "Invoice) || '/' || (select group_concat(ChangeDate) from Visit)");
  }

  TSession pages;
  TPrintouts printouts;
  TKuvoSettings settings;
};

// The eight built-ins are held from the start with titles that name their
// documents (the PDF title) and their variable catalogues, and kept as XML
// texts.
TEST_F(PrintoutData, BuiltIns) {
  const QStringList invoice{"Settings", "Invoice", "Item", "Client"};
  const QStringList monthly{"Settings", "Parameters", "Monthly Report"};
  struct {
    TBuiltInReport report;
    const char* title;
    QStringList categories;
  } cases[] = {
      {brClient, "Ote asiakastietojärjestelmästä", {"Settings", "Client", "Visit", "VisitField"}},
      {brClientList, "Asiakaslista", {"Settings", "Search Terms", "Client", "Visit"}},
      {brInvoice, "Lasku", invoice},
      {brReminder, "Maksukehotus", invoice},
      {brReceipt, "Kuitti", invoice},
      {brInvoiceList,
       "Laskulista",
       {"Search Terms", "Settings", "Invoice", "Item", "Client", "Visit"}},
      {brMonthly, "Kuukausiraportti", monthly},
      {brMonthlyAccounting, "Kuukausiraportti", monthly},
  };
  for (const auto& c : cases) {
    const TReportDefinition& definition = printouts.Report(c.report).Definition();
    EXPECT_EQ(S(definition.title), c.title) << c.report;
    QStringList categories;
    for (const auto& category : definition.variables) {
      categories.append(category.name);
    }
    EXPECT_EQ(categories, c.categories) << c.report;
    EXPECT_TRUE(printouts.BuiltInText(c.report).startsWith('<'));
    EXPECT_EQ(definition.page.paperWidth, 2100);
    EXPECT_FALSE(definition.page.landscape);
    EXPECT_TRUE(printouts.Report(c.report).Warnings().isEmpty())
        << S(printouts.Report(c.report).Warnings().join("; "));
  }
}

// Visits print oldest first (the reverse of the list's newest-first order);
// the fields follow the visit type's three lists, then the other non-empty
// fields by number, blanks-only fields left out. Once the type is deleted
// the visit's own field lists give the order.
TEST_F(PrintoutData, VisitsAndFieldOrder) {
  const int client = AddClient("Virtanen", "Aino");
  int typeId = 0;
  {
    auto first = TypedVisit(client, TDateTime::FromDate(2026, 1, 5), "Ensimmäinen");
    first->SetSummary("Yhteenveto 1");
    first->SetExamination("Tutkimus 1");
    first->SetChanges("Muutos 1");
    first->SetHistory("   ");
    // The visit's own lists differ from its type's.
    first->SetDisplayFields1({vfSummary, vfDate});
    first->SetDisplayFields2({vfExamination});
    first->SetDisplayFields3({});
    first->Save();
    typeId = TVisitTypes(Db()).FindTypeOfVisit(*first, false);
    auto second = TypedVisit(client, TDateTime::FromDate(2026, 2, 5), "Toinen");
    second->Save();
  }
  ASSERT_GT(typeId, 0);
  pages.ShowClient(client);
  TReport& report = printouts.StartClientPrintout(QString(kVisitTemplate).arg(QString()));
  ASSERT_TRUE(report.Prepare());
  QString text = AllText(report);
  EXPECT_LT(text.indexOf("Käynti Ensimmäinen"), text.indexOf("Käynti Toinen")) << S(text);
  // The type lists the reason and the examination before the summary;
  // "Muutokset" is in none of its lists and follows them.
  const QString firstVisit = text.mid(0, text.indexOf("Käynti Toinen"));
  EXPECT_LT(firstVisit.indexOf("Käynnin syy: Ensimmäinen"), firstVisit.indexOf("Tutkimus:"));
  EXPECT_LT(firstVisit.indexOf("Tutkimus: Tutkimus 1"), firstVisit.indexOf("Yhteenveto:"));
  EXPECT_LT(firstVisit.indexOf("Yhteenveto: Yhteenveto 1"), firstVisit.indexOf("Muutokset:"));
  EXPECT_FALSE(firstVisit.contains("Historia")) << S(firstVisit);
  EXPECT_FALSE(firstVisit.contains("Päivämäärä")) << S(firstVisit);

  TVisitType(Db(), typeId).Delete();
  ASSERT_TRUE(report.Prepare());
  text = AllText(report);
  QStringList order;
  for (const QString& line : text.mid(0, text.indexOf("Käynti Toinen")).split('\n')) {
    if (line.contains(':')) {
      order.append(line.left(line.indexOf(':')).trimmed());
    }
  }
  EXPECT_EQ(order, QStringList({"Yhteenveto", "Tutkimus", "Käynnin syy", "Muutokset"}));
}

// Pictures: a visit without drawings prints no picture row; one with only
// the second drawing prints only that one; a drawing that cannot be decoded
// prints empty. A picture asked for past the last visit shows the report
// error and stays as designed.
TEST_F(PrintoutData, PictureHook) {
  const int client = AddClient("Virtanen", "Aino");
  const QString red = PictureOf(Qt::red);
  struct {
    const char* reason;
    QString first, second, third;
  } visits[] = {
      {"Ei kuvia", "", "", ""},
      {"Vain toinen", "", red, ""},
      {"Rikkinäinen", "", "bm90IGEgcGljdHVyZQ==", red},
  };
  for (size_t i = 0; i < std::size(visits); ++i) {
    auto visit = TVisit::CreateNew(Db(), client);
    visit->SetDate(TDateTime::FromDate(2026, 1, 1).AddDays(static_cast<int>(i)));
    visit->SetReason(visits[i].reason);
    visit->SetBodyImage(visits[i].first);
    visit->SetBodyImage2(visits[i].second);
    visit->SetBodyImage2Format("png");
    visit->SetImage3(visits[i].third);
    visit->SetImage3Format("png");
    visit->Save();
  }
  pages.ShowClient(client);
  TReport& report = printouts.StartClientPrintout(QString(kVisitTemplate).arg(QString()));
  ASSERT_TRUE(report.Prepare());
  // Objects 0, 1, 2 are BodyImage, BodyImage2, BodyImage3.
  EXPECT_EQ(PrintedPictures(report), (std::vector<int>{1, 2}));
  EXPECT_TRUE(ui.messages.isEmpty());

  // One more picture band after the visits have run out.
  const QString extra = R"(<band type="data" height="20">
      <picture name="BodyImage2" width="20" height="20">)" +
                        PictureOf(Qt::blue) + R"(</picture></band>)";
  TReport& more = printouts.StartClientPrintout(QString(kVisitTemplate).arg(extra));
  ASSERT_TRUE(more.Prepare());
  EXPECT_EQ(ui.messages, QStringList({"Report error: tried to advance past last visit (too many "
                                      "detail bands in report?)"}));
  EXPECT_EQ(PrintedPictures(more), (std::vector<int>{1, 2, 0}));
}

// The client-list printout opens every listed client as the client page
// would (a modified shown client saved first) and leaves the last one
// shown; an empty list prints no client; nothing else in the database
// changes.
TEST_F(PrintoutData, ClientListOpensEachClient) {
  const int a = AddClient("Aalto", "Anna");
  const int b = AddClient("Aalto", "Bertta");
  AddClient("Berg", "Cecilia");
  TClientSearchTerms terms;
  terms.name = "Aalto";
  pages.SearchClients(terms);
  pages.ShowClient(b);
  pages.ShownClient()->SetPhone("040 1");
  const QString listTemplate = R"(<?xml version="1.0"?><configuration><report version="1">
      <band type="title" height="6"><text width="100" height="5">Haku [SearchName]</text></band>
      <band type="data" dataset="frUserDatasetClientList" height="6">
        <text width="100" height="5">[Name];[Phone]</text></band></report></configuration>)";
  TReport& report = printouts.StartClientListPrintout(listTemplate);
  ASSERT_TRUE(report.Prepare());
  const QString text = AllText(report);
  EXPECT_EQ(S(text), "Haku Aalto\nAalto, Anna;\nAalto, Bertta;040 1\n");
  EXPECT_FALSE(text.contains("Berg"));
  ASSERT_NE(pages.ShownClient(), nullptr);
  EXPECT_EQ(pages.ShownClient()->ID(), b);
  EXPECT_EQ(Raw("select Phone from Client where ID=" + QString::number(b)), "040 1");
  Q_UNUSED(a);

  const QString before = Footprint();
  ASSERT_TRUE(report.Prepare());
  EXPECT_EQ(Footprint(), before);

  terms.name = "Nobody";
  pages.SearchClients(terms);
  ASSERT_TRUE(printouts.StartClientListPrintout(listTemplate).Prepare());
  EXPECT_EQ(S(AllText(report)), "Haku Nobody\n");
}

// The invoice-list printout walks the listed invoices with their visits and
// leaves the last one shown on the invoice page; the invoice printout of an
// invoice-kind template with the open-invoice flag off takes its invoice
// from the list as well.
TEST_F(PrintoutData, InvoiceListWalksInvoices) {
  const int a = AddClient("Aalto", "Anna");
  const int b = AddClient("Berg", "Cecilia");
  const int first = SavedInvoice(a, {AddVisit(a, TDateTime::FromDate(2026, 1, 5), 5000),
                                     AddVisit(a, TDateTime::FromDate(2026, 1, 9), 5000)});
  SetNow(TDateTime::FromDateTime(2026, 3, 10, 11, 0, 0));
  const int second = SavedInvoice(b, {AddVisit(b, TDateTime::FromDate(2026, 2, 5), 7000)});
  pages.Invoices().SetStatus(issAll);
  pages.SearchInvoices();
  ASSERT_EQ(pages.InvoiceRowCount(), 2);
  const QString before = Footprint();
  TReport& report = printouts.StartInvoiceListPrintout(
      R"(<?xml version="1.0"?><configuration><report version="1">
      <band type="data" dataset="frUserDatasetInvoiceList" height="6">
        <text width="100" height="5">Lasku [InvoiceNumber] [Name] [ItemCount]</text>
        <band type="data" dataset="frUserDatasetInvoiceVisits" height="6">
          <text width="100" height="5">- [VisitDate] [VisitPayment]</text></band>
      </band></report></configuration>)",
      InvoiceListSearchTerms(pages.Invoices()));
  ASSERT_TRUE(report.Prepare());
  EXPECT_EQ(S(AllText(report)), S(QString("Lasku %1 Berg, Cecilia 1\n- 5.2.2026 70,00\n"
                                          "Lasku %2 Aalto, Anna 2\n- 5.1.2026 50,00\n"
                                          "- 9.1.2026 50,00\n")
                                      .arg(second)
                                      .arg(first)));
  ASSERT_NE(pages.ShownInvoice(), nullptr);
  EXPECT_EQ(pages.ShownInvoice()->ID(), first);
  EXPECT_EQ(Footprint(), before);

  // The built-in invoice list prints without expression errors.
  TReport& builtIn = printouts.StartInvoiceListPrintout(printouts.BuiltInText(brInvoiceList),
                                                        InvoiceListSearchTerms(pages.Invoices()));
  ASSERT_TRUE(builtIn.Prepare());
  EXPECT_TRUE(builtIn.PrepareProblems().isEmpty()) << S(builtIn.PrepareProblems().join("; "));
  EXPECT_TRUE(AllText(builtIn).contains("Tila: Kaikki"));

  // frUserDatasetInvoice follows the list while the open-invoice flag is off.
  printouts.StartInvoiceListPrintout(printouts.BuiltInText(brInvoiceList), {});
  TReport& invoices = printouts.frReportInvoiceList;
  LoadTemplate(invoices, R"(<?xml version="1.0"?><configuration><report version="1">
      <band type="data" dataset="frUserDatasetInvoice" height="6">
        <text width="100" height="5">[InvoiceNumber]</text></band></report></configuration>)");
  ASSERT_TRUE(invoices.Prepare());
  EXPECT_EQ(S(AllText(invoices)), S(QString::number(second) + "\n"));
}

// A modified shown invoice is saved when the invoice-list printout opens
// its first row, before the list's invoices are read: its edits print
// whether it is the first row or a later one.
TEST_F(PrintoutData, InvoiceListPrintsUnsavedEdits) {
  const int a = AddClient("Aalto", "Anna");
  const int older = SavedInvoice(a, {AddVisit(a, TDateTime::FromDate(2026, 1, 5), 5000)});
  SetNow(TDateTime::FromDateTime(2026, 3, 10, 11, 0, 0));
  const int newer = SavedInvoice(a, {AddVisit(a, TDateTime::FromDate(2026, 2, 5), 7000)});
  pages.Invoices().SetStatus(issAll);
  pages.SearchInvoices();
  ASSERT_EQ(pages.InvoiceRowID(0), newer);
  for (const int edited : {newer, older}) {
    const QString name = "Muutettu " + QString::number(edited);
    pages.ShowInvoiceID(edited).SetName(name);
    TReport& report = printouts.StartInvoiceListPrintout(
        R"(<?xml version="1.0"?><configuration><report version="1">
        <band type="data" dataset="frUserDatasetInvoiceList" height="6">
          <text width="100" height="5">[InvoiceNumber] [InvoiceName]</text>
        </band></report></configuration>)",
        {});
    ASSERT_TRUE(report.Prepare());
    EXPECT_TRUE(AllText(report).contains(QString::number(edited) + " " + name))
        << S(AllText(report));
  }
}

// Every built-in prints its data without expression errors and with the
// fixed Finnish labels.
TEST_F(PrintoutData, BuiltInsPrint) {
  const int client = AddClient("Virtanen", "Aino");
  const int invoice =
      SavedInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 3, 2), 8500)});
  settings.SetString(SettingKey::CompanyName, "Osteopatia Aalto");
  pages.ShowClient(client);
  pages.ShowInvoice(invoice);
  TClientSearchTerms terms;
  terms.name = "Virtanen";
  pages.SearchClients(terms);
  struct {
    TBuiltInReport report;
    QStringList texts;
  } cases[] = {
      {brClient, {"Ote asiakastietojärjestelmästä", "Virtanen, Aino", "Käynnit", "Käynti"}},
      {brClientList, {"Asiakaslista", "Hakuehdot", "Virtanen, Aino"}},
      {brInvoice, {"LASKU", "Eräpäivä", "TILISIIRTO", "Viitenro", "85,00"}},
      {brReminder, {"MAKSUKEHOTUS", "HETI", "Huomautusmaksu ja korko"}},
      {brReceipt, {"KUITTI", "Kuitin numero", "Maksettu yhteensä €"}},
      {brMonthly, {"Kuukausiraportti", "Tammikuu", "Joulukuu", "Käyntejä"}},
      {brMonthlyAccounting, {"Kuukausiraportti kirjanpitoon", "Joulukuu"}},
  };
  for (const auto& c : cases) {
    const QString text = printouts.BuiltInText(c.report);
    TReport* report = nullptr;
    switch (c.report) {
      case brClient:
        report = &printouts.StartClientPrintout(text);
        break;
      case brClientList:
        report = &printouts.StartClientListPrintout(text);
        break;
      case brMonthly:
      case brMonthlyAccounting:
        report = &printouts.StartMonthlyPrintout(text, 2026);
        break;
      default:
        report = &printouts.StartInvoicePrintout(text);
        break;
    }
    ASSERT_TRUE(report->Prepare()) << c.report;
    EXPECT_TRUE(report->PrepareProblems().isEmpty())
        << c.report << ": " << S(report->PrepareProblems().join("; "));
    const QString printed = AllText(*report);
    for (const QString& expected : c.texts) {
      EXPECT_TRUE(printed.contains(expected)) << c.report << " " << S(expected);
    }
  }
  printouts.EndInvoicePrintout();
}

// Money is printed one way on every built-in: with the Finnish digit
// grouping (a no-break space, so that an amount never breaks over two
// lines), in the program's amounts and in the templates' own sums alike.
TEST_F(PrintoutData, MoneyIsGroupedEverywhere) {
  const QString group = QLocale().groupSeparator();
  ASSERT_TRUE(group == QString(QChar(0x00A0)) || group == QString(QChar(0x202F))) << S(group);
  const int client = AddClient("Virtanen", "Aino");
  const int invoice =
      SavedInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 3, 2), 178410, 178410),
                            AddVisit(client, TDateTime::FromDate(2026, 3, 9), 178410)});
  {
    auto withFees = TInvoice::Load(Db(), invoice);
    withFees->SetOverdueFees(123456);
    withFees->Save();
  }
  pages.ShowInvoice(invoice);
  pages.Invoices().SetStatus(issAll);
  pages.SearchInvoices();
  const QString itemAmount = "1" + group + "784,10";
  const QString withFees = "3" + group + "018,66";
  struct {
    TBuiltInReport report;
    QStringList texts;
  } cases[] = {
      {brInvoice, {itemAmount, withFees, "1" + group + "234,56"}},
      {brReceipt, {itemAmount, withFees}},
      {brInvoiceList, {itemAmount, "3" + group + "568,20"}},
      {brMonthly, {itemAmount + " euroa"}},
  };
  for (const auto& c : cases) {
    const QString text = printouts.BuiltInText(c.report);
    TReport& report = c.report == brMonthly       ? printouts.StartMonthlyPrintout(text, 2026)
                      : c.report == brInvoiceList ? printouts.StartInvoiceListPrintout(text, {})
                                                  : printouts.StartInvoicePrintout(text);
    ASSERT_TRUE(report.Prepare()) << c.report;
    EXPECT_TRUE(report.PrepareProblems().isEmpty()) << S(report.PrepareProblems().join("; "));
    const QString printed = AllText(report);
    for (const QString& expected : c.texts) {
      EXPECT_TRUE(printed.contains(expected)) << c.report << " " << S(expected) << "\n"
                                              << S(printed);
    }
    EXPECT_FALSE(printed.contains(QRegularExpression("\\d{4},\\d\\d"))) << c.report << S(printed);
    printouts.EndInvoicePrintout();
  }
}

// The invoice as a PDF file: written through the PDF filter; a template
// that cannot be laid out shows "Tulosteen muodostaminen epäonnistui" and
// writes nothing; either way the item list is discarded afterwards.
TEST_F(PrintoutData, InvoicePdf) {
  const int client = AddClient("Virtanen", "Aino");
  pages.ShowInvoice(
      SavedInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 3, 2), 8500)}));
  const QString file = m_folder.Path("Lasku_1.pdf");
  ASSERT_TRUE(printouts.ExportInvoicePdf(printouts.BuiltInText(brInvoice), file));
  EXPECT_TRUE(ReadFile(file).startsWith("%PDF"));
  EXPECT_TRUE(printouts.State().items.empty());

  const QString noRoom = R"(<?xml version="1.0"?><configuration><report version="1">
      <band type="pageHeader" height="140"/><band type="pageFooter" height="130"/>
      <band type="data" dataset="frUserDatasetInvoiceItems" height="6">
        <text width="100" height="5">[ItemDescription]</text></band>
      </report></configuration>)";
  const QString other = m_folder.Path("other.pdf");
  EXPECT_FALSE(printouts.ExportInvoicePdf(noRoom, other));
  EXPECT_EQ(ui.messages, QStringList({"Tulosteen muodostaminen epäonnistui"}));
  EXPECT_FALSE(QFile::exists(other));
  EXPECT_TRUE(printouts.State().items.empty());
}

// The codes of one symbology that zbarimg reads on the first page drawn at
// the resolution, as UTF-8 text.
QString ReadCodes(const QString& zbarimg, const TPreparedReport& prepared, double dpi,
                  const QString& symbology) {
  QImage page(qRound(prepared.pageWidth * dpi / 254.0), qRound(prepared.pageHeight * dpi / 254.0),
              QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    TReportPainter(prepared).Render(painter, 0, dpi / 254.0);
  }
  TTempFolder folder;
  const QString image = folder.Path("page.png");
  EXPECT_TRUE(page.save(image));
  QProcess zbar;
  zbar.start(zbarimg, {"--raw", "-q", "-Sdisable", "-S" + symbology + ".enable", image});
  EXPECT_TRUE(zbar.waitForFinished(60000));
  return QString::fromUtf8(zbar.readAllStandardOutput());
}

// The bank barcode on the invoice's transfer form: the page is drawn as an
// image and the barcode read back with zbarimg must be the invoice's
// virtual barcode, digit for digit.
TEST_F(PrintoutData, BarcodeReadsBack) {
  const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
  if (zbarimg.isEmpty()) {
    GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  }
  settings.SetString(SettingKey::IBANs, "FI79 4405 2020 0360 82\nFI21 1234 5600 0007 85");
  const int client = AddClient("Virtanen", "Aino");
  auto invoice = NewInvoice(client, {AddVisit(client, TDateTime::FromDate(2010, 5, 2), 488315)});
  invoice->SetReferenceNumber("86851 62596 19897");
  invoice->SetDueDate(TDateTime::FromDate(2010, 6, 12));
  invoice->Save();
  const QString expected = VirtualBarcode("FI79 4405 2020 0360 82", 488315, "86851 62596 19897",
                                          TDateTime::FromDate(2010, 6, 12));
  ASSERT_EQ(S(expected), "479440520200360820048831500000000868516259619897100612");
  pages.ShowInvoice(invoice->ID());
  invoice.reset();

  struct {
    TBuiltInReport report;
    QString code;
  } cases[] = {{brInvoice, expected}, {brReminder, expected.left(48) + "000000"}};
  for (const auto& c : cases) {
    TInvoicePrintout printout(printouts, printouts.BuiltInText(c.report));
    ASSERT_TRUE(printout.Prepare());
    const TPreparedReport& prepared = printout.Report().Prepared();
    EXPECT_EQ(S(ReadCodes(zbarimg, prepared, 300.0, "code128").trimmed()), S(c.code)) << c.report;
    // The digits are printed beside the bars too.
    EXPECT_TRUE(prepared.PageText(0).contains(c.code)) << c.report;
  }
}

// The EPC payment QR code beside the bank barcode on the built-in invoice
// and reminder: the page drawn at 150 dpi is read back with zbarimg, and
// every field equals the invoice's (payee, account, amount due with the
// overdue fees, the RF reference).
TEST_F(PrintoutData, EpcQrCodeReadsBack) {
  const QString zbarimg = QStandardPaths::findExecutable("zbarimg");
  if (zbarimg.isEmpty()) {
    GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  }
  settings.SetString(SettingKey::IBANs, "FI37 1590 3000 0007 76\nFI21 1234 5600 0007 85");
  settings.SetString(SettingKey::BICs, "NDEAFIHH\nOKOYFIHH");
  settings.SetString(SettingKey::CompanyName, "Hieroja Äijälä-Öberg Oy, Åbo");
  const int client = AddClient("Virtanen", "Aino");
  auto invoice = NewInvoice(client, {AddVisit(client, TDateTime::FromDate(2026, 5, 2), 8550)});
  invoice->SetReferenceNumber(MakeCreditorReference(MakeReferenceNumber(invoice->InvoiceNumber())));
  invoice->SetDueDate(TDateTime::FromDate(2026, 6, 12));
  invoice->SetOverdueFees(526);
  invoice->Save();
  const QString reference = QString(invoice->ReferenceNumber()).remove(' ');
  pages.ShowInvoice(invoice->ID());
  invoice.reset();
  const QStringList expected{"BCD",
                             "002",
                             "1",
                             "SCT",
                             "NDEAFIHH",
                             "Hieroja Äijälä-Öberg Oy, Åbo",
                             "FI3715903000000776",
                             "EUR90.76",
                             "",
                             reference};
  for (const TBuiltInReport report : {brInvoice, brReminder}) {
    TInvoicePrintout printout(printouts, printouts.BuiltInText(report));
    ASSERT_TRUE(printout.Prepare());
    QString decoded = ReadCodes(zbarimg, printout.Report().Prepared(), 150.0, "qrcode");
    if (decoded.endsWith('\n')) {
      decoded.chop(1);
    }
    EXPECT_EQ(S(decoded), S(expected.join('\n'))) << report;
  }
}

/// The report designer names every dataset a printout offers by a caption
/// of its own, never by the internal name; an unknown name stays itself.
TEST(PrintoutDatasets, EachHasItsOwnCaption) {
  QSet<QString> captions;
  for (const QString& name : PrintoutDatasetNames()) {
    const QString caption = PrintoutDatasetCaption(name);
    EXPECT_FALSE(caption.isEmpty()) << name.toStdString();
    EXPECT_NE(caption, name);
    captions.insert(caption);
  }
  EXPECT_EQ(captions.size(), PrintoutDatasetNames().size());
  EXPECT_EQ(PrintoutDatasetCaption(QStringLiteral("frUserDatasetInvoiceItems")), "Laskun rivit");
  EXPECT_EQ(PrintoutDatasetCaption(QStringLiteral("OmaJoukko")), "OmaJoukko");
}

}  // namespace
