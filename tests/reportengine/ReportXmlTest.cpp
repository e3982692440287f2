/*
 * Tests the XML form of report definitions, both through WriteReportXml and ReadReportXml directly
 * and through TReport's LoadFromXml, SaveToXml, LoadFromStream and Clear. RichDefinition builds a
 * definition that must survive a write, a read and a second write unchanged. Hand-written XML,
 * wrapped by Wrap, drives the reader through unknown attributes, any root, malformed and hostile
 * input, and warnings. Failures arrive as EKuvoError exceptions whose message is matched by
 * substring, and each failing load must leave the report's earlier definition in place.
 */
#include "foundation/KuvoError.h"
#include "reportengine/Report.h"
#include "reportengine/ReportXml.h"
#include "tests/reportengine/ReportTestData.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Converts to std::string so gtest failure output prints the text and EXPECT_EQ compares plain
// strings.
std::string S(const QString& text) {
  return text.toStdString();
}

// Puts body inside a report element of version 1 under a configuration root. A page element, when
// given, goes before the bands; with the empty default, no page element is written at all.
QString Wrap(const QString& body, const QString& page = QString()) {
  return QStringLiteral("<?xml version=\"1.0\"?><configuration><report version=\"1\">") + page +
         body + QStringLiteral("</report></configuration>");
}

// A definition using every kind of element and a value off its default for
// most attributes.
TReportDefinition RichDefinition() {
  TReportDefinition definition;
  definition.title = QStringLiteral("Lasku");
  definition.page.landscape = true;
  definition.page.marginLeft = 200;
  // Each dataset maps to the field names listed for it; Invoice lists two, so a dataset with more
  // than one field is covered.
  definition.variables = {{QStringLiteral("Settings"), {QStringLiteral("CompanyName")}},
                          {QStringLiteral("Invoice"),
                           {QStringLiteral("InvoiceNumber"), QStringLiteral("InvoiceDate")}}};

  TReportBand title = MakeBand(btReportTitle, 300);
  title.name = QStringLiteral("Title");
  TReportObject company = MakeText(QStringLiteral("CompanyBlock"), 0, 0, 800, 150,
                                   QStringLiteral("[CompanyName]\nY-tunnus: [CompanyId]"), true);
  company.font.bold = true;
  company.font.size = 12.5;
  company.align = haRight;
  company.valign = vaCenter;
  // Two sides are combined as a bit mask, so a set of flags, not just a single value, must survive
  // the round trip.
  company.frameSides = fsLeft | fsBottom;
  company.frameWidth = 5;
  company.background = QColor(QStringLiteral("#eeeeee"));
  company.color = QColor(QStringLiteral("#102030"));
  company.padding = 0;
  company.wordWrap = false;
  company.fit = tfShrink;
  company.minSize = 7.5;
  title.objects.push_back(company);

  TReportObject logo;
  logo.kind = okPicture;
  logo.name = QStringLiteral("Logo");
  logo.x = 1500;
  logo.width = 300;
  logo.height = 200;
  logo.scale = psStretch;
  // A 4 by 3 ARGB image filled with one colour; it must come back equal from the XML, so the
  // writer must store the picture in a form the reader can decode.
  logo.picture = QImage(4, 3, QImage::Format_ARGB32);
  logo.picture.fill(QColor(10, 200, 30));
  title.objects.push_back(logo);

  TReportObject line;
  line.kind = okLine;
  line.y = 290;
  line.width = 1800;
  // A line may have a negative height, and the round trip reads it back without error, though a
  // negative text width is refused in RejectsBadDefinitions.
  line.height = -20;
  line.lineWidth = 3;
  title.objects.push_back(line);

  TReportObject barcode;
  barcode.kind = okBarcode;
  barcode.name = QStringLiteral("Barcode");
  barcode.text = QStringLiteral("[BankBarcode]");
  barcode.width = 1050;
  barcode.height = 130;
  barcode.barcodeShowText = true;
  title.objects.push_back(barcode);
  definition.bands.push_back(title);

  // The data band holds its header, detail and footer as children, so nested bands are written and
  // read too.
  TReportBand master = MakeBand(btData, 80, QStringLiteral("Invoices"));
  master.keepTogether = true;
  master.startNewPage = true;
  TReportBand header = MakeBand(btHeader, 60);
  header.repeatOnEveryPage = true;
  header.keepWithNext = false;
  TReportObject box;
  box.kind = okRectangle;
  box.width = 1800;
  box.height = 60;
  box.background = QColor(Qt::yellow);
  header.objects.push_back(box);
  master.children.push_back(header);
  TReportBand detail = MakeBand(btData, 50, QStringLiteral("Items"));
  detail.allowSplit = true;
  // The text holds both an expression in brackets and backslashed brackets, and both must pass
  // through the XML unchanged.
  detail.objects.push_back(MakeText(QStringLiteral("Item"), 0, 0, 1000, 50,
                                    QStringLiteral("[FORMAT([Cents] / 100, 2)] € \\[x\\]")));
  master.children.push_back(detail);
  master.children.push_back(MakeBand(btFooter, 40));
  definition.bands.push_back(master);

  TReportBand footer = MakeBand(btPageFooter, 70);
  footer.printOnFirstPage = false;
  definition.bands.push_back(footer);
  return definition;
}

// Everything written is read back equal, and writing again gives the same
// text.
TEST(ReportXml, RoundTrip) {
  const TReportDefinition definition = RichDefinition();
  const QString text = WriteReportXml(definition);
  QStringList warnings;
  const TReportDefinition read = ReadReportXml(text, &warnings);
  EXPECT_TRUE(warnings.isEmpty()) << S(warnings.join(QLatin1Char('\n')));
  EXPECT_TRUE(read == definition) << S(text);
  // A second write of the definition read back must match byte for byte, so the writer's output,
  // attribute order included, depends only on the definition.
  EXPECT_EQ(S(WriteReportXml(read)), S(text));
  // Nothing, such as a byte-order mark or whitespace, may come before the first element.
  EXPECT_TRUE(text.startsWith(QLatin1Char('<')));
}

// Only values off their defaults are written.
TEST(ReportXml, WritesOnlyNonDefaults) {
  TReportDefinition definition;
  TReportBand band = MakeBand(btData, 100);
  band.objects.push_back(MakeText(QStringLiteral("A"), 0, 0, 500, 50, QStringLiteral("x")));
  definition.bands.push_back(band);
  const QString text = WriteReportXml(definition);
  EXPECT_TRUE(text.contains(QStringLiteral("<band type=\"data\">"))) << S(text);
  // Sizes are held in tenths of a millimetre and written in millimetres: MakeText's 500 and 50
  // become width="50" and height="5". An x and y of 0 are left out.
  EXPECT_TRUE(text.contains(QStringLiteral("<text name=\"A\" width=\"50\" height=\"5\">x</text>")))
      << S(text);
  // A page with every value at its default is still written, as an empty element.
  EXPECT_TRUE(text.contains(QStringLiteral("<page/>"))) << S(text);
}

// Attributes this version does not know survive a read and a write, on
// every kind of element.
TEST(ReportXml, KeepsUnknownAttributes) {
  // Unknown attributes sit on a band, a text and the page, each next to a known attribute (height,
  // width, paper).
  const QString text = Wrap(
      QStringLiteral("<band type=\"data\" height=\"10\" future=\"1\">"
                     "<text name=\"A\" width=\"5\" height=\"5\" shadow=\"soft\">x</text></band>"),
      QStringLiteral("<page paper=\"A4\" binding=\"left\"/>"));
  TReport report;
  report.LoadFromXml(text);
  const QString written = report.SaveToXml();
  EXPECT_TRUE(written.contains(QStringLiteral("future=\"1\""))) << S(written);
  EXPECT_TRUE(written.contains(QStringLiteral("shadow=\"soft\""))) << S(written);
  EXPECT_TRUE(written.contains(QStringLiteral("binding=\"left\""))) << S(written);
  TReport again;
  again.LoadFromXml(written);
  // The reloaded definition equals the first, so rewriting neither lost nor added content.
  EXPECT_TRUE(again.Definition() == report.Definition());
}

// The definition is found under "report" whatever the root is called, and
// millimetres with decimals are read into tenths.
TEST(ReportXml, ReadsUnderAnyRoot) {
  // The root is CONFIG, and a sibling element comes before report; the report element has no
  // version attribute and is still read.
  const TReportDefinition definition = ReadReportXml(QStringLiteral(
      "<CONFIG><Other a=\"1\"/><report><band type=\"title\" height=\"12.5\"/></report></CONFIG>"));
  ASSERT_EQ(definition.bands.size(), 1u);
  EXPECT_EQ(definition.bands[0].type, btReportTitle);
  // 12.5 mm times ten gives 125 tenths.
  EXPECT_EQ(definition.bands[0].height, 125);
}

// Bad definitions fail with a reason that names the fault and the line.
TEST(ReportXml, RejectsBadDefinitions) {
  struct TCase {
    const char* name;
    QString text;
    const char* reason;
  };
  // Valid base64 of bytes that are no image, so the text parses as XML and fails only when it is
  // decoded as a picture.
  const QString picture = QStringLiteral("<band type=\"title\"><picture name=\"P\">") +
                          QString::fromLatin1(QByteArray("not an image").toBase64()) +
                          QStringLiteral("</picture></band>");
  // Each reason is a substring the message must contain, often the offending value itself, such as
  // the type "group", the alignment "middle" or the decimal-comma number "1,5". Margins of 150 mm
  // on both sides total 300 mm, more than the 210 mm A4 width. A header band is refused at the top
  // level, while RichDefinition holds one as a data band's child.
  const TCase cases[] = {
      {"not XML", QStringLiteral("Base64 garbage"), "XML"},
      {"broken XML", QStringLiteral("<configuration><report></configuration>"), "XML"},
      {"no report", QStringLiteral("<configuration><x/></configuration>"), "report"},
      {"unknown element", Wrap(QStringLiteral("<band type=\"data\"><circle/></band>")),
       "tuntematon elementti <circle>"},
      {"unknown band type", Wrap(QStringLiteral("<band type=\"group\"/>")), "group"},
      {"negative width", Wrap(QStringLiteral("<band><text width=\"-5\"/></band>")), "negatiivinen"},
      {"negative band", Wrap(QStringLiteral("<band height=\"-1\"/>")), "negatiivinen"},
      {"band taller than page", Wrap(QStringLiteral("<band name=\"Iso\" height=\"280\"/>")), "Iso"},
      {"bad alignment", Wrap(QStringLiteral("<band><text align=\"middle\"/></band>")), "middle"},
      {"bad number", Wrap(QStringLiteral("<band><text x=\"1,5\"/></band>")), "1,5"},
      {"picture", Wrap(picture), "kuvaa \"P\""},
      {"newer version", QStringLiteral("<configuration><report version=\"9\"/></configuration>"),
       "9"},
      {"header at top", Wrap(QStringLiteral("<band type=\"header\"/>")), "header"},
      {"margins", Wrap(QString(), QStringLiteral("<page left=\"150\" right=\"150\"/>")),
       "reunukset"},
      {"barcode type", Wrap(QStringLiteral("<band><barcode type=\"ean13\"/></band>")), "ean13"},
  };
  for (const auto& c : cases) {
    TReport report;
    // A one-band definition is loaded first, so each failing load can be checked to leave it in
    // place.
    report.LoadFromXml(Wrap(QStringLiteral("<band type=\"title\" name=\"Kept\"/>")));
    try {
      report.LoadFromXml(c.text);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EKuvoError& error) {
      EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.reason)))
          << c.name << ": " << S(error.Message());
      EXPECT_TRUE(error.Message().contains(QStringLiteral("rivi"))) << c.name;
    }
    // A failed load keeps what the report had.
    ASSERT_EQ(report.Definition().bands.size(), 1u) << c.name;
    EXPECT_EQ(S(report.Definition().bands[0].name), "Kept") << c.name;
  }
}

// Templates made to exhaust the program are refused on load with a reason
// and their line: parentheses nested 9,875 levels, 26,500 chained
// operators, NOT or minus signs, 11,250 nested data bands, a tag with
// 100,000 attributes. Up to the limits they load.
TEST(ReportXml, RejectsHostileNesting) {
  // Puts an expression into a text object of a band; HTML escaping keeps whatever it holds as
  // character data in the XML.
  const auto text = [](const QString& content) {
    return Wrap(QStringLiteral("<band><text>") + content.toHtmlEscaped() +
                QStringLiteral("</text></band>"));
  };
  // Nests the given number of bands, one inside the next, with no attributes, so only the depth
  // can be refused.
  const auto bands = [](int levels) {
    return Wrap(QStringLiteral("<band>").repeated(levels) +
                QStringLiteral("</band>").repeated(levels));
  };
  // One band tag with 100,000 empty attributes, named a0 to a99999; it is closed with "/>" where
  // the case is built.
  QString attributes = QStringLiteral("<band");
  for (int i = 0; i < 100000; ++i) {
    attributes += QStringLiteral(" a%1=\"\"").arg(i);
  }
  const struct {
    const char* name;
    QString text;
    const char* reason;
  } cases[] = {
      {"parentheses",
       text(QStringLiteral("[") + QStringLiteral("(").repeated(9875) + QStringLiteral("1") +
            QStringLiteral(")").repeated(9875) + QStringLiteral("]")),
       "lauseke on sisäkkäin liian syvä (yli 256 tasoa)"},
      {"brackets",
       text(QStringLiteral("[").repeated(5000) + QStringLiteral("1") +
            QStringLiteral("]").repeated(5000)),
       "lauseke on sisäkkäin liian syvä"},
      {"chained operators",
       text(QStringLiteral("[1") + QStringLiteral(" + 1").repeated(26500) + QStringLiteral("]")),
       "lauseke on sisäkkäin liian syvä"},
      {"NOT",
       text(QStringLiteral("[") + QStringLiteral("NOT ").repeated(26500) + QStringLiteral("1]")),
       "lauseke on sisäkkäin liian syvä"},
      {"minus",
       text(QStringLiteral("[") + QStringLiteral("-").repeated(26500) + QStringLiteral("1]")),
       "lauseke on sisäkkäin liian syvä"},
      {"bands", bands(11250), "kaistat ovat sisäkkäin yli 32 tasoa"},
      {"attributes", Wrap(attributes + QStringLiteral("/>")),
       "elementillä on yli 10000 attribuuttia"},
  };
  // Each case runs on a fresh report, and the message is cut to 300 characters in the failure
  // output to keep it short.
  for (const auto& c : cases) {
    TReport report;
    try {
      report.LoadFromXml(c.text);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EKuvoError& error) {
      EXPECT_TRUE(error.Message().contains(QString::fromUtf8(c.reason)))
          << c.name << ": " << S(error.Message().left(300));
      EXPECT_TRUE(error.Message().contains(QStringLiteral("(rivi "))) << c.name;
    }
  }
  // Loads right at the limits: bands nested exactly kMaxBandNesting deep, and 200 nested
  // parentheses, far fewer than the 9,875 that are refused.
  TReport report;
  EXPECT_NO_THROW(report.LoadFromXml(bands(kMaxBandNesting)));
  EXPECT_NO_THROW(report.LoadFromXml(text(QStringLiteral("[") + QStringLiteral("(").repeated(200) +
                                          QStringLiteral("1") + QStringLiteral(")").repeated(200) +
                                          QStringLiteral("]"))));
}

// Problems that do not stop printing are warnings: duplicate object names,
// and bands bound to datasets the program has not registered.
TEST(ReportXml, WarnsAboutNamesAndDatasets) {
  TReport report;
  // Known is registered before the load, so only the band bound to Unknown gives a dataset
  // warning.
  report.SetDataset(QStringLiteral("Known"), TReportDataset{});
  report.LoadFromXml(
      Wrap(QStringLiteral("<band dataset=\"Known\"><text name=\"A\"/></band>"
                          "<band dataset=\"Unknown\"><text name=\"A\"/></band>")));
  const QStringList warnings = report.Warnings();
  // One warning is for the name A used in two bands and one for the unknown dataset, with the name
  // warning listed first.
  ASSERT_EQ(warnings.size(), 2) << S(warnings.join(QLatin1Char('\n')));
  EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"A\"")));
  EXPECT_TRUE(warnings[1].contains(QStringLiteral("Unknown")));
}

// The old engine's binary form is refused with a reason, and Clear gives an
// empty A4 definition.
TEST(ReportXml, StreamFormAndClear) {
  TReport report;
  report.LoadFromXml(Wrap(QStringLiteral("<band type=\"title\"/>")));
  // The bytes "TFRF" given as the binary form must throw.
  EXPECT_THROW(report.LoadFromStream(QByteArray("TFRF")), EKuvoError);
  report.Clear();
  EXPECT_TRUE(report.Definition().bands.empty());
  // A4 in tenths of a millimetre: 210 by 297 mm.
  EXPECT_EQ(report.Definition().page.Width(), 2100);
  EXPECT_EQ(report.Definition().page.Height(), 2970);
}

}  // namespace
