#pragma once

#include "reportengine/PreparedReport.h"

#include <QString>

// Encodes data as Code 128 (the subsets chosen by libzint, so a run of
// digits packs two to a symbol, as the Finnish bank barcode needs). The
// pattern carries quiet zones of ten modules on both sides. False with the
// encoder's reason when the data cannot be encoded (empty data, characters
// outside Latin-1).
bool EncodeCode128(const QString& data, TBarcodePattern& pattern, QString& error);

// Encodes the data's UTF-8 bytes as a QR code with error correction level M
// (as the EPC payment code asks), with a quiet zone of four modules on
// every side. False with the encoder's reason when it cannot be encoded.
bool EncodeQrCode(const QString& data, TBarcodePattern& pattern, QString& error);

// The encoder of a barcode type of the report format ("code128", "qr").
bool EncodeBarcode(const QString& type, const QString& data, TBarcodePattern& pattern,
                   QString& error);
