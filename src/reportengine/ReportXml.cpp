/*
 * Reads and writes the report definition's XML form. ReadReportXml first rejects text whose tags
 * carry too many attributes, then TReader walks the stream once, from the report element down
 * through page, variables, bands, nested bands and objects, giving each element's attributes to a
 * TAttributes. TAttributes turns millimetres into internal units, checks every value and fails
 * with the element's line; attributes nobody asked for are kept as extras. TWriter walks the same
 * structure with QXmlStreamWriter, writes only values that differ from the defaults the reader
 * falls back to, and then writes the kept extras. As a result, attributes this code does not know
 * come back unchanged after a read and a write.
 */
#include "reportengine/ReportXml.h"

#include "foundation/KuvoError.h"
#include "foundation/XmlGuard.h"
#include "reportengine/ReportExpression.h"
#include "reportengine/ReportTexts.h"

#include <QBuffer>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <initializer_list>

namespace {

// Failures while reading carry the line they were found on.
[[noreturn]] void Fail(const QString& reason, qint64 line) {
  // The reason goes into one fixed message with the line appended. Because the function never
  // returns, the typed readers below may end right after calling it, with no return statement.
  throw EKuvoError(
      QString(RptTr("Raportin määrittelyä ei voi lukea: %1 (rivi %2)")).arg(reason).arg(line));
}

// Lengths are held as integer units, kUnitsPerMm per millimetre. Whole millimetres print without a
// fraction, so 3 × kUnitsPerMm units print as "3". Any other length prints rounded to one decimal.
QString MmText(int units) {
  if (units % kUnitsPerMm == 0) {
    return QString::number(units / kUnitsPerMm);
  }
  return QString::number(units / static_cast<double>(kUnitsPerMm), 'f', 1);
}

QString ColorText(const QColor& color) {
  // Opaque colours are written as #rrggbb. Any other colour is written as #aarrggbb, so its alpha
  // survives; QColor::fromString reads both forms back.
  return color.alpha() == 255 ? color.name(QColor::HexRgb) : color.name(QColor::HexArgb);
}

QString FrameText(int sides) {
  // fsAll is tested first, so a frame on every side is written as "all" rather than "ltrb".
  // Otherwise the sides become one letter each in the order l, t, r, b, and no sides give an empty
  // string, which the writer omits.
  if (sides == fsAll) {
    return QStringLiteral("all");
  }
  QString text;
  if (sides & fsLeft)
    text += QLatin1Char('l');
  if (sides & fsTop)
    text += QLatin1Char('t');
  if (sides & fsRight)
    text += QLatin1Char('r');
  if (sides & fsBottom)
    text += QLatin1Char('b');
  return text;
}

const char* AlignText(THorzAlign align) {
  // Each word matches the reader's Choice list at the same index. The default is returned after
  // the switch, so it also answers any value outside the enum.
  switch (align) {
    case haCenter:
      return "center";
    case haRight:
      return "right";
    case haLeft:
      break;
  }
  return "left";
}

const char* VAlignText(TVertAlign align) {
  switch (align) {
    case vaCenter:
      return "center";
    case vaBottom:
      return "bottom";
    case vaTop:
      break;
  }
  return "top";
}

const char* ScaleText(TPictureScale scale) {
  switch (scale) {
    case psStretch:
      return "stretch";
    case psCenter:
      return "center";
    case psFit:
      break;
  }
  return "fit";
}

const char* FitText(TTextFit fit) {
  switch (fit) {
    case tfClip:
      return "clip";
    case tfShrink:
      return "shrink";
    case tfOverflow:
      break;
  }
  return "overflow";
}

// A picture is embedded as base64 of its PNG encoding. The reader decodes the base64 and lets
// QImage detect the format.
QString PictureData(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return QString::fromLatin1(bytes.toBase64());
}

// The attributes of one element: typed reads that fail with the element's
// line, and the ones nobody asked for kept as extras.
class TAttributes {
public:
  // The attributes and the line are copied when the object is built. It must therefore be built
  // while the reader is still on the element's start tag; once the children are read, lineNumber
  // has moved on.
  TAttributes(const QXmlStreamReader& reader)
      : m_attributes(reader.attributes()), m_line(reader.lineNumber()) {}

  bool Has(const char* name) const { return m_attributes.hasAttribute(QLatin1String(name)); }

  QString Text(const char* name, const QString& fallback = QString()) {
    // The name is marked as used whether or not it is present, so Rest leaves it out. The fallback
    // applies only when the attribute is absent; an empty value comes back as empty text.
    m_used.insert(QLatin1String(name));
    if (!Has(name)) {
      return fallback;
    }
    return m_attributes.value(QLatin1String(name)).toString();
  }

  // Reads millimetres as a decimal number, trimmed, and rounds to the nearest unit. Only lines
  // pass mayBeNegative, so "-5" fails for any other object's width.
  int Length(const char* name, int fallback, bool mayBeNegative = false) {
    if (!Has(name)) {
      m_used.insert(QLatin1String(name));
      return fallback;
    }
    const QString text = Text(name);
    bool ok = false;
    const double mm = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(mm) || std::fabs(mm) > 100000.0) {
      Invalid(name, text);
    }
    if (mm < 0 && !mayBeNegative) {
      Fail(QString(RptTr("negatiivinen mitta %1=\"%2\"")).arg(QLatin1String(name), text), m_line);
    }
    return static_cast<int>(std::lround(mm * kUnitsPerMm));
  }

  double Number(const char* name, double fallback, double low, double high) {
    if (!Has(name)) {
      m_used.insert(QLatin1String(name));
      return fallback;
    }
    const QString text = Text(name);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The test is written negated so that NaN, which fails every comparison, is rejected too. For
    // example, size "0.5" fails against the low bound 1.0.
    if (!ok || !(value >= low && value <= high)) {
      Invalid(name, text);
    }
    return value;
  }

  int Integer(const char* name, int fallback) {
    if (!Has(name)) {
      m_used.insert(QLatin1String(name));
      return fallback;
    }
    const QString text = Text(name);
    bool ok = false;
    // toInt rejects fractions and values outside int range, so "1.0" fails here.
    const int value = text.trimmed().toInt(&ok);
    if (!ok) {
      Invalid(name, text);
    }
    return value;
  }

  bool Boolean(const char* name, bool fallback) {
    if (!Has(name)) {
      m_used.insert(QLatin1String(name));
      return fallback;
    }
    // Matching is case-insensitive after trimming, so " TRUE " is true. Anything else, such as
    // "yes", fails, and the message quotes the untrimmed text.
    const QString text = Text(name).trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1")) {
      return true;
    }
    if (text == QLatin1String("false") || text == QLatin1String("0")) {
      return false;
    }
    Invalid(name, Text(name));
  }

  QColor Color(const char* name, const QColor& fallback) {
    if (!Has(name)) {
      m_used.insert(QLatin1String(name));
      return fallback;
    }
    const QString text = Text(name).trimmed();
    // "none" gives an invalid QColor, meaning no colour. The writer turns an invalid colour back
    // into "none".
    if (text == QLatin1String("none")) {
      return QColor();
    }
    const QColor color = QColor::fromString(text);
    if (!color.isValid()) {
      Invalid(name, text);
    }
    return color;
  }

  int Frame(const char* name, int fallback) {
    if (!Has(name)) {
      m_used.insert(QLatin1String(name));
      return fallback;
    }
    // Letters may come in any order and may repeat: "tlt" gives top and left. An empty value gives
    // 0, meaning no sides. Any other character fails, including a space between letters.
    const QString text = Text(name).trimmed();
    if (text == QLatin1String("all")) {
      return fsAll;
    }
    int sides = 0;
    for (const QChar c : text) {
      switch (c.unicode()) {
        case 'l':
          sides |= fsLeft;
          break;
        case 't':
          sides |= fsTop;
          break;
        case 'r':
          sides |= fsRight;
          break;
        case 'b':
          sides |= fsBottom;
          break;
        default:
          Invalid(name, text);
      }
    }
    return sides;
  }

  // One of the given words, answered as its index.
  int Choice(const char* name, std::initializer_list<const char*> words, int fallback) {
    if (!Has(name)) {
      m_used.insert(QLatin1String(name));
      return fallback;
    }
    const QString text = Text(name).trimmed();
    int index = 0;
    for (const char* word : words) {
      if (text == QLatin1String(word)) {
        return index;
      }
      ++index;
    }
    Invalid(name, text);
  }

  // Returns, in document order and under their qualified names, the attributes that no typed read
  // asked for. Only names read before the call are left out, so it must come after all typed reads
  // of the element.
  TExtraAttributes Rest() const {
    TExtraAttributes rest;
    for (const auto& attribute : m_attributes) {
      const QString name = attribute.qualifiedName().toString();
      if (!m_used.contains(name)) {
        rest.emplace_back(name, attribute.value().toString());
      }
    }
    return rest;
  }

  qint64 Line() const { return m_line; }

private:
  [[noreturn]] void Invalid(const char* name, const QString& text) const {
    Fail(QString(RptTr("virheellinen arvo %1=\"%2\"")).arg(QLatin1String(name), text), m_line);
  }

  QXmlStreamAttributes m_attributes;
  QSet<QString> m_used;
  qint64 m_line;
};

// Every Read method is entered with the stream on its element's start tag and returns with the
// stream on that element's end tag. ChildStart relies on this to move on to the next sibling.
class TReader {
public:
  TReader(const QString& text, QStringList* warnings) : m_xml(text), m_warnings(warnings) {}

  TReportDefinition Read() {
    // CheckXml comes first so that a parse error is reported with the parser's own message rather
    // than as "not XML".
    if (!NextStart()) {
      CheckXml();
      Fail(RptTr("tiedosto ei ole XML-muotoinen"), m_xml.lineNumber());
    }
    // The root element is a container of any name; the definition is its
    // "report" child.
    bool found = false;
    TReportDefinition definition;
    while (ChildStart()) {
      // Only the first report element is read. Later ones, and any other children of the root, are
      // skipped whole.
      if (m_xml.name() == QLatin1String("report") && !found) {
        definition = ReadReport();
        found = true;
      } else {
        m_xml.skipCurrentElement();
      }
    }
    // Catches errors that come after the report element, such as a bad closing tag of the root.
    CheckXml();
    if (!found) {
      Fail(RptTr("report-elementti puuttuu"), m_xml.lineNumber());
    }
    return definition;
  }

private:
  // Moves to the next start element anywhere; false at the end.
  bool NextStart() {
    while (!m_xml.atEnd()) {
      if (m_xml.readNext() == QXmlStreamReader::StartElement) {
        return true;
      }
    }
    return false;
  }

  // Moves to the next child start element of the current element; false
  // when the current element ends. Text between elements is ignored.
  bool ChildStart() {
    // readNextStartElement returns false both at the end of the current element and on an error.
    // CheckXml turns the error into a failure instead of letting it pass as an early end.
    const bool found = m_xml.readNextStartElement();
    CheckXml();
    return found;
  }

  void CheckXml() {
    if (m_xml.hasError()) {
      Fail(QString(RptTr("virheellinen XML (%1)")).arg(m_xml.errorString()), m_xml.lineNumber());
    }
  }

  [[noreturn]] void UnknownElement() {
    Fail(QString(RptTr("tuntematon elementti <%1>")).arg(m_xml.name().toString()),
         m_xml.lineNumber());
  }

  TReportDefinition ReadReport() {
    TReportDefinition definition;
    TAttributes attributes(m_xml);
    // A missing version means the current one. Older and equal versions are accepted; only newer
    // ones fail.
    const int version = attributes.Integer("version", kReportFormatVersion);
    if (version > kReportFormatVersion) {
      Fail(QString(RptTr("muodon versio %1 on tätä ohjelmaa uudempi")).arg(version),
           attributes.Line());
    }
    definition.title = attributes.Text("title");
    definition.extra = attributes.Rest();
    bool pageRead = false;
    while (ChildStart()) {
      // A second page element falls through to UnknownElement. Bands are checked against the page
      // read so far, so the page must come before them for its size to count in that check.
      if (m_xml.name() == QLatin1String("page") && !pageRead) {
        definition.page = ReadPage();
        pageRead = true;
      } else if (m_xml.name() == QLatin1String("variables")) {
        ReadVariables(definition.variables);
      } else if (m_xml.name() == QLatin1String("band")) {
        definition.bands.push_back(ReadBand(definition.page, 0));
      } else {
        UnknownElement();
      }
    }
    // Duplicate names are looked for only once the whole report is read.
    CheckNames(definition);
    return definition;
  }

  TReportPage ReadPage() {
    TReportPage page;
    TAttributes attributes(m_xml);
    // A known paper name sets the size first; explicit width and height then override it. An
    // unknown name keeps TReportPage's default size.
    page.paper = attributes.Text("paper", page.paper);
    QSize size;
    if (PaperSize(page.paper, size)) {
      page.paperWidth = size.width();
      page.paperHeight = size.height();
    }
    page.paperWidth = attributes.Length("width", page.paperWidth);
    page.paperHeight = attributes.Length("height", page.paperHeight);
    page.landscape = attributes.Choice("orientation", {"portrait", "landscape"}, 0) == 1;
    page.marginLeft = attributes.Length("left", page.marginLeft);
    page.marginTop = attributes.Length("top", page.marginTop);
    page.marginRight = attributes.Length("right", page.marginRight);
    page.marginBottom = attributes.Length("bottom", page.marginBottom);
    page.extra = attributes.Rest();
    // The page fails when the margins leave less than 100 units of printing area in either
    // direction.
    if (page.BodyWidth() < 100 || page.BodyHeight() < 100) {
      Fail(RptTr("sivun reunukset eivät jätä tilaa tulostukselle"), attributes.Line());
    }
    if (ChildStart()) {
      UnknownElement();
    }
    return page;
  }

  // Categories are appended, so several variables elements add up. Only the name attribute is read
  // from each element, and variable elements must have no children.
  void ReadVariables(std::vector<TVariableCategory>& categories) {
    while (ChildStart()) {
      if (m_xml.name() != QLatin1String("category")) {
        UnknownElement();
      }
      TVariableCategory category;
      TAttributes attributes(m_xml);
      category.name = attributes.Text("name");
      while (ChildStart()) {
        if (m_xml.name() != QLatin1String("variable")) {
          UnknownElement();
        }
        TAttributes variable(m_xml);
        category.variables.append(variable.Text("name"));
        if (ChildStart()) {
          UnknownElement();
        }
      }
      categories.push_back(category);
    }
  }

  TReportBand ReadBand(const TReportPage& page, int depth) {
    TReportBand band;
    TAttributes attributes(m_xml);
    // Depth is checked before anything else about the band. Each nested band adds one level, so
    // the check bounds the recursion.
    if (depth >= kMaxBandNesting) {
      Fail(QString(RptTr("kaistat ovat sisäkkäin yli %1 tasoa")).arg(kMaxBandNesting),
           attributes.Line());
    }
    const QString typeName = attributes.Text("type", QStringLiteral("data"));
    if (!BandTypeFromName(typeName, band.type)) {
      Fail(QString(RptTr("tuntematon kaistan tyyppi \"%1\"")).arg(typeName), attributes.Line());
    }
    // Header and footer bands may appear only inside a band. Inside a band only data, header and
    // footer bands are allowed. For example, a header at top level fails, and a header inside a
    // header fails through the btData test below.
    const bool nested = band.type == btHeader || band.type == btFooter;
    if ((depth == 0 && nested) || (depth > 0 && band.type != btData && !nested)) {
      Fail(QString(RptTr("kaista \"%1\" ei voi olla tässä kohdassa")).arg(typeName),
           attributes.Line());
    }
    band.name = attributes.Text("name");
    band.height = attributes.Length("height", band.height);
    band.dataset = attributes.Text("dataset");
    // The default depends on the band type. The writer compares against the same default, so the
    // flag is written only when it differs for that type.
    band.keepWithNext = attributes.Boolean("keepWithNext", DefaultKeepWithNext(band.type));
    band.keepTogether = attributes.Boolean("keepTogether", false);
    band.allowSplit = attributes.Boolean("allowSplit", false);
    band.repeatOnEveryPage = attributes.Boolean("repeat", false);
    band.printOnFirstPage = attributes.Boolean("printOnFirstPage", true);
    band.startNewPage = attributes.Boolean("startNewPage", false);
    band.atBottom = attributes.Boolean("atBottom", false);
    band.extra = attributes.Rest();
    // The message names the band, or its type when it has no name.
    if (band.height > page.BodyHeight()) {
      Fail(QString(RptTr("kaista \"%1\" on korkeampi kuin sivun tulostusalue"))
               .arg(band.name.isEmpty() ? typeName : band.name),
           attributes.Line());
    }
    while (ChildStart()) {
      TReportObjectKind kind;
      if (m_xml.name() == QLatin1String("band")) {
        if (band.type != btData) {
          UnknownElement();
        }
        band.children.push_back(ReadBand(page, depth + 1));
      } else if (ObjectKindFromName(m_xml.name().toString(), kind)) {
        band.objects.push_back(ReadObject(kind));
      } else {
        UnknownElement();
      }
    }
    return band;
  }

  TReportObject ReadObject(TReportObjectKind kind) {
    TReportObject object;
    object.kind = kind;
    TAttributes attributes(m_xml);
    const bool isLine = kind == okLine;
    object.name = attributes.Text("name");
    object.x = attributes.Length("x", 0);
    object.y = attributes.Length("y", 0);
    // Only line objects may have a negative width or height.
    object.width = attributes.Length("width", 0, isLine);
    object.height = attributes.Length("height", 0, isLine);
    TReportFontSpec& font = object.font;
    font.family = attributes.Text("font", font.family);
    font.size = attributes.Number("size", font.size, 1.0, 400.0);
    font.bold = attributes.Boolean("bold", false);
    font.italic = attributes.Boolean("italic", false);
    font.underline = attributes.Boolean("underline", false);
    object.color = attributes.Color("color", object.color);
    object.background = attributes.Color("background", QColor());
    object.align =
        static_cast<THorzAlign>(attributes.Choice("align", {"left", "center", "right"}, haLeft));
    object.valign =
        static_cast<TVertAlign>(attributes.Choice("valign", {"top", "center", "bottom"}, vaTop));
    object.wordWrap = attributes.Boolean("wrap", true);
    object.grow = attributes.Boolean("grow", false);
    object.fit =
        static_cast<TTextFit>(attributes.Choice("fit", {"overflow", "clip", "shrink"}, tfOverflow));
    object.minSize = attributes.Number("minSize", object.minSize, 1.0, 400.0);
    object.stretch = attributes.Boolean("stretch", false);
    object.padding = attributes.Length("padding", object.padding);
    object.frameSides = attributes.Frame("frame", 0);
    object.frameWidth = attributes.Length("frameWidth", object.frameWidth);
    object.frameColor = attributes.Color("frameColor", object.frameColor);
    object.lineWidth = attributes.Length("lineWidth", object.lineWidth);
    object.scale =
        static_cast<TPictureScale>(attributes.Choice("scale", {"fit", "stretch", "center"}, psFit));
    if (kind == okBarcode) {
      // "type" is read only for barcodes. For other kinds it is never asked for, so it stays among
      // the extras.
      object.barcodeType = attributes.Text("type", object.barcodeType);
      object.barcodeShowText = attributes.Boolean("showText", false);
      if (object.barcodeType != QLatin1String("code128") &&
          object.barcodeType != QLatin1String("qr")) {
        Fail(QString(RptTr("tuntematon viivakoodin tyyppi \"%1\"")).arg(object.barcodeType),
             attributes.Line());
      }
    }
    object.extra = attributes.Rest();

    // An element inside an object raises an XML error, which CheckXml turns into a failure. The
    // content is the element's whole text.
    const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    CheckXml();
    if (kind == okPicture) {
      const QString data = content.trimmed();
      // Empty content means no picture. Content that is present must decode into an image.
      if (!data.isEmpty()) {
        const QByteArray bytes = QByteArray::fromBase64(data.toLatin1());
        if (!object.picture.loadFromData(bytes)) {
          Fail(QString(RptTr("kuvaa \"%1\" ei voi lukea")).arg(object.name), attributes.Line());
        }
      }
    } else {
      // A non-empty answer is the failure message.
      const QString nesting = TReportTextTemplate(content).NestingError();
      if (!nesting.isEmpty()) {
        Fail(nesting, attributes.Line());
      }
      object.text = content;
    }
    return object;
  }

  // Runs only when the caller passed a warnings list. Empty names are ignored. Each repeat of a
  // name adds a warning, so three objects named "x" give two warnings.
  void CheckNames(const TReportDefinition& definition) {
    if (m_warnings == nullptr) {
      return;
    }
    QSet<QString> names;
    ForEachBand(definition.bands, [&](const TReportBand& band, int) {
      for (const auto& object : band.objects) {
        if (object.name.isEmpty()) {
          continue;
        }
        if (names.contains(object.name)) {
          m_warnings->append(
              QString(RptTr("Nimi \"%1\" on käytössä useammalla objektilla")).arg(object.name));
        }
        names.insert(object.name);
      }
    });
  }

  QXmlStreamReader m_xml;
  QStringList* m_warnings;
};

class TWriter {
public:
  // Automatic formatting indents the elements.
  explicit TWriter(QString* output) : m_xml(output) { m_xml.setAutoFormatting(true); }

  void Write(const TReportDefinition& definition) {
    m_xml.writeStartDocument();
    m_xml.writeStartElement(QStringLiteral("configuration"));
    m_xml.writeStartElement(QStringLiteral("report"));
    // The version is always written, although the reader treats a missing version as the current
    // one.
    m_xml.writeAttribute(QStringLiteral("version"), QString::number(kReportFormatVersion));
    Attr("title", definition.title, QString());
    Extra(definition.extra);
    WritePage(definition.page);
    // An empty variables list writes no variables element at all.
    if (!definition.variables.empty()) {
      m_xml.writeStartElement(QStringLiteral("variables"));
      for (const auto& category : definition.variables) {
        m_xml.writeStartElement(QStringLiteral("category"));
        m_xml.writeAttribute(QStringLiteral("name"), category.name);
        for (const QString& name : category.variables) {
          m_xml.writeEmptyElement(QStringLiteral("variable"));
          m_xml.writeAttribute(QStringLiteral("name"), name);
        }
        m_xml.writeEndElement();
      }
      m_xml.writeEndElement();
    }
    for (const auto& band : definition.bands) {
      WriteBand(band);
    }
    m_xml.writeEndElement();
    m_xml.writeEndElement();
    m_xml.writeEndDocument();
  }

private:
  // These helpers write an attribute only when its value differs from the fallback the reader
  // uses. A written and re-read definition therefore gets the same values back.
  void Attr(const char* name, const QString& value, const QString& fallback) {
    if (value != fallback) {
      m_xml.writeAttribute(QLatin1String(name), value);
    }
  }
  void Length(const char* name, int value, int fallback) {
    if (value != fallback) {
      m_xml.writeAttribute(QLatin1String(name), MmText(value));
    }
  }
  void Flag(const char* name, bool value, bool fallback) {
    if (value != fallback) {
      m_xml.writeAttribute(QLatin1String(name),
                           value ? QStringLiteral("true") : QStringLiteral("false"));
    }
  }
  void Color(const char* name, const QColor& value, const QColor& fallback) {
    if (value != fallback) {
      m_xml.writeAttribute(QLatin1String(name),
                           value.isValid() ? ColorText(value) : QStringLiteral("none"));
    }
  }
  void Extra(const TExtraAttributes& extra) {
    // Extras follow the typed attributes in the order they were read.
    for (const auto& [name, value] : extra) {
      m_xml.writeAttribute(name, value);
    }
  }

  void WritePage(const TReportPage& page) {
    const TReportPage defaults;
    m_xml.writeEmptyElement(QStringLiteral("page"));
    Attr("paper", page.paper, defaults.paper);
    QSize size;
    const bool known = PaperSize(page.paper, size);
    // Width and height are written only for an unknown paper name or a size that differs from the
    // named one. The fallback -1 then makes Length write both.
    if (!known || size.width() != page.paperWidth || size.height() != page.paperHeight) {
      Length("width", page.paperWidth, -1);
      Length("height", page.paperHeight, -1);
    }
    if (page.landscape) {
      m_xml.writeAttribute(QStringLiteral("orientation"), QStringLiteral("landscape"));
    }
    Length("left", page.marginLeft, defaults.marginLeft);
    Length("top", page.marginTop, defaults.marginTop);
    Length("right", page.marginRight, defaults.marginRight);
    Length("bottom", page.marginBottom, defaults.marginBottom);
    Extra(page.extra);
  }

  void WriteBand(const TReportBand& band) {
    m_xml.writeStartElement(QStringLiteral("band"));
    m_xml.writeAttribute(QStringLiteral("type"), BandTypeName(band.type));
    Attr("name", band.name, QString());
    Length("height", band.height, TReportBand().height);
    Attr("dataset", band.dataset, QString());
    Flag("keepWithNext", band.keepWithNext, DefaultKeepWithNext(band.type));
    Flag("keepTogether", band.keepTogether, false);
    Flag("allowSplit", band.allowSplit, false);
    Flag("repeat", band.repeatOnEveryPage, false);
    Flag("printOnFirstPage", band.printOnFirstPage, true);
    Flag("startNewPage", band.startNewPage, false);
    Flag("atBottom", band.atBottom, false);
    Extra(band.extra);
    for (const auto& object : band.objects) {
      WriteObject(object);
    }
    // All objects are written before all child bands. The reader accepts them mixed in any order.
    for (const auto& child : band.children) {
      WriteBand(child);
    }
    m_xml.writeEndElement();
  }

  void WriteObject(const TReportObject& object) {
    const TReportObject defaults;
    m_xml.writeStartElement(ObjectKindName(object.kind));
    Attr("name", object.name, QString());
    Length("x", object.x, 0);
    Length("y", object.y, 0);
    Length("width", object.width, 0);
    Length("height", object.height, 0);
    Attr("font", object.font.family, defaults.font.family);
    if (object.font.size != defaults.font.size) {
      // Font size is written with up to six significant digits, so 10.5 is written as "10.5".
      m_xml.writeAttribute(QStringLiteral("size"), QString::number(object.font.size, 'g', 6));
    }
    Flag("bold", object.font.bold, false);
    Flag("italic", object.font.italic, false);
    Flag("underline", object.font.underline, false);
    Color("color", object.color, defaults.color);
    Color("background", object.background, QColor());
    Attr("align", QLatin1String(AlignText(object.align)), QStringLiteral("left"));
    Attr("valign", QLatin1String(VAlignText(object.valign)), QStringLiteral("top"));
    Flag("wrap", object.wordWrap, true);
    Flag("grow", object.grow, false);
    Attr("fit", QLatin1String(FitText(object.fit)), QStringLiteral("overflow"));
    if (object.minSize != defaults.minSize) {
      m_xml.writeAttribute(QStringLiteral("minSize"), QString::number(object.minSize, 'g', 6));
    }
    Flag("stretch", object.stretch, false);
    Length("padding", object.padding, defaults.padding);
    Attr("frame", FrameText(object.frameSides), QString());
    Length("frameWidth", object.frameWidth, defaults.frameWidth);
    Color("frameColor", object.frameColor, defaults.frameColor);
    Length("lineWidth", object.lineWidth, defaults.lineWidth);
    Attr("scale", QLatin1String(ScaleText(object.scale)), QStringLiteral("fit"));
    if (object.kind == okBarcode) {
      Attr("type", object.barcodeType, defaults.barcodeType);
      Flag("showText", object.barcodeShowText, false);
    }
    Extra(object.extra);
    if (object.kind == okPicture) {
      if (!object.picture.isNull()) {
        // Picture data and text are both written as the element's character content, which the
        // writer escapes.
        m_xml.writeCharacters(PictureData(object.picture));
      }
    } else if (!object.text.isEmpty()) {
      m_xml.writeCharacters(object.text);
    }
    m_xml.writeEndElement();
  }

  QXmlStreamWriter m_xml;
};

}  // namespace

TReportDefinition ReadReportXml(const QString& text, QStringList* warnings) {
  // The attribute count is checked on the raw text before any parsing. A returned line of 0 means
  // no tag is over the limit.
  if (const int line = XmlTagOverAttributeLimit(text)) {
    Fail(QString(RptTr("elementillä on yli %1 attribuuttia")).arg(kMaxXmlAttributes), line);
  }
  TReader reader(text, warnings);
  return reader.Read();
}

QString WriteReportXml(const TReportDefinition& definition) {
  QString output;
  TWriter writer(&output);
  writer.Write(definition);
  return output;
}
