/*
 * Builds and edits a small in-memory XML tree and maps slash-separated key paths onto it.
 * ParseXmlDocument first screens the bytes with XmlTagOverAttributeLimit. It then walks Qt's
 * stream reader, keeping a stack of open elements so each start tag becomes a child of the
 * innermost one. WriteXmlDocument walks the tree back out recursively. TKuvoXMLConfig owns the
 * root and splits each path into element names plus a final attribute name, all passed through
 * EscapeXmlName, so that storing a key and later looking it up reach the same node. Changes to
 * content set m_modified, while reading or clearing the document resets it.
 */
#include "foundation/XmlConfig.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

// Elements ------------------------------------------------------------------

TKuvoXmlElement::TKuvoXmlElement(QString name) : m_name(std::move(name)) {}

// Each popped element hands its children to the worklist before it goes out of scope. When its
// unique_ptr is destroyed it therefore owns nothing, and no destructor call ever nests inside
// another, whatever the depth of the tree.
TKuvoXmlElement::~TKuvoXmlElement() {
  std::vector<std::unique_ptr<TKuvoXmlElement>> pending = std::move(m_children);
  while (!pending.empty()) {
    std::unique_ptr<TKuvoXmlElement> element = std::move(pending.back());
    pending.pop_back();
    for (auto& child : element->m_children) {
      pending.push_back(std::move(child));
    }
    // The slots left behind are moved-from and null, so clearing them leaves the element's own
    // destructor an empty vector to take over.
    element->m_children.clear();
  }
}

bool TKuvoXmlElement::HasAttribute(const QString& name) const {
  return m_attributeIndex.contains(name);
}

QString TKuvoXmlElement::Attribute(const QString& name) const {
  const auto found = m_attributeIndex.constFind(name);
  return found == m_attributeIndex.cend() ? QString() : m_attributes.at(*found).second;
}

// An existing name keeps its position and only its value changes. A new name gets the index it is
// about to occupy: with two attributes stored, the third is indexed 2 and then appended.
void TKuvoXmlElement::SetAttribute(const QString& name, const QString& value) {
  const auto found = m_attributeIndex.constFind(name);
  if (found != m_attributeIndex.cend()) {
    m_attributes[*found].second = value;
    return;
  }
  m_attributeIndex.insert(name, m_attributes.size());
  m_attributes.append({name, value});
}

bool TKuvoXmlElement::RemoveAttribute(const QString& name) {
  const auto found = m_attributeIndex.constFind(name);
  if (found == m_attributeIndex.cend()) {
    return false;
  }
  const qsizetype at = *found;
  m_attributes.removeAt(at);
  m_attributeIndex.remove(name);
  // removeAt shifts every later attribute down by one, so only their index entries are rewritten.
  // For example, removing b from a, b, c moves c from 2 to 1, while a keeps 0.
  for (qsizetype i = at; i < m_attributes.size(); ++i) {
    m_attributeIndex[m_attributes.at(i).first] = i;
  }
  return true;
}

// Linear search that returns the first match, so a later sibling with the same name is never
// reached through a path.
TKuvoXmlElement* TKuvoXmlElement::FindChild(const QString& name) const {
  for (const auto& child : m_children) {
    if (child->Name() == name) {
      return child.get();
    }
  }
  return nullptr;
}

TKuvoXmlElement& TKuvoXmlElement::AddChild(const QString& name) {
  m_children.push_back(std::make_unique<TKuvoXmlElement>(name));
  return *m_children.back();
}

// Matches by pointer identity; children added by AddChild are never null, so passing nullptr finds
// nothing and returns false.
bool TKuvoXmlElement::RemoveChild(const TKuvoXmlElement* child) {
  const auto it = std::find_if(m_children.begin(), m_children.end(),
                               [&](const auto& candidate) { return candidate.get() == child; });
  if (it == m_children.end()) {
    return false;
  }
  m_children.erase(it);
  return true;
}

// Reading and writing -------------------------------------------------------

std::unique_ptr<TKuvoXmlElement> ParseXmlDocument(QIODevice& input) {
  // The whole device is read into memory before parsing.
  return ParseXmlDocument(input.readAll());
}

std::unique_ptr<TKuvoXmlElement> ParseXmlDocument(const QByteArray& data) {
  // The screen runs before the reader sees the data, so a tag with too many attributes is refused
  // in one linear pass.
  if (const int line = XmlTagOverAttributeLimit(data)) {
    throw EKuvoError(Fmt(Msg("rsxmltoomanyattributes"),
                         {QString::number(kMaxXmlAttributes), QString::number(line)}));
  }
  QXmlStreamReader reader(data);
  std::unique_ptr<TKuvoXmlElement> root;
  // The innermost open element is at the back, and the stack size is the current depth; with
  // kMaxXmlDepth at 64, the 65th nested start tag throws.
  std::vector<TKuvoXmlElement*> open;
  const auto line = [&reader] { return QString::number(reader.lineNumber()); };
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (open.size() >= static_cast<size_t>(kMaxXmlDepth)) {
        throw EKuvoError(Fmt(Msg("rsxmltoodeep"), {QString::number(kMaxXmlDepth), line()}));
      }
      TKuvoXmlElement* element = nullptr;
      if (open.empty()) {
        root = std::make_unique<TKuvoXmlElement>(reader.name().toString());
        element = root.get();
      } else {
        element = &open.back()->AddChild(reader.name().toString());
      }
      // qualifiedName keeps any namespace prefix, so "xml:lang" is stored under that whole text.
      for (const QXmlStreamAttribute& attribute : reader.attributes()) {
        element->SetAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
      }
      open.push_back(element);
    } else if (token == QXmlStreamReader::EndElement) {
      TKuvoXmlElement* element = open.back();
      // Indentation between child elements is layout, not content.
      if (!element->Children().empty() && element->Text().trimmed().isEmpty()) {
        element->SetText(QString());
      }
      open.pop_back();
    } else if (token == QXmlStreamReader::Characters && !open.empty()) {
      open.back()->AppendText(reader.text());
    }
  }
  // Errors are checked only after the loop; the partly built tree is freed with root when the
  // exception unwinds.
  if (reader.hasError()) {
    throw EKuvoError(reader.errorString() + QStringLiteral(" (line %1, column %2)")
                                                .arg(reader.lineNumber())
                                                .arg(reader.columnNumber()));
  }
  // Covers input that ends without a reader error but never opened an element.
  if (!root) {
    throw EKuvoError(QStringLiteral("The XML document has no root element"));
  }
  return root;
}

namespace {

// Emits attributes in stored order, then the element's own text, then its children. Text read from
// between child elements is therefore written before all of them.
void WriteElement(QXmlStreamWriter& writer, const TKuvoXmlElement& element) {
  writer.writeStartElement(element.Name());
  for (const auto& attribute : element.Attributes()) {
    writer.writeAttribute(attribute.first, attribute.second);
  }
  if (!element.Text().isEmpty()) {
    writer.writeCharacters(element.Text());
  }
  for (const auto& child : element.Children()) {
    WriteElement(writer, *child);
  }
  writer.writeEndElement();
}

bool IsAsciiLetter(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool IsAsciiDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsPlainNameChar(QChar c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('.');
}

}  // namespace

QByteArray WriteXmlDocument(const TKuvoXmlElement& root) {
  QByteArray data;
  // A QXmlStreamWriter on a QByteArray writes UTF-8, and auto-formatting puts each element on its
  // own line.
  QXmlStreamWriter writer(&data);
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  writer.writeStartDocument();
  WriteElement(writer, root);
  writer.writeEndDocument();
  return data;
}

QString EscapeXmlName(const QString& name) {
  // A name passes unchanged only when every character is allowed. Otherwise each character is
  // rewritten: "My Key" becomes "_My_20Key", "2x" becomes "_2x", and ß becomes "_DF". A code above
  // 0xFF gets more digits ("_20AC"), and an underscore inside an escaped name becomes "_5F".
  bool plain = !name.isEmpty() && (IsAsciiLetter(name.front()) || name.front() == QLatin1Char('_'));
  for (qsizetype i = 1; plain && i < name.size(); ++i) {
    plain = IsPlainNameChar(name.at(i)) || name.at(i) == QLatin1Char('_');
  }
  if (plain) {
    return name;
  }
  QString escaped = QStringLiteral("_");
  for (const QChar c : name) {
    if (IsPlainNameChar(c)) {
      escaped += c;
    } else {
      escaped += QLatin1Char('_') +
                 QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  return escaped;
}

QString BoolToXmlText(bool value) {
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

// The configuration document -------------------------------------------------

TKuvoXMLConfig::TKuvoXMLConfig(const QString& rootName) : m_rootName(rootName) {
  // Clear builds the root, so m_root is never null from construction on.
  Clear();
}

TKuvoXMLConfig::~TKuvoXMLConfig() = default;

void TKuvoXMLConfig::Clear() {
  m_root = std::make_unique<TKuvoXmlElement>(m_rootName);
  m_modified = false;
}

void TKuvoXMLConfig::ReadFromStream(QIODevice& input) {
  SetDocument(ParseXmlDocument(input));
}

void TKuvoXMLConfig::SetDocument(std::unique_ptr<TKuvoXmlElement> root) {
  // m_root is replaced only after the check, so a refused document leaves the current one in
  // place; a null root is refused the same way.
  if (!root || root->Name() != m_rootName) {
    throw EKuvoError(QStringLiteral("XML file has wrong root element name"));
  }
  m_root = std::move(root);
  m_modified = false;
}

void TKuvoXMLConfig::ReadFromText(const QString& text) {
  // The text goes through UTF-8 so that it is parsed exactly like stream input. The buffer lives
  // only for this call.
  QByteArray data = text.toUtf8();
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  ReadFromStream(buffer);
}

void TKuvoXMLConfig::WriteToStream(QIODevice& output) const {
  const QByteArray data = WriteXmlDocument(*m_root);
  // A short write counts as failure, and so does the -1 that write returns on error.
  if (output.write(data) != data.size()) {
    throw EKuvoError(QStringLiteral("Could not write the XML document: ") + output.errorString());
  }
}

QString TKuvoXMLConfig::ToText() const {
  return QString::fromUtf8(WriteXmlDocument(*m_root));
}

TKuvoXmlElement* TKuvoXMLConfig::ValueElement(const QString& path, bool create,
                                              QString& attribute) const {
  // Every part is checked before any element is looked up or created, so "a//b" or "a/" throws
  // without adding anything. In "Window/Main/Left", Window and Main are elements and Left is the
  // attribute; a single part such as "Size" names an attribute of the root itself.
  const QStringList parts = path.split(QLatin1Char('/'));
  for (const QString& part : parts) {
    if (part.isEmpty()) {
      throw EKuvoError(QStringLiteral("A part of the pathname is invalid (missing)"));
    }
  }
  TKuvoXmlElement* element = m_root.get();
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const QString name = EscapeXmlName(parts.at(i));
    TKuvoXmlElement* child = element->FindChild(name);
    if (!child) {
      if (!create) {
        return nullptr;
      }
      // Creating elements here does not set m_modified; SetValue sets it once the attribute is
      // written.
      child = &element->AddChild(name);
    }
    element = child;
  }
  attribute = EscapeXmlName(parts.back());
  return element;
}

TKuvoXmlElement* TKuvoXMLConfig::FindElement(const QString& path, bool create) {
  QStringList parts = path.split(QLatin1Char('/'));
  // The trailing empty part is dropped, so "a/b/" equals "a/b" and an empty path yields the root
  // itself, while "/" still leaves one empty part and throws.
  if (!parts.isEmpty() && parts.back().isEmpty()) {
    parts.removeLast();
  }
  TKuvoXmlElement* element = m_root.get();
  for (const QString& part : parts) {
    if (part.isEmpty()) {
      throw EKuvoError(QStringLiteral("A part of the pathname is invalid (missing)"));
    }
    const QString name = EscapeXmlName(part);
    TKuvoXmlElement* child = element->FindChild(name);
    if (!child) {
      if (!create) {
        return nullptr;
      }
      child = &element->AddChild(name);
      // Unlike ValueElement, adding an element marks the document modified here.
      m_modified = true;
    }
    element = child;
  }
  return element;
}

bool TKuvoXMLConfig::HasValue(const QString& path) const {
  QString attribute;
  const TKuvoXmlElement* element = ValueElement(path, false, attribute);
  return element && element->HasAttribute(attribute);
}

QString TKuvoXMLConfig::GetValue(const QString& path, const QString& defaultValue) const {
  QString attribute;
  const TKuvoXmlElement* element = ValueElement(path, false, attribute);
  // A missing element and a missing attribute both give the default; an attribute that exists but
  // is empty gives "".
  if (!element || !element->HasAttribute(attribute)) {
    return defaultValue;
  }
  return element->Attribute(attribute);
}

QString TKuvoXMLConfig::GetValue(const QString& path, const char* defaultValue) const {
  return GetValue(path, QString::fromUtf8(defaultValue));
}

int TKuvoXMLConfig::GetValue(const QString& path, int defaultValue) const {
  bool ok = false;
  // A missing value reads as "", whose conversion fails, so the default is returned; text such as
  // "12abc" also yields the default.
  const int value = GetValue(path, QString()).toInt(&ok);
  return ok ? value : defaultValue;
}

bool TKuvoXMLConfig::GetValue(const QString& path, bool defaultValue) const {
  const QString text = GetValue(path, QString());
  if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
    return false;
  }
  return defaultValue;
}

void TKuvoXMLConfig::SetValue(const QString& path, const QString& value) {
  QString attribute;
  TKuvoXmlElement* element = ValueElement(path, true, attribute);
  // A value equal to the stored text returns early and leaves m_modified as it was.
  if (element->HasAttribute(attribute) && element->Attribute(attribute) == value) {
    return;
  }
  element->SetAttribute(attribute, value);
  m_modified = true;
}

void TKuvoXMLConfig::SetValue(const QString& path, const char* value) {
  SetValue(path, QString::fromUtf8(value));
}

void TKuvoXMLConfig::SetValue(const QString& path, int value) {
  SetValue(path, QString::number(value));
}

void TKuvoXMLConfig::SetValue(const QString& path, bool value) {
  SetValue(path, BoolToXmlText(value));
}

void TKuvoXMLConfig::SetDeleteValue(const QString& path, const QString& value,
                                    const QString& defaultValue) {
  // Storing the default removes the attribute, so the file holds only values that differ from it;
  // a later GetValue with the same default reads the same either way. Elements along the path
  // stay.
  if (value == defaultValue) {
    DeleteValue(path);
  } else {
    SetValue(path, value);
  }
}

void TKuvoXMLConfig::SetDeleteValue(const QString& path, int value, int defaultValue) {
  if (value == defaultValue) {
    DeleteValue(path);
  } else {
    SetValue(path, value);
  }
}

void TKuvoXMLConfig::SetDeleteValue(const QString& path, bool value, bool defaultValue) {
  if (value == defaultValue) {
    DeleteValue(path);
  } else {
    SetValue(path, value);
  }
}

void TKuvoXMLConfig::DeleteValue(const QString& path) {
  QString attribute;
  // create is false, so a value that is absent never causes elements to be added.
  TKuvoXmlElement* element = ValueElement(path, false, attribute);
  if (element && element->RemoveAttribute(attribute)) {
    m_modified = true;
  }
}

void TKuvoXMLConfig::DeletePath(const QString& path) {
  QStringList parts = path.split(QLatin1Char('/'));
  if (!parts.isEmpty() && parts.back().isEmpty()) {
    parts.removeLast();
  }
  // An empty path returns with nothing changed. "a//" keeps an empty last part after one trailing
  // "/" is dropped, and throws.
  if (parts.isEmpty()) {
    return;
  }
  const QString leaf = parts.takeLast();
  TKuvoXmlElement* parent = FindElement(parts.join(QLatin1Char('/')), false);
  if (leaf.isEmpty()) {
    throw EKuvoError(QStringLiteral("A part of the pathname is invalid (missing)"));
  }
  if (!parent) {
    return;
  }
  // When FindChild finds nothing it returns nullptr, RemoveChild then returns false and nothing is
  // marked. Only the first child with that name is removed, along with its subtree.
  if (parent->RemoveChild(parent->FindChild(EscapeXmlName(leaf)))) {
    m_modified = true;
  }
}
