#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

// The report definition as plain values: a page, a stack of bands and the
// objects on them. Every length is in tenths of a millimetre (model units);
// the XML form writes millimetres.

inline constexpr int kUnitsPerMm = 10;
// Model units per inch (25.4 mm).
inline constexpr double kUnitsPerInch = 254.0;

// Attributes of the XML form that this version does not know, kept as they
// were read so that a round trip through an older program loses nothing.
using TExtraAttributes = std::vector<std::pair<QString, QString>>;

enum TReportBandType {
  btReportTitle,    // once, at the top of the first page
  btPageHeader,     // top of every page
  btHeader,         // before the first row of its data band (column titles)
  btData,           // once per row of its dataset; may hold nested bands
  btFooter,         // after the last row of its data band
  btPageFooter,     // bottom of every page, its height reserved first
  btReportSummary,  // once, after all data
};

enum TReportObjectKind { okText, okPicture, okLine, okRectangle, okBarcode };

enum THorzAlign { haLeft, haCenter, haRight };
enum TVertAlign { vaTop, vaCenter, vaBottom };

// How a picture fills its box: keeping its proportions, filling the box, or
// at its own size (96 dots per inch) centred and cut to the box.
enum TPictureScale { psFit, psStretch, psCenter };

enum TFrameSide { fsLeft = 1, fsTop = 2, fsRight = 4, fsBottom = 8, fsAll = 15 };

// What a text does that does not fit its box: it runs over the box (the
// default, nothing is lost), is cut at the box with an ellipsis, or prints
// smaller down to a least size and is cut there. Boxes of fixed forms (a
// bank transfer form) cut or shrink, so that nothing prints over a rule.
enum TTextFit { tfOverflow, tfClip, tfShrink };

struct TReportFontSpec {
  QString family = QStringLiteral("DejaVu Sans");
  double size = 10.0;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;

  friend bool operator==(const TReportFontSpec&, const TReportFontSpec&) = default;
};

struct TReportObject {
  TReportObjectKind kind = okText;
  QString name;
  // The box relative to the band's top left corner. A line runs from (x, y)
  // to (x + width, y + height); its width or height may be negative or 0.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  // Text: the content with [expressions]. Barcode: the data to encode.
  QString text;
  TReportFontSpec font;
  QColor color = QColor(Qt::black);  // text colour; line and outline colour
  QColor background;                 // invalid: transparent
  THorzAlign align = haLeft;
  TVertAlign valign = vaTop;
  bool wordWrap = true;
  bool grow = false;     // the box grows with its content (never shrinks)
  // A text that does not fit: with grow only its lines' width counts.
  TTextFit fit = tfOverflow;
  double minSize = 6.0;  // points: the least size of a shrinking text
  bool stretch = false;  // the box reaches down to the band's bottom when it grows
  int padding = 5;       // inside the frame, on all four sides
  int frameSides = 0;    // TFrameSide bits
  int frameWidth = 2;
  QColor frameColor = QColor(Qt::black);

  // Line and rectangle outline width (rectangles fill with background).
  int lineWidth = 2;

  // Picture as designed; the program's hook may clear or replace it per
  // output.
  QImage picture;
  TPictureScale scale = psFit;

  // Barcode.
  QString barcodeType = QStringLiteral("code128");
  bool barcodeShowText = false;

  TExtraAttributes extra;

  friend bool operator==(const TReportObject&, const TReportObject&) = default;
};

struct TReportBand {
  TReportBandType type = btData;
  QString name;
  int height = 100;
  // Data bands: the dataset whose rows the band prints. Empty: one row.
  QString dataset;
  // Placed on the same page as the band that follows it (header orphans).
  bool keepWithNext = false;
  // A data row, its nested bands and footer kept on one page when they fit.
  bool keepTogether = false;
  // A band that does not fit may split at a text line on the current page
  // instead of moving whole to the next page.
  bool allowSplit = false;
  // Headers: printed again at the top of each page the data continues on.
  bool repeatOnEveryPage = false;
  // Page header and footer: printed on the first page too.
  bool printOnFirstPage = true;
  // Starts on a fresh page unless the current page is still empty.
  bool startNewPage = false;
  // Report summary: stands at the bottom of the printing area of the page
  // where the data ends (or of a new page when it does not fit there), as a
  // payment form at the foot of an invoice.
  bool atBottom = false;

  std::vector<TReportObject> objects;
  // Data bands: header, nested data bands and footer, in print order.
  std::vector<TReportBand> children;
  TExtraAttributes extra;

  friend bool operator==(const TReportBand&, const TReportBand&) = default;
};

// The default of keepWithNext per band type: headers keep with the first row.
bool DefaultKeepWithNext(TReportBandType type);

struct TReportPage {
  // Paper size when portrait.
  QString paper = QStringLiteral("A4");
  int paperWidth = 2100;
  int paperHeight = 2970;
  bool landscape = false;
  int marginLeft = 150;
  int marginTop = 150;
  int marginRight = 150;
  int marginBottom = 150;
  TExtraAttributes extra;

  // The page as printed, with the orientation applied.
  int Width() const { return landscape ? paperHeight : paperWidth; }
  int Height() const { return landscape ? paperWidth : paperHeight; }
  int BodyWidth() const { return Width() - marginLeft - marginRight; }
  int BodyHeight() const { return Height() - marginTop - marginBottom; }

  friend bool operator==(const TReportPage&, const TReportPage&) = default;
};

// The known paper names and their portrait sizes; false for an unknown name.
bool PaperSize(const QString& name, QSize& size);

// The variable catalogue of a definition: category names with the variable
// names that the designer's picker offers under each.
struct TVariableCategory {
  QString name;
  QStringList variables;
  friend bool operator==(const TVariableCategory&, const TVariableCategory&) = default;
};

struct TReportDefinition {
  QString title;
  TReportPage page;
  std::vector<TVariableCategory> variables;
  std::vector<TReportBand> bands;
  TExtraAttributes extra;

  friend bool operator==(const TReportDefinition&, const TReportDefinition&) = default;
};

// Captions for the designer and messages.
QString BandTypeName(TReportBandType type);        // "data", as in the XML form
bool BandTypeFromName(const QString& name, TReportBandType& type);
QString ObjectKindName(TReportObjectKind kind);    // "text", as in the XML form
bool ObjectKindFromName(const QString& name, TReportObjectKind& kind);

// Every band of the definition, depth first in print order, with its depth.
void ForEachBand(const std::vector<TReportBand>& bands,
                 const std::function<void(const TReportBand&, int depth)>& visit);
void ForEachBand(std::vector<TReportBand>& bands,
                 const std::function<void(TReportBand&, int depth)>& visit);

// Where the band of a given path lives: indexes into bands, then children.
using TBandPath = std::vector<int>;
TReportBand* BandAt(TReportDefinition& definition, const TBandPath& path);
const TReportBand* BandAt(const TReportDefinition& definition, const TBandPath& path);
