#include "invoicing/PaymentImport.h"

#include "foundation/Clock.h"
#include "foundation/DecimalNumber.h"
#include "foundation/KuvoError.h"
#include "foundation/KuvoStringList.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Amounts.h"
#include "invoicing/Invoice.h"
#include "invoicing/Invoices.h"
#include "invoicing/ReferenceNumber.h"
#include "storage/Settings.h"

#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <array>

namespace {

bool IsDateLetter(QChar c) {
  const QChar lower = c.toLower();
  return lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y');
}

// The order of day, month and year in a format: the first appearance of
// each letter.
std::optional<std::array<QChar, 3>> DateOrder(const QString& format) {
  std::array<QChar, 3> order;
  int count = 0;
  for (const QChar c : format) {
    const QChar lower = c.toLower();
    if (IsDateLetter(lower) && std::find(order.begin(), order.begin() + count, lower) ==
                                   order.begin() + count) {
      if (count == 3) {
        break;
      }
      order[static_cast<size_t>(count++)] = lower;
    }
  }
  if (count != 3) {
    return std::nullopt;
  }
  return order;
}

bool ReadNumber(const QString& text, int& value) {
  if (text.isEmpty() || text.size() > 4) {
    return false;
  }
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return false;
    }
  }
  value = text.toInt();
  return true;
}

// The user's short date format as an order of d, m and y with its separator.
QString LocaleDateOrderFormat() { return QLocale().dateFormat(QLocale::ShortFormat).toLower(); }

QString Result(const char* id) { return Msg(id); }

}  // namespace

TBankFileFormat TBankFileFormat::FromSettings(const TKuvoSettings& settings) {
  TBankFileFormat format;
  switch (settings.GetInt(SettingKey::ImportColumnDelimiter,
                          SettingDefault::ImportColumnDelimiter)) {
    case 1: format.delimiter = QLatin1Char(','); break;
    case 2: format.delimiter = QLatin1Char('\t'); break;
    default: format.delimiter = QLatin1Char(';'); break;
  }
  switch (settings.GetInt(SettingKey::ImportTextDelimiter, SettingDefault::ImportTextDelimiter)) {
    case 1: format.quote = QLatin1Char('\''); break;
    case 2: format.quote = QLatin1Char('"'); break;
    default: format.quote = QChar(); break;
  }
  format.dateFormat =
      settings.GetString(SettingKey::ImportDateFormat, SettingDefault::ImportDateFormat);
  format.dateColumn =
      settings.GetInt(SettingKey::ImportDateColumn, SettingDefault::ImportDateColumn);
  format.paymentColumn =
      settings.GetInt(SettingKey::ImportPaymentColumn, SettingDefault::ImportPaymentColumn);
  format.referenceColumn = settings.GetInt(SettingKey::ImportReferenceNumberColumn,
                                           SettingDefault::ImportReferenceNumberColumn);
  format.skippedRows =
      settings.GetInt(SettingKey::ImportSkippedRows, SettingDefault::ImportSkippedRows);
  return format;
}

QChar DateFormatSeparator(const QString& format) {
  for (qsizetype i = 1; i < format.size(); ++i) {
    if (!IsDateLetter(format.at(i))) {
      return format.at(i);
    }
  }
  return QLatin1Char('.');
}

std::optional<TDateTime> ParseOrderedDate(const QString& text, const QString& format,
                                          QChar separator, int referenceYear) {
  const auto order = DateOrder(format);
  if (!order) {
    return std::nullopt;
  }
  const QStringList parts = text.trimmed().split(separator);
  if (parts.size() != 3) {
    return std::nullopt;
  }
  int day = 0, month = 0, year = 0;
  for (size_t i = 0; i < 3; ++i) {
    int value = 0;
    const QString part = parts.at(static_cast<qsizetype>(i)).trimmed();
    if (!ReadNumber(part, value)) {
      return std::nullopt;
    }
    switch ((*order)[i].unicode()) {
      case 'd': day = value; break;
      case 'm': month = value; break;
      default:
        year = value;
        if (part.size() <= 2) {
          // The year from 50 years before to 49 years after the reference.
          year += referenceYear - referenceYear % 100;
          if (year > referenceYear + 49) {
            year -= 100;
          } else if (year < referenceYear - 50) {
            year += 100;
          }
        }
        break;
    }
  }
  const QDate date(year, month, day);
  if (!date.isValid()) {
    return std::nullopt;
  }
  return TDateTime::FromQDate(date);
}

TPaymentImport::TPaymentImport() : m_rows(4) {}

void TPaymentImport::AddRows(int count) { m_rows.resize(m_rows.size() + static_cast<size_t>(count)); }

bool TPaymentImport::LoadFile(const QString& path, const TBankFileFormat& format) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    throw EKuvoError(path + QStringLiteral(": ") + file.errorString());
  }
  QTextStream stream(&file);
  QStringList lines;
  QString line;
  while (stream.readLineInto(&line)) {
    lines << line;
  }
  if (file.error() != QFileDevice::NoError) {
    throw EKuvoError(path + QStringLiteral(": ") + file.errorString());
  }
  return LoadLines(lines, format);
}

bool TPaymentImport::LoadLines(const QStringList& lines, const TBankFileFormat& format) {
  const QChar separator = DateFormatSeparator(format.dateFormat);
  const int dateIndex = format.dateColumn - 1;
  const int amountIndex = format.paymentColumn - 1;
  const int referenceIndex = format.referenceColumn - 1;
  const int widest = std::max({dateIndex, amountIndex, referenceIndex});
  // A column number below 1 names no field: no line can be read.
  const bool columnsValid = std::min({dateIndex, amountIndex, referenceIndex}) >= 0;
  const int currentYear = KuvoClock::Today().ToQDate().year();

  TKuvoStringList fields;
  fields.Delimiter = format.delimiter;
  fields.QuoteChar = format.quote;
  m_rows.clear();
  for (qsizetype i = std::max(0, format.skippedRows); i < lines.size() && columnsValid; ++i) {
    fields.SplitDelimited(lines.at(i));
    if (fields.size() <= widest) {
      continue;
    }
    const auto date = ParseOrderedDate(fields.at(dateIndex).trimmed(), format.dateFormat,
                                       separator, currentYear);
    if (!date) {
      continue;
    }
    const QString amount = fields.at(amountIndex).trimmed();
    const QString reference = ReferenceComparisonForm(fields.at(referenceIndex));
    if (amount.startsWith(QLatin1Char('-')) || reference.isEmpty()) {
      continue;
    }
    m_rows.push_back({DateToText(*date), amount, reference, QString()});
  }
  if (m_rows.empty()) {
    ShowMessage(Msg("rsnodatainimportfile"));
    return false;
  }
  return true;
}

int TPaymentImport::MarkPaid(TKuvoDatabase& database, bool dryRun) {
  const QString dateFormat = LocaleDateOrderFormat();
  const QChar separator = DateFormatSeparator(dateFormat);
  const int currentYear = KuvoClock::Today().ToQDate().year();
  int marked = 0;
  TInvoices invoices(database);
  for (TPaymentRow& row : m_rows) {
    const QString reference = ReferenceComparisonForm(row.reference);
    if (reference.isEmpty()) {
      continue;
    }
    TDateTime paidDate;
    if (!row.date.trimmed().isEmpty()) {
      const auto date = ParseOrderedDate(row.date, dateFormat, separator, currentYear);
      if (!date) {
        row.result = Result("rsinvaliddate");
        continue;
      }
      paidDate = *date;
    }
    invoices.Clear();
    invoices.SetReferenceNumber(reference);
    invoices.SetStatus(issOpen);
    invoices.Search(istNone, true);
    if (invoices.Count() == 0) {
      row.result = Result("rsinvoicenotfound");
      continue;
    }
    if (invoices.Count() > 1) {
      row.result = Result("rsmultipleinvoiceswithsamereferencenumber");
      continue;
    }
    const int status = invoices.Status(0);
    if (status < isSent || status > isInCollection) {
      row.result = Fmt(Msg("rsinvoiceinwrongstate"), {InvoiceStatusText(status)});
      continue;
    }
    std::unique_ptr<TInvoice> invoice = invoices.Invoice(0);
    if (!row.amount.trimmed().isEmpty()) {
      const std::optional<qint64> amount = ParseHundredths(row.amount, drExact);
      if (!amount) {
        row.result = Result("rsinvoiceamountinvalid");
        continue;
      }
      const qint64 due = invoice->OpenTotal(pttTotalWithVAT) + invoice->OverdueFees();
      if (*amount != due) {
        row.result = Result("rsinvoiceamountdoesnotmatch");
        continue;
      }
    }
    if (!dryRun) {
      invoice->SetStatus(isPaid);
      invoice->SetPaidDate(paidDate);
      invoice->Save();
      invoice->Release();
    }
    row.result = Result("rsinvoicemarkedaspaid");
    ++marked;
  }
  return marked;
}

QString TPaymentImport::ClipboardText(const QStringList& header) const {
  QStringList lines;
  lines << header.join(QLatin1Char('\t'));
  for (const TPaymentRow& row : m_rows) {
    lines << QStringList{row.date, row.amount, row.reference, row.result}.join(QLatin1Char('\t'));
  }
  return lines.join(QLatin1Char('\n'));
}
