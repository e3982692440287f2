#pragma once

#include "reportengine/ReportModel.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <algorithm>
#include <vector>

// A finished document: pages of simple primitives in model units, measured
// once and painted by one function onto any device (ReportRender.h).

enum TPreparedItemKind : std::uint8_t {
  pkText,     // one line of text: box x, top y, natural width w, line height h
  pkFill,     // a filled box
  pkFrame,    // box sides (ref holds the TFrameSide bits)
  pkLine,     // from (x, y) to (x + w, y + h)
  pkImage,    // a picture placed in its box (flags hold the TPictureScale)
  pkBarcode,  // bars of a barcode pattern filling the box
};

struct TPreparedItem {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  // Text: index into the page's texts; image: into the images; barcode:
  // into the barcodes; frame: the sides.
  std::int32_t ref = 0;
  // The band instance the item came from (TPreparedReport::rows).
  std::uint32_t row = 0;
  std::uint16_t style = 0;   // TPreparedReport::styles
  std::uint16_t object = 0;  // the object's position in its band
  TPreparedItemKind kind = pkText;
  std::uint8_t flags = 0;
};

// A font with a colour (texts), or a colour with a line width (fills, frames,
// lines, bars).
struct TPreparedStyle {
  TReportFontSpec font;
  QColor color;
  int lineWidth = 0;
  double ascent = 0.0;  // texts: model units from line top to baseline
};

struct TPreparedPage {
  std::vector<TPreparedItem> items;
  std::vector<QString> texts;
};

// The bars of one barcode in modules, with the human-readable text. A
// two-dimensional symbol (a QR code) has dark squares instead of bars and a
// height in modules; it keeps its modules square within its box.
struct TBarcodePattern {
  std::vector<std::pair<float, float>> bars;  // left edge and width
  float modules = 0.0f;                       // total width including quiet zones
  QString text;
  std::vector<QRectF> squares;  // two-dimensional: dark areas in modules
  float rows = 0.0f;            // two-dimensional: height including quiet zones

  bool IsTwoDimensional() const { return rows > 0.0f; }
  // The module size that fits the symbol into a box of the size.
  double ModuleSize(double width, double height) const {
    return IsTwoDimensional() ? std::min(width / modules, height / rows) : width / modules;
  }
};

// What a band instance was, for exporters that work by rows.
struct TPreparedRow {
  TReportBandType type = btData;
  int band = 0;  // the band's position in a depth-first walk of the definition
};

struct TPreparedReport {
  QString title;
  int pageWidth = 2100;
  int pageHeight = 2970;
  std::vector<TPreparedPage> pages;
  std::vector<TPreparedStyle> styles;
  std::vector<QImage> images;
  std::vector<TBarcodePattern> barcodes;
  std::vector<TPreparedRow> rows;

  void Clear() { *this = TPreparedReport(); }
  int PageCount() const { return static_cast<int>(pages.size()); }
  // Bytes held by the pages (items and texts), without pictures.
  std::size_t PageBytes() const;
  // Bytes held by pictures.
  std::size_t ImageBytes() const;
  // The plain text of one page, line by line (search and text export).
  QString PageText(int page) const;
};
