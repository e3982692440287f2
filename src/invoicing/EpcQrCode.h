#pragma once

#include <QString>

// The text of the European Payments Council's SEPA credit transfer QR code
// ("EPC QR", version 002, UTF-8): "BCD", "002", "1", "SCT", the BIC, the
// payee's name (at most 70 characters), the IBAN, "EUR" and the amount
// (empty when there is none), an empty purpose and the structured
// reference (RF or national, without blanks), lines joined by LF; the
// empty remittance text after the reference is left out, as the code's
// rules ask of trailing empty elements.
//
// Returns "" when no code can be made: no IBAN, no payee name, an amount
// above 999 999 999,99 € or a reference longer than 35 characters.
QString EpcQrPayload(const QString& bic, const QString& name, const QString& iban,
                     qint64 amountCents, const QString& reference);
