#pragma once

#include "foundation/DateTime.h"

#include <QString>

// The Finnish virtual bank barcode ("virtuaaliviivakoodi"), version 4, as
// its 54 digits: "4", the IBAN's 16 digits after "FI", the amount as six
// digits of euros and two of cents, "000", the reference number right-
// aligned in 20 digits, and the due date as YYMMDD. The amount is zeros
// when it is negative or above 999 999,99 €; the due date is zeros when
// not set.
//
// For an RF creditor reference (ISO 11649) the code is version 5: "5",
// the IBAN's digits, the amount, the reference's two check digits and the
// reference inside it right-aligned in 21 digits, and the due date.
//
// Returns "" when no valid code can be made: the account is not a Finnish
// IBAN (FI + 16 digits, blanks allowed) or the reference is empty, not
// digits, or longer than 20 digits (an RF reference: check digits that fail
// or a reference inside that is not digits or longer than 21).
QString VirtualBarcode(const QString& iban, qint64 amountCents, const QString& referenceNumber,
                       TDateTime dueDate);
