/*
 * Turns logged field values into text, builds and parses the XML entry documents, and reads and
 * writes entry rows in a record kind's change-log table. A record fills a TChangeDocument through
 * Compare, and ToXml serialises it. The storage functions store that text in the Data column,
 * keyed by owner ID. Reading goes the other way: ReadChangeEntryRows loads the rows, and
 * TChangeEntry parses each one through ParseElements. Values that XML 1.0 cannot carry go through
 * WriteValue and ReadValue, so they survive unchanged.
 */
#include "records/ChangeLog.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/XmlGuard.h"
#include "storage/KuvoDatabase.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Only "1" reads back as true in SetLoggedFieldFromText, so these two texts are the whole range.
QString LogText(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString LogText(int value) {
  return QString::number(value);
}

QString LogText(TDateTime value) {
  return DateToDbOrDash(value);
}

int LogTextToInteger(const QString& text) {
  bool ok = false;
  // Surrounding spaces are ignored, so " 42 " gives 42; an empty or non-numeric text raises,
  // quoting the text as it was given.
  const int value = text.trimmed().toInt(&ok);
  if (!ok) {
    throw EKuvoError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
  }
  return value;
}

// Values --------------------------------------------------------------

namespace {

// Characters XML 1.0 cannot hold: the control characters but tab and line
// ends, lone surrogates, U+FFFE and U+FFFF. Pasted text brings them along
// (vertical tabs and form feeds from word processors).
bool XmlCanHold(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // A valid surrogate pair is skipped as one character. A lone high surrogate falls through to
    // the range test, where it fails because the ranges stop at 0xD7FF and restart at 0xE000.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      ++i;
      continue;
    }
    // For example, "a\vb" fails here on 0x0B, below 0x20.
    const bool allowed = c == u'\t' || c == u'\n' || c == u'\r' || (c >= 0x20 && c <= 0xD7FF) ||
                         (c >= 0xE000 && c <= 0xFFFD);
    if (!allowed) {
      return false;
    }
  }
  return true;
}

// A value XML cannot hold is written in a second attribute as Base64 of its
// UTF-16 text, so it comes back exactly; entries without it read as before.
const QString kEncodedSuffix = QStringLiteral("64");

void WriteValue(QXmlStreamWriter& writer, const QString& name, const QString& value) {
  if (XmlCanHold(value)) {
    writer.writeAttribute(name, value);
  } else {
    // The bytes are the string's UTF-16 code units in memory order. A one-character value such as
    // "\v" gives 2 bytes, which is 4 Base64 characters, written as "old64" or "new64" in place of
    // "old" or "new".
    const QByteArray utf16(reinterpret_cast<const char*>(value.utf16()), value.size() * 2);
    writer.writeAttribute(name + kEncodedSuffix, QString::fromLatin1(utf16.toBase64()));
  }
}

QString ReadValue(const QXmlStreamAttributes& attributes, const QString& name) {
  const QString encodedName = name + kEncodedSuffix;
  // The encoded attribute wins when present. When neither attribute exists, the value reads as
  // empty text.
  if (attributes.hasAttribute(encodedName)) {
    const QByteArray utf16 =
        QByteArray::fromBase64(attributes.value(encodedName).toString().toLatin1());
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
  }
  return attributes.value(name).toString();
}

}  // namespace

// TChangeDocument -------------------------------------------------------

TChangeDocument::TChangeDocument(const QString& rootName, int id)
    : m_rootName(rootName), m_id(id) {}

void TChangeDocument::Compare(const QString& name, const QString& oldValue,
                              const QString& newValue) {
  // Only values whose text differs become elements, so the document lists just the changed fields.
  if (oldValue != newValue) {
    m_elements.push_back({name, oldValue, newValue});
  }
}

QString TChangeDocument::ToXml() const {
  QString text;
  QXmlStreamWriter writer(&text);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  writer.writeStartDocument();
  writer.writeStartElement(m_rootName);
  writer.writeAttribute(QStringLiteral("id"), QString::number(m_id));
  for (const TChangeElement& element : m_elements) {
    writer.writeEmptyElement(element.name);
    WriteValue(writer, QStringLiteral("old"), element.oldValue);
    WriteValue(writer, QStringLiteral("new"), element.newValue);
  }
  writer.writeEndElement();
  writer.writeEndDocument();
  // The writer declares the encoding only when it writes bytes; the stored
  // text is UTF-8 in the database, so say so.
  text.replace(QStringLiteral("<?xml version=\"1.0\"?>"),
               QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  return text;
}

// TChangeEntry ---------------------------------------------------------

namespace {

// The elements of an entry document; error gets the parser's message when
// the document cannot be read.
std::vector<TChangeElement> ParseElements(const QString& data, QString& error) {
  std::vector<TChangeElement> elements;
  // The attribute count is checked before parsing. A nonzero result is the line of the offending
  // tag, and it goes into the message.
  if (const int line = XmlTagOverAttributeLimit(data)) {
    error = Fmt(Msg("rsxmltoomanyattributes"),
                {QString::number(kMaxXmlAttributes), QString::number(line)});
    return elements;
  }
  QXmlStreamReader reader(data);
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        ++depth;
        // The root is depth 1 and field elements are depth 2. Anything nested deeper is not read
        // as a field.
        if (depth == 2) {
          const QXmlStreamAttributes attributes = reader.attributes();
          elements.push_back({reader.name().toString(),
                              ReadValue(attributes, QStringLiteral("old")),
                              ReadValue(attributes, QStringLiteral("new"))});
        }
        break;
      }
      case QXmlStreamReader::EndElement:
        --depth;
        break;
      default:
        break;
    }
  }
  // On a parse error, the fields read so far are dropped, so a broken entry gives no fields rather
  // than a partial list.
  if (reader.hasError()) {
    error = reader.errorString() + QStringLiteral(" (line ") +
            QString::number(reader.lineNumber()) + QStringLiteral(", column ") +
            QString::number(reader.columnNumber()) + QLatin1Char(')');
    elements.clear();
  }
  return elements;
}

}  // namespace

std::vector<TChangeElement> TChangeEntry::Elements() const {
  QString error;
  // Unlike ReadableElements, a parse error here becomes an exception.
  std::vector<TChangeElement> elements = ParseElements(m_data, error);
  if (!error.isEmpty()) {
    throw EKuvoError(error);
  }
  return elements;
}

std::vector<TChangeElement> TChangeEntry::ReadableElements() const {
  QString error;
  return ParseElements(m_data, error);
}

std::vector<TChangeElement> TChangeEntry::ReadableElements(QString& error) const {
  // ParseElements only writes error on failure, so it is cleared first; otherwise a caller's old
  // message would remain.
  error.clear();
  return ParseElements(m_data, error);
}

QString TChangeEntry::ChangeText(const QString& separator) const {
  QString error;
  const std::vector<TChangeElement> elements = ParseElements(m_data, error);
  if (!error.isEmpty()) {
    // An unreadable entry gives this single line in place of its fields.
    return QLatin1Char(' ') + Fmt(Msg("rschangeentryunreadable"), {error}) +
           QStringLiteral(" \r\n");
  }
  QString text;
  // For example, name "lastname", old "", new "Virtanen" and separator " --> " give " lastname:
  // --> Virtanen \r\n".
  for (const TChangeElement& element : elements) {
    text += QLatin1Char(' ') + element.name + QStringLiteral(": ") + element.oldValue + separator +
            element.newValue + QStringLiteral(" \r\n");
  }
  return text;
}

// Storage ---------------------------------------------------------------

qint64 InsertChangeEntry(TKuvoDatabase& database, const TChangeLogTable& table, int ownerId,
                         const TChangeDocument& document) {
  // Date is left out, so the table's column default stamps the row.
  database.Query(QStringLiteral("insert into ") + SqlName(table.table) + QStringLiteral(" (") +
                     SqlName(table.ownerColumn) + QStringLiteral(", Data) values (?, ?)"),
                 {ownerId, document.ToXml()});
  return database.LastInsertRowId();
}

qint64 WriteChangeEntry(TKuvoDatabase& database, const TChangeLogTable& table, int ownerId,
                        qint64 entryId, const TChangeDocument& document) {
  if (entryId != 0) {
    // The owner column is part of the condition, so an ID belonging to another owner changes
    // nothing and falls through to an insert.
    database.Query(QStringLiteral("update ") + SqlName(table.table) +
                       QStringLiteral(" set Data = ?, Date = CURRENT_TIMESTAMP where ID = ? and ") +
                       SqlName(table.ownerColumn) + QStringLiteral(" = ?"),
                   {document.ToXml(), entryId, ownerId});
    // Any count other than one row, including zero for a missing row, means a fresh entry is
    // inserted instead.
    if (database.ChangedRows() == 1) {
      return entryId;
    }
  }
  // An entryId of 0 skips the update and always inserts.
  return InsertChangeEntry(database, table, ownerId, document);
}

void DeleteChangeEntry(TKuvoDatabase& database, const TChangeLogTable& table, int ownerId,
                       qint64 entryId) {
  // Matching on owner as well as ID means a stray ID cannot remove another record's entry.
  database.Exec(QStringLiteral("delete from ") + SqlName(table.table) +
                    QStringLiteral(" where ID = ? and ") + SqlName(table.ownerColumn) +
                    QStringLiteral(" = ?"),
                {entryId, ownerId});
}

void InsertChangeEntries(TKuvoDatabase& database, const TChangeLogTable& table,
                         const std::vector<std::pair<int, TChangeDocument>>& entries) {
  // The parameters form a flat list, two per row (owner, document), which matches the column count
  // 2 given to InsertRows.
  TSqlParams values;
  for (const auto& [ownerId, document] : entries) {
    if (!document.IsEmpty()) {
      values.emplace_back(ownerId);
      values.emplace_back(document.ToXml());
    }
  }
  InsertRows(database,
             QStringLiteral("insert into ") + SqlName(table.table) + QStringLiteral(" (") +
                 SqlName(table.ownerColumn) + QStringLiteral(", Data)"),
             2, values);
}

std::vector<TChangeEntry> ReadChangeEntryRows(TKuvoDatabase& database, const TChangeLogTable& table,
                                              int ownerId) {
  std::vector<TChangeEntry> entries;
  // A query that finds no rows answers false, and the empty list is returned. Otherwise the first
  // row is already current, which the do-while relies on.
  if (!database.Query(QStringLiteral("select Date, Data from ") + SqlName(table.table) +
                          QStringLiteral(" where ") + SqlName(table.ownerColumn) +
                          QStringLiteral("=? order by Date desc, ID desc"),
                      {ownerId})) {
    return entries;
  }
  // The capacity is set from the row count, so the loop below does not reallocate.
  entries.reserve(static_cast<size_t>(database.RecordCount()));
  do {
    entries.emplace_back(DbToDate(database.Fields(0).AsString()), database.Fields(1).AsString());
  } while (database.Next());
  return entries;
}
