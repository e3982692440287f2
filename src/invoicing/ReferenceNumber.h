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

// The forms of reference a new invoice can carry (setting
// ReferenceNumberForm).
enum TReferenceForm {
  rfNational = 0,  // "101 23456"
  rfCreditor = 1,  // ISO 11649 "RF47 1012 3456"
};

// The international creditor reference (ISO 11649) of a reference: "RF",
// two check digits and the reference without blanks, grouped in fours from
// the left ("RF64 1054" for 1054). Empty when the reference has characters
// other than letters, digits and blanks or is longer than 21 characters.
QString MakeCreditorReference(const QString& reference);
// The reference of the invoice number in the form.
QString MakeReferenceNumber(int invoiceNumber, TReferenceForm form);
// True when the text (blanks allowed) is an RF reference whose check digits
// hold.
bool IsCreditorReference(const QString& text);
// The key by which bank references are matched to invoices: an RF
// reference stands for the reference inside it, so "RF64 1054" and
// "00001054" both give "1054". Blanks and leading zeros are dropped; an RF
// text whose check digits fail keeps its whole text and matches nothing
// else.
QString ReferenceMatchKey(const QString& reference);

// Reads a typed invoice number: a whole number greater than 0. Returns 0
// for anything else (the caller shows "Virheellinen laskun numero.").
int ParseInvoiceNumber(const QString& text);
