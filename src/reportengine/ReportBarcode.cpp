/*
 * Turns barcode data into a TBarcodePattern through the zint library. EncodeCode128 takes the bars
 * from zint's vector output, and EncodeQrCode reads the dark modules from the encoded bit rows.
 * EncodeBarcode picks between them by type. Both reset the pattern first, report failure through
 * error and false, and add their own quiet zones.
 */
#include "reportengine/ReportBarcode.h"

#include "reportengine/ReportTexts.h"

#include <zint.h>

#include <memory>

namespace {

constexpr float kQuietModules = 10.0f;

struct TSymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

bool EncodeCode128(const QString& data, TBarcodePattern& pattern, QString& error) {
  pattern = TBarcodePattern();
  if (data.isEmpty()) {
    error = RptTr("viivakoodin tieto puuttuu");
    return false;
  }
  for (const QChar c : data) {
    // Only Latin-1 is accepted, because the data is passed on as Latin-1 bytes. A character above
    // 0xFF fails with that character named in the error.
    if (c.unicode() > 0xFF) {
      error = QString(RptTr("merkkiä \"%1\" ei voi esittää viivakoodina")).arg(c);
      return false;
    }
  }
  // The deleter frees the symbol on every return path.
  std::unique_ptr<zint_symbol, TSymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    error = RptTr("viivakoodia ei voi muodostaa");
    return false;
  }
  symbol->symbology = BARCODE_CODE128;
  symbol->input_mode = DATA_MODE;
  symbol->show_hrt = 0;
  symbol->output_options |= BARCODE_NO_QUIET_ZONES;
  const QByteArray bytes = data.toLatin1();
  int result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()));
  // The vector is built only after a successful encode; a zint warning below ZINT_ERROR still
  // counts as success.
  if (result < ZINT_ERROR) {
    result = ZBarcode_Buffer_Vector(symbol.get(), 0);
  }
  if (result >= ZINT_ERROR || symbol->vector == nullptr || symbol->width <= 0) {
    error = QString::fromLatin1(symbol->errtxt);
    if (error.isEmpty()) {
      error = RptTr("viivakoodia ei voi muodostaa");
    }
    return false;
  }
  // The vector output is in its own units; one module is the symbol's
  // vector width divided by its width in modules.
  const float unit = symbol->vector->width / static_cast<float>(symbol->width);
  // zint leaves out the quiet zones, so every bar is shifted right by 10 modules. For a symbol 68
  // modules wide, a bar two modules in lands at 12, and modules becomes 88.
  for (const zint_vector_rect* rect = symbol->vector->rectangles; rect != nullptr;
       rect = rect->next) {
    pattern.bars.emplace_back(kQuietModules + rect->x / unit, rect->width / unit);
  }
  pattern.modules = static_cast<float>(symbol->width) + 2 * kQuietModules;
  pattern.text = data;
  return true;
}

bool EncodeQrCode(const QString& data, TBarcodePattern& pattern, QString& error) {
  constexpr float kQrQuietModules = 4.0f;
  constexpr int kEccLevelM = 2;
  pattern = TBarcodePattern();
  if (data.isEmpty()) {
    error = RptTr("viivakoodin tieto puuttuu");
    return false;
  }
  std::unique_ptr<zint_symbol, TSymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    error = RptTr("viivakoodia ei voi muodostaa");
    return false;
  }
  symbol->symbology = BARCODE_QRCODE;
  symbol->input_mode = DATA_MODE;  // the UTF-8 bytes as they are
  symbol->option_1 = kEccLevelM;
  const QByteArray bytes = data.toUtf8();
  const int result =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<int>(bytes.size()));
  if (result >= ZINT_ERROR || symbol->width <= 0 || symbol->rows <= 0) {
    error = QString::fromLatin1(symbol->errtxt);
    if (error.isEmpty()) {
      error = RptTr("viivakoodia ei voi muodostaa");
    }
    return false;
  }
  // Column 10 of a row is bit 2 of byte 1. Each set bit becomes a one-module square offset by the
  // four-module quiet zone.
  for (int row = 0; row < symbol->rows; ++row) {
    for (int column = 0; column < symbol->width; ++column) {
      // The encoder keeps each row as bits, eight modules to a byte.
      if (symbol->encoded_data[row][column >> 3] & (1 << (column & 7))) {
        pattern.squares.emplace_back(kQrQuietModules + column, kQrQuietModules + row, 1.0, 1.0);
      }
    }
  }
  pattern.modules = static_cast<float>(symbol->width) + 2 * kQrQuietModules;
  // Setting rows makes the pattern two-dimensional; a 21 by 21 symbol gives 29 by 29 modules.
  pattern.rows = static_cast<float>(symbol->rows) + 2 * kQrQuietModules;
  pattern.text = data;
  return true;
}

bool EncodeBarcode(const QString& type, const QString& data, TBarcodePattern& pattern,
                   QString& error) {
  // Only "qr" selects QR; any other type, the empty one included, encodes Code 128.
  return type == QLatin1String("qr") ? EncodeQrCode(data, pattern, error)
                                     : EncodeCode128(data, pattern, error);
}
