#pragma once

#include <QString>

// The Finnish creditor reference ("viitenumero") of an invoice number:
// "10" + the number, a check digit with the weights 7, 3, 1 from the
// right, grouped in fives from the right ("101 23456" for 12345).
QString MakeReferenceNumber(int invoiceNumber);

// The check digit for a digit string (weights 7, 3, 1 from the right).
int ReferenceCheckDigit(const QString& digits);

// The form used to compare references: blanks removed, then leading zeros.
QString ReferenceComparisonForm(const QString& reference);

// Reads a typed invoice number: a whole number greater than 0. Returns 0
// for anything else (the caller shows "Virheellinen laskun numero.").
int ParseInvoiceNumber(const QString& text);
