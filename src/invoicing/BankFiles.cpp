/*
 * Reads incoming payments from a bank file into TBankFileContent. BankFileKind picks one of three
 * readers. The first is a camt.054 XML notification, read into a TXmlNode tree and walked entry by
 * entry. The second is a file of fixed-width 90-character reference payment records. The third is
 * delimited text whose columns, separators and date format come from settings through
 * TBankFileFormat. Each reader keeps only payments with a positive amount, a non-empty reference
 * and a date; corrections, reversals and foreign-currency payments are kept but given a
 * blockedResult. Two-digit years are placed around the caller's reference year by WindowYear.
 */
#include "invoicing/BankFiles.h"

#include "foundation/DecimalNumber.h"
#include "foundation/KuvoError.h"
#include "foundation/KuvoStringList.h"
#include "foundation/Messages.h"
#include "foundation/XmlGuard.h"
#include "invoicing/Amounts.h"
#include "invoicing/ReferenceNumber.h"
#include "invoicing/Windows1252.h"
#include "storage/Settings.h"

#include <QDate>
#include <QFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// A notification nests about ten levels.
constexpr int kMaxCamtDepth = 64;

// Case-insensitive, so "DD.MM.YYYY" is read like "dd.mm.yyyy".
bool IsDateLetter(QChar c) {
  const QChar lower = c.toLower();
  return lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y');
}

// The order of day, month and year in a format: the first appearance of
// each letter.
std::optional<std::array<QChar, 3>> DateOrder(const QString& format) {
  // Repeated letters are skipped by the find, so "dd.mm.yyyy" gives d, m, y and "yyyy-MM-dd" gives
  // y, m, d. A format lacking any of the three, such as "dd.mm", gives no order.
  std::array<QChar, 3> order;
  int count = 0;
  for (const QChar c : format) {
    const QChar lower = c.toLower();
    if (IsDateLetter(lower) &&
        std::find(order.begin(), order.begin() + count, lower) == order.begin() + count) {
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
  // Only 1-4 ASCII digits pass, so signs, inner spaces and "12345" are refused before toInt.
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

// A year of one or two digits in the window from 50 years before to 49
// years after the reference year.
int WindowYear(int year, int referenceYear) {
  // With reference year 2026, "26" gives 2026 and "75" gives 2075, while "80" first becomes 2080,
  // past 2075, and drops to 1980. With reference year 2080, "29" first becomes 2029, before 2030,
  // and rises to 2129.
  year += referenceYear - referenceYear % 100;
  if (year > referenceYear + 49) {
    year -= 100;
  } else if (year < referenceYear - 50) {
    year += 100;
  }
  return year;
}

QString BankReference(const QString& text) {
  // Every reader passes its reference through here, so all of them yield references in one
  // trimmed, upper-case comparison form.
  return ReferenceComparisonForm(text.trimmed()).toUpper();
}

void CheckBankFileSize(const QByteArray& bytes) {
  if (bytes.size() > kMaxBankFileBytes) {
    // The limit is shown in whole mebibytes by integer division.
    throw EKuvoError(
        Fmt(Msg("rsbankfiletoolarge"), {QString::number(kMaxBankFileBytes / (1024 * 1024))}));
  }
}

void CheckBankFileLines(const QStringList& lines) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (lines.at(i).size() > kMaxBankFileLineLength) {
      // Line numbers in the message count from 1.
      throw EKuvoError(Fmt(Msg("rsbankfilelinetoolong"),
                           {QString::number(i + 1), QString::number(kMaxBankFileLineLength)}));
    }
  }
}

// camt.054 ----------------------------------------------------------------------

// An element of the notification: its local name, text, currency attribute
// and children.
struct TXmlNode {
  QString name;
  QString text;
  // The Ccy attribute; empty when the element has none.
  QString currency;
  std::vector<std::unique_ptr<TXmlNode>> children;

  const TXmlNode* Child(QLatin1String childName) const {
    for (const auto& child : children) {
      if (child->name == childName) {
        return child.get();
      }
    }
    return nullptr;
  }
  // The node at the path of child names, or null.
  const TXmlNode* At(std::initializer_list<QLatin1String> path) const {
    // Once a step is missing, every later step stays null, so callers need no check between steps;
    // an empty path returns this node.
    const TXmlNode* node = this;
    for (const QLatin1String step : path) {
      node = node ? node->Child(step) : nullptr;
    }
    return node;
  }
  QString TextAt(std::initializer_list<QLatin1String> path) const {
    const TXmlNode* node = At(path);
    return node ? node->text.trimmed() : QString();
  }
  template <typename F>
  void ForEach(QLatin1String childName, F&& f) const {
    for (const auto& child : children) {
      if (child->name == childName) {
        f(*child);
      }
    }
  }
};

std::unique_ptr<TXmlNode> ReadXmlTree(const QByteArray& bytes) {
  // Both limit errors are wrapped in the "unreadable bank file" message, so the user sees which
  // file failed and why.
  if (const int line = XmlTagOverAttributeLimit(bytes)) {
    throw EKuvoError(Fmt(Msg("rsbankfileunreadable"),
                         {Fmt(Msg("rsxmltoomanyattributes"),
                              {QString::number(kMaxXmlAttributes), QString::number(line)})}));
  }
  QXmlStreamReader reader(bytes);
  // The root is a nameless node of its own; the document element becomes its first child.
  auto root = std::make_unique<TXmlNode>();
  std::vector<TXmlNode*> stack{root.get()};
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        // A notification nests about ten levels; a deeper tree would only
        // exhaust the program.
        if (stack.size() > static_cast<size_t>(kMaxCamtDepth)) {
          throw EKuvoError(Fmt(Msg("rsbankfileunreadable"),
                               {Fmt(Msg("rsxmltoodeep"), {QString::number(kMaxCamtDepth),
                                                          QString::number(reader.lineNumber())})}));
        }
        auto node = std::make_unique<TXmlNode>();
        // name() is the local name, so namespace prefixes do not affect the lookups below.
        node->name = reader.name().toString();
        node->currency = reader.attributes().value(QLatin1String("Ccy")).toString();
        TXmlNode* raw = node.get();
        stack.back()->children.push_back(std::move(node));
        stack.push_back(raw);
        break;
      }
      case QXmlStreamReader::EndElement:
        stack.pop_back();
        break;
      case QXmlStreamReader::Characters:
        // Whitespace between elements also arrives here, which is why TextAt trims.
        stack.back()->text += reader.text();
        break;
      default:
        break;
    }
  }
  if (reader.hasError()) {
    throw EKuvoError(Fmt(Msg("rsbankfileunreadable"), {reader.errorString()}));
  }
  return root;
}

// An ISO date or date-time ("2026-03-05", "2026-03-05T10:15:00+02:00").
TDateTime IsoDate(const QString& text) {
  // Only the first ten characters are read, so time and zone are ignored:
  // "2026-03-05T23:30:00-05:00" is 5 March 2026. An invalid date gives an unset TDateTime.
  const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
  return date.isValid() ? TDateTime::FromQDate(date) : TDateTime();
}

TDateTime NodeDate(const TXmlNode* node) {
  if (!node) {
    return TDateTime();
  }
  // A Dt child is preferred; only when it is empty is a DtTm child read.
  const QString date = node->TextAt({QLatin1String("Dt")});
  return IsoDate(date.isEmpty() ? node->TextAt({QLatin1String("DtTm")}) : date);
}

void ReadCamtEntry(const TXmlNode& entry, TBankFileContent& content) {
  // Entry-level amount, side and dates serve as fallbacks for each TxDtls below it.
  const TXmlNode* entryAmount = entry.Child(QLatin1String("Amt"));
  const QString entrySide = entry.TextAt({QLatin1String("CdtDbtInd")});
  const bool reversal = entry.TextAt({QLatin1String("RvslInd")})
                            .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  // The payer's payment date where the bank gives it, else the value date,
  // else the booking date.
  TDateTime entryDate = NodeDate(entry.Child(QLatin1String("ValDt")));
  if (!IsDateSet(entryDate)) {
    entryDate = NodeDate(entry.Child(QLatin1String("BookgDt")));
  }
  std::vector<const TXmlNode*> transactions;
  entry.ForEach(QLatin1String("NtryDtls"), [&](const TXmlNode& details) {
    details.ForEach(QLatin1String("TxDtls"),
                    [&](const TXmlNode& transaction) { transactions.push_back(&transaction); });
  });
  for (const TXmlNode* transaction : transactions) {
    const TXmlNode* amount = transaction->Child(QLatin1String("Amt"));
    if (!amount) {
      amount =
          transaction->At({QLatin1String("AmtDtls"), QLatin1String("TxAmt"), QLatin1String("Amt")});
    }
    // With several transactions the entry amount covers them all, so it is used only when there is
    // one.
    if (!amount && transactions.size() == 1) {
      amount = entryAmount;
    }
    QString side = transaction->TextAt({QLatin1String("CdtDbtInd")});
    if (side.isEmpty()) {
      side = entrySide;
    }
    // A reversal is kept whatever its side so that it can be shown blocked.
    if (side != QLatin1String("CRDT") && !reversal) {
      continue;  // an outgoing payment
    }
    QString reference;
    // The first structured creditor reference over all RmtInf and Strd elements wins.
    transaction->ForEach(QLatin1String("RmtInf"), [&](const TXmlNode& remittance) {
      remittance.ForEach(QLatin1String("Strd"), [&](const TXmlNode& structured) {
        if (reference.isEmpty()) {
          reference = structured.TextAt({QLatin1String("CdtrRefInf"), QLatin1String("Ref")});
        }
      });
    });
    reference = BankReference(reference);
    // Parsed with "." as the decimal mark and no group separator; a missing amount gives no cents,
    // and the transaction is skipped.
    const std::optional<qint64> cents =
        amount ? ParseHundredths(amount->text.trimmed(), drExact, {QStringLiteral("."), {}})
               : std::nullopt;
    if (reference.isEmpty() || !cents || *cents <= 0) {
      continue;
    }
    TBankPayment payment;
    payment.date =
        IsoDate(transaction->TextAt({QLatin1String("RltdDts"), QLatin1String("AccptncDtTm")}));
    if (!IsDateSet(payment.date)) {
      payment.date = entryDate;
    }
    if (!IsDateSet(payment.date)) {
      continue;
    }
    payment.cents = *cents;
    payment.reference = reference;
    // A missing Ccy is taken as EUR. The reversal test comes first, so a reversal in another
    // currency shows the reversal message.
    const QString currency = amount->currency.isEmpty() ? QStringLiteral("EUR") : amount->currency;
    if (reversal) {
      payment.blockedResult = Msg("rspaymentreversal");
    } else if (currency != QLatin1String("EUR")) {
      payment.blockedResult = Fmt(Msg("rspaymentcurrency"), {currency});
    }
    content.payments.push_back(payment);
  }
}

TBankFileContent ReadCamt054(const QByteArray& bytes) {
  const std::unique_ptr<TXmlNode> root = ReadXmlTree(bytes);
  TBankFileContent content;
  // A file whose document element lacks BkToCstmrDbtCdtNtfctn yields empty content, not an error.
  const TXmlNode* document = root->children.empty() ? nullptr : root->children.front().get();
  const TXmlNode* notification =
      document ? document->Child(QLatin1String("BkToCstmrDbtCdtNtfctn")) : nullptr;
  if (!notification) {
    return content;
  }
  notification->ForEach(QLatin1String("Ntfctn"), [&](const TXmlNode& account) {
    account.ForEach(QLatin1String("Ntry"),
                    [&](const TXmlNode& entry) { ReadCamtEntry(entry, content); });
  });
  return content;
}

// The fixed-width reference payment file ------------------------------------------

constexpr qsizetype kRecordLength = 90;

// YYMMDD in the year window; no date when it is not one.
TDateTime ShortDate(const QString& text, int referenceYear) {
  // "260305" with reference year 2026 gives 5 March 2026, while "260231" fails QDate's check and
  // gives no date.
  int yy = 0, mm = 0, dd = 0;
  if (text.size() != 6 || !ReadNumber(text.mid(0, 2), yy) || !ReadNumber(text.mid(2, 2), mm) ||
      !ReadNumber(text.mid(4, 2), dd)) {
    return TDateTime();
  }
  const QDate date(WindowYear(yy, referenceYear), mm, dd);
  return date.isValid() ? TDateTime::FromQDate(date) : TDateTime();
}

std::optional<qint64> Digits(const QString& text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  // The explicit checks refuse signs and spaces that the conversion itself might accept; for
  // example, "0000012345" gives 12345, while " 000001234" is refused.
  if (!ok || text.isEmpty() || text.contains(QLatin1Char('+')) || text.contains(QLatin1Char('-')) ||
      text.contains(QLatin1Char(' '))) {
    return std::nullopt;
  }
  return value;
}

// Needs a type 0 record first, only record types 0, 3, 5 and 9, no line over 90 characters, and at
// least one record that is not type 0. A CSV line such as "31.03.2026;12,50;..." starts with 3 but
// is too short, so it fails.
bool LooksLikeReferencePayments(const QStringList& lines) {
  bool header = false;
  bool payments = false;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) {
      continue;
    }
    const QChar type = line.at(0);
    if (line.size() > kRecordLength || !(type == QLatin1Char('0') || type == QLatin1Char('3') ||
                                         type == QLatin1Char('5') || type == QLatin1Char('9'))) {
      return false;
    }
    if (!header && type != QLatin1Char('0')) {
      return false;
    }
    header = true;
    // 87 characters reach the end of the amount field, which runs from 77 for 10 characters.
    if ((type == QLatin1Char('3') || type == QLatin1Char('5')) && line.size() < 87) {
      return false;
    }
    payments = payments || type != QLatin1Char('0');
  }
  return header && payments;
}

TBankFileContent ReadReferencePayments(const QStringList& lines, int referenceYear) {
  CheckBankFileLines(lines);
  TBankFileContent content;
  // Totals accumulate in line order, so each type 9 record is checked against the records before
  // it. A mismatch only adds a problem; the payments stay.
  qint64 paymentCount = 0, paymentSum = 0, correctionCount = 0, correctionSum = 0;
  for (QString line : lines) {
    if (line.trimmed().isEmpty()) {
      continue;
    }
    // Padding to 90 keeps every mid and at below in range for shorter lines.
    line = line.leftJustified(kRecordLength, QLatin1Char(' '));
    const QChar type = line.at(0);
    if (type == QLatin1Char('9')) {
      // Totals: count and sum of the payments, then of the corrections.
      const auto count = Digits(line.mid(1, 6));
      const auto sum = Digits(line.mid(7, 11));
      const auto corrections = Digits(line.mid(18, 6));
      const auto correctionsSum = Digits(line.mid(24, 11));
      if (!count || !sum || !corrections || !correctionsSum || *count != paymentCount ||
          *sum != paymentSum || *corrections != correctionCount ||
          *correctionsSum != correctionSum) {
        // The message shows only the payment count and sum; the correction totals are compared but
        // not shown.
        content.problems << Fmt(Msg("rsbankfiletotalsmismatch"),
                                {QString::number(count.value_or(0)), MoneyText(sum.value_or(0)),
                                 QString::number(paymentCount), MoneyText(paymentSum)});
      }
      continue;
    }
    if (type != QLatin1Char('3') && type != QLatin1Char('5')) {
      continue;
    }
    // Record type 1, account 14, booking date 6, payment date 6, archive id
    // 16, reference 20, payer 12, currency 1, name source 1, amount 10,
    // correction code 1, delivery method 1, feedback code 1.
    const std::optional<qint64> cents = Digits(line.mid(77, 10));
    // A record is a correction when it is type 5 or its correction code is "1".
    const bool correction = type == QLatin1Char('5') || line.at(87) == QLatin1Char('1');
    // Counting happens before the checks below, so a record later skipped for a missing reference
    // or date still enters the totals that the type 9 record states.
    if (cents) {
      (correction ? correctionCount : paymentCount) += 1;
      (correction ? correctionSum : paymentSum) += *cents;
    }
    TBankPayment payment;
    // The payment date is preferred, and the booking date is the fallback.
    payment.date = ShortDate(line.mid(21, 6), referenceYear);
    if (!IsDateSet(payment.date)) {
      payment.date = ShortDate(line.mid(15, 6), referenceYear);
    }
    payment.reference = BankReference(line.mid(43, 20));
    if (!cents || *cents <= 0 || payment.reference.isEmpty() || !IsDateSet(payment.date)) {
      continue;
    }
    payment.cents = *cents;
    if (correction) {
      payment.blockedResult = Msg("rspaymentcorrection");
    } else if (line.at(75) != QLatin1Char('1')) {
      payment.blockedResult = Fmt(Msg("rspaymentcurrency"), {line.mid(75, 1)});
    }
    content.payments.push_back(payment);
  }
  return content;
}

}  // namespace

TBankFileFormat TBankFileFormat::FromSettings(const TKuvoSettings& settings) {
  TBankFileFormat format;
  // Code 1 selects a comma and code 2 a tab; any other code selects a semicolon.
  switch (
      settings.GetInt(SettingKey::ImportColumnDelimiter, SettingDefault::ImportColumnDelimiter)) {
    case 1:
      format.delimiter = QLatin1Char(',');
      break;
    case 2:
      format.delimiter = QLatin1Char('\t');
      break;
    default:
      format.delimiter = QLatin1Char(';');
      break;
  }
  switch (settings.GetInt(SettingKey::ImportTextDelimiter, SettingDefault::ImportTextDelimiter)) {
    case 1:
      format.quote = QLatin1Char('\'');
      break;
    case 2:
      format.quote = QLatin1Char('"');
      break;
    default:
      // A null QChar means fields are not quoted.
      format.quote = QChar();
      break;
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
  // The search starts at the second character: "dd.mm.yyyy" gives ".", "yyyy-mm-dd" gives "-", and
  // "ddmmyyyy" falls back to ".".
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
  // "5..3" splits into three parts with an empty middle one, which ReadNumber refuses.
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
      case 'd':
        day = value;
        break;
      case 'm':
        month = value;
        break;
      default:
        // For example, format "dd.mm.yyyy" and text "5.3.26" with reference year 2026 give 5 March
        // 2026. A year of one or two digits is windowed; a longer one is used as given.
        year = part.size() <= 2 ? WindowYear(value, referenceYear) : value;
        break;
    }
  }
  const QDate date(year, month, day);
  if (!date.isValid()) {
    return std::nullopt;
  }
  return TDateTime::FromQDate(date);
}

std::optional<qint64> BankFileAmount(const QString& text) {
  const QString blank = QStringLiteral(" ");
  const QString noBreak = QString(QChar(0x00A0));
  const QString narrow = QString(QChar(0x202F));
  const TNumberFormat comma{QStringLiteral(","), {blank, noBreak, narrow, QStringLiteral(".")}};
  const TNumberFormat point{QStringLiteral("."), {blank, noBreak, narrow, QStringLiteral(",")}};
  // The comma-decimal form is tried first and the point-decimal form only when it refuses; spaces,
  // including no-break and narrow no-break ones, act as group separators in both. "1 234,50" gives
  // 123450.
  if (const std::optional<qint64> cents = ParseHundredths(text, drExact, comma)) {
    return cents;
  }
  return ParseHundredths(text, drExact, point);
}

QStringList BankFileLines(const QByteArray& bytes) {
  QString text = DecodeUtf8OrWindows1252(bytes);
  // CRLF is replaced before lone CR, so a Windows line end becomes one break and not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines = text.split(QLatin1Char('\n'));
  // Only the single empty item left by a final line break is dropped; blank lines inside the file
  // stay.
  if (!lines.isEmpty() && lines.last().isEmpty()) {
    lines.removeLast();
  }
  return lines;
}

TBankFileKind BankFileKind(const QByteArray& bytes) {
  // Only the first 4096 bytes are checked for a leading "<" after a UTF-8 byte order mark; the
  // notification tag is searched for in the whole file.
  QByteArray start = bytes.left(4096);
  if (start.startsWith("\xEF\xBB\xBF")) {
    start.remove(0, 3);
  }
  if (start.trimmed().startsWith('<') && bytes.contains("BkToCstmrDbtCdtNtfctn")) {
    return bfkCamt054;
  }
  return LooksLikeReferencePayments(BankFileLines(bytes)) ? bfkReferencePayments : bfkDelimited;
}

QByteArray ReadBankFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw EKuvoError(path + QStringLiteral(": ") + file.errorString());
  }
  // One byte past the limit tells a file that is too large, also one whose
  // size is not known beforehand (a device, a pipe).
  const QByteArray bytes = file.read(kMaxBankFileBytes + 1);
  // Checked after the read, so an error midway through is reported rather than returned as a short
  // file.
  if (file.error() != QFileDevice::NoError) {
    throw EKuvoError(path + QStringLiteral(": ") + file.errorString());
  }
  CheckBankFileSize(bytes);
  return bytes;
}

TBankFileContent ReadBankFile(const QByteArray& bytes, const TBankFileFormat& format,
                              int referenceYear) {
  // Checked here as well because the bytes may come from somewhere other than ReadBankFileBytes.
  CheckBankFileSize(bytes);
  switch (BankFileKind(bytes)) {
    case bfkCamt054:
      return ReadCamt054(bytes);
    case bfkReferencePayments:
      return ReadReferencePayments(BankFileLines(bytes), referenceYear);
    case bfkDelimited:
      break;
  }
  return ReadDelimitedLines(BankFileLines(bytes), format, referenceYear);
}

TBankFileContent ReadDelimitedLines(const QStringList& lines, const TBankFileFormat& format,
                                    int referenceYear) {
  CheckBankFileLines(lines);
  TBankFileContent content;
  const QChar separator = DateFormatSeparator(format.dateFormat);
  // Column numbers from settings count from 1; for example, payment column 3 reads field index 2.
  const int dateIndex = format.dateColumn - 1;
  const int amountIndex = format.paymentColumn - 1;
  const int referenceIndex = format.referenceColumn - 1;
  const int widest = std::max({dateIndex, amountIndex, referenceIndex});
  // A column number below 1 names no field: no line can be read.
  if (std::min({dateIndex, amountIndex, referenceIndex}) < 0) {
    return content;
  }
  TKuvoStringList fields;
  fields.Delimiter = format.delimiter;
  fields.QuoteChar = format.quote;
  // A negative skipped-row count is treated as 0.
  for (qsizetype i = std::max(0, format.skippedRows); i < lines.size(); ++i) {
    fields.SplitDelimited(lines.at(i));
    // A line with too few fields for the highest column used, such as a header or totals line, is
    // skipped.
    if (fields.size() <= widest) {
      continue;
    }
    const auto date = ParseOrderedDate(fields.at(dateIndex).trimmed(), format.dateFormat, separator,
                                       referenceYear);
    // An empty amount cannot be checked against the invoice, an outgoing
    // one (or one that is no amount) pays nothing of ours.
    const std::optional<qint64> cents = BankFileAmount(fields.at(amountIndex));
    const QString reference = BankReference(fields.at(referenceIndex));
    if (!date || !cents || *cents <= 0 || reference.isEmpty()) {
      continue;
    }
    // Delimited files carry no correction or currency data, so none of their payments is blocked.
    content.payments.push_back({*date, *cents, reference, QString()});
  }
  return content;
}
