#pragma once

#include <QString>

#include <functional>
#include <optional>

// The value of a printout variable by name, or nothing for a name the
// printout does not know. The invoice e-mail passes the variables of the
// open invoice's report.
using TVariableLookup = std::function<std::optional<QString>(const QString& name)>;

// Replaces every "[name]" (shortest match, no "]" inside) in the text.
// A last character 1..9 of the name picks that line of the value (lines
// split at CR or LF, empty lines not counted; a missing line gives "") and
// is not part of the variable's name. An unknown name stays as "[name]",
// without the stripped digit. Values are not expanded again.
QString ExpandPlaceholders(const QString& text, const TVariableLookup& lookup);

// The invoice PDF's name without extension: the first "$invoiceno" becomes
// the invoice number, the first "$refno" the reference number with its first
// blank removed, and then placeholders are expanded.
QString InvoicePdfFileName(const QString& pattern, qint64 invoiceNumber,
                           const QString& referenceNumber, const TVariableLookup& lookup);

// Where the invoice PDF of that name is written: the program's private
// temporary folder, the name with every "/" and "\" turned into "_" (a
// variable's value cannot lead the file elsewhere), and ".pdf".
QString InvoicePdfPath(const QString& fileName);
