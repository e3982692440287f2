#pragma once

// Amount fields of the editors (a visit's fee and paid amount, an
// invoice's overdue fees): the text shows cents with two decimals in the
// user's number format, and text that is not an amount is never stored.

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

// "65,00": two decimals, no grouping.
QString AmountFieldText(int cents);

// The cents of the field's text; the empty text is 0; nothing for text
// that is not an amount (letters, "12,555", beyond the integer range).
std::optional<int> AmountFieldValue(const QString& text);

// Guards the field: when its edit ends with text that is not an amount,
// the message "rsnotanamount" is shown once, storedText() (the value the
// record holds) comes back and the focus stays in the field, its text
// selected. Callers write the value on textChanged only when
// AmountFieldValue gives one.
void RefuseNonAmounts(QLineEdit* edit, std::function<QString()> storedText);
