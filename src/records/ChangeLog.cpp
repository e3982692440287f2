#include "records/ChangeLog.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/XmlGuard.h"
#include "records/RecordSql.h"
#include "storage/KuvoDatabase.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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
  const int value = text.trimmed().toInt(&ok);
  if (!ok) {
    throw EKuvoError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
  }
  return value;
}

// TChangeDocument -------------------------------------------------------

TChangeDocument::TChangeDocument(const QString& rootName, int id)
    : m_rootName(rootName), m_id(id) {}

void TChangeDocument::Compare(const QString& name, const QString& oldValue,
                              const QString& newValue) {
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
    writer.writeAttribute(QStringLiteral("old"), element.oldValue);
    writer.writeAttribute(QStringLiteral("new"), element.newValue);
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

std::vector<TChangeElement> TChangeEntry::Elements() const {
  std::vector<TChangeElement> elements;
  if (const int line = XmlTagOverAttributeLimit(m_data)) {
    throw EKuvoError(Fmt(Msg("rsxmltoomanyattributes"),
                         {QString::number(kMaxXmlAttributes), QString::number(line)}));
  }
  QXmlStreamReader reader(m_data);
  int depth = 0;
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
      case QXmlStreamReader::StartElement: {
        ++depth;
        if (depth == 2) {
          const QXmlStreamAttributes attributes = reader.attributes();
          elements.push_back({reader.name().toString(),
                              attributes.value(QLatin1String("old")).toString(),
                              attributes.value(QLatin1String("new")).toString()});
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
  if (reader.hasError()) {
    throw EKuvoError(reader.errorString() + QStringLiteral(" (line ") +
                     QString::number(reader.lineNumber()) + QStringLiteral(", column ") +
                     QString::number(reader.columnNumber()) + QLatin1Char(')'));
  }
  return elements;
}

QString TChangeEntry::ChangeText(const QString& separator) const {
  QString text;
  for (const TChangeElement& element : Elements()) {
    text += QLatin1Char(' ') + element.name + QStringLiteral(": ") + element.oldValue + separator +
            element.newValue + QStringLiteral(" \r\n");
  }
  return text;
}

// Storage ---------------------------------------------------------------

void InsertChangeEntry(TKuvoDatabase& database, const TChangeLogTable& table, int ownerId,
                       const TChangeDocument& document) {
  database.Query(QStringLiteral("insert into ") + QLatin1String(table.table) +
                 QStringLiteral(" (") + QLatin1String(table.ownerColumn) +
                 QStringLiteral(", Data) values (") + SqlInt(ownerId) + QStringLiteral(", ") +
                 SqlText(document.ToXml()) + QStringLiteral(")"));
}

std::vector<TChangeEntry> ReadChangeEntryRows(TKuvoDatabase& database, const TChangeLogTable& table,
                                              int ownerId) {
  std::vector<TChangeEntry> entries;
  if (!database.Query(QStringLiteral("select Date, Data from ") + QLatin1String(table.table) +
                      QStringLiteral(" where ") + QLatin1String(table.ownerColumn) +
                      QStringLiteral("=") + SqlInt(ownerId) +
                      QStringLiteral(" order by Date desc, ID desc"))) {
    return entries;
  }
  entries.reserve(static_cast<size_t>(database.RecordCount()));
  do {
    entries.emplace_back(DbToDate(database.Fields(0).AsString()), database.Fields(1).AsString());
  } while (database.Next());
  return entries;
}
