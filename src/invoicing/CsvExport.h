#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class TClients;
class TInvoices;
class TKuvoDatabase;

// The layouts of the invoice export ("Vietävät tiedot"), in the order of
// the selector.
enum TInvoiceExportLayout {
  ielGroupedByVat = 0,  // "Laskujen tiedot arvonlisäveroittain": one row per invoice line
  ielItems = 1,         // "Laskurivien tiedot": one row per visit
  ielSummary = 2,       // "Vain laskujen summatiedot": one row per invoice
};
QString InvoiceExportLayoutText(int layout);

// The character sets of both exports ("Merkistö"), in selector order.
enum TExportCharset {
  ecsWindows1252 = 0,  // "Windows-1252 (Excel ym.)"
  ecsUtf8 = 1,         // "UTF-8 (Unicode)", without a byte-order mark
};
QString ExportCharsetText(int charset);

// The fields of the client export, in their fixed order.
enum TClientExportField {
  cefName = 0,     // "Asiakkaan nimi": "LastName, FirstNames"
  cefEmail = 1,    // "Sähköpostiosoite"
  cefPhone = 2,    // "Puhelinnumero"
  cefAddress = 3,  // "Osoite"
};
inline constexpr int kClientExportFieldCount = 4;
QString ClientExportFieldText(int field);

// Called before each invoice or client with the number done so far; the
// dialog steps its progress bar and processes pending events there.
using TExportProgress = std::function<void(int done)>;

// One CSV field: quoted (quotes doubled) when it begins or ends with a
// blank or tab or holds a comma, quote, CR or LF; line breaks become a
// single LF.
QString CsvField(const QString& value);
// The fields joined with commas.
QString CsvRow(const QStringList& values);

// The invoice export of the search result as text: the optional title row,
// then a line feed before every data row (so the text has no final line
// feed, and without the title row begins with an empty line). Amounts in
// the user's number format with two decimals.
QString InvoiceExportText(TKuvoDatabase& database, const TInvoices& invoices,
                          TInvoiceExportLayout layout, bool titleLine,
                          const TExportProgress& progress = {});

// The client export: the optional title row of the chosen fields and one
// row per client, each followed by a line feed; a client whose chosen
// fields are all empty is left out. fields: a TClientExportField set, in
// any order (written in field order).
QString ClientExportText(TKuvoDatabase& database, const TClients& clients,
                         const QList<int>& fields, bool titleLine,
                         const TExportProgress& progress = {});

// The text in the character set: Windows-1252 (characters it lacks become
// "?") or UTF-8 without a byte-order mark.
QByteArray EncodeExport(const QString& text, TExportCharset charset);

// Creates or replaces the file with the bytes; raises EKuvoError with the
// file error when it cannot be written.
void WriteExportFile(const QString& path, const QByteArray& bytes);
