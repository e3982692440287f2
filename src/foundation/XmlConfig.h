#pragma once

#include "foundation/XmlGuard.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

// One element of a small in-memory XML document: a name, attributes in the
// order they were set, child elements and the element's own text.
// Comments and processing instructions are not kept.
class TKuvoXmlElement {
public:
  explicit TKuvoXmlElement(QString name);
  // Frees the children without recursion, so that a document of any depth
  // can be freed.
  ~TKuvoXmlElement();
  TKuvoXmlElement(const TKuvoXmlElement&) = delete;
  TKuvoXmlElement& operator=(const TKuvoXmlElement&) = delete;

  const QString& Name() const { return m_name; }

  bool HasAttribute(const QString& name) const;
  // "" when the attribute is missing.
  QString Attribute(const QString& name) const;
  void SetAttribute(const QString& name, const QString& value);
  // False when there was no such attribute.
  bool RemoveAttribute(const QString& name);
  const QList<QPair<QString, QString>>& Attributes() const { return m_attributes; }

  const QString& Text() const { return m_text; }
  void SetText(const QString& text) { m_text = text; }
  void AppendText(QStringView text) { m_text.append(text); }

  // The first child element with the name, or nullptr.
  TKuvoXmlElement* FindChild(const QString& name) const;
  TKuvoXmlElement& AddChild(const QString& name);
  // False when the element is not a child of this one.
  bool RemoveChild(const TKuvoXmlElement* child);
  const std::vector<std::unique_ptr<TKuvoXmlElement>>& Children() const { return m_children; }

private:
  QString m_name;
  QList<QPair<QString, QString>> m_attributes;
  // Where each attribute is in m_attributes, so that a lookup costs the
  // same for any number of them.
  QHash<QString, qsizetype> m_attributeIndex;
  std::vector<std::unique_ptr<TKuvoXmlElement>> m_children;
  QString m_text;
};

// How deep the documents ParseXmlDocument reads may nest: a settings file
// has one level, so this only stops files made to exhaust the program (as
// kMaxXmlAttributes does).
inline constexpr int kMaxXmlDepth = 64;

// Parses a whole XML document and returns its root element. Raises
// EKuvoError with the parser's message and position when the data is not
// well-formed XML (an empty input included), and with "rsxmltoodeep" or
// "rsxmltoomanyattributes" past the limits above.
std::unique_ptr<TKuvoXmlElement> ParseXmlDocument(QIODevice& input);
std::unique_ptr<TKuvoXmlElement> ParseXmlDocument(const QByteArray& data);

// The document in UTF-8 with an XML declaration, one element per line
// indented by two spaces. Attribute values keep line breaks and tabs as
// character references.
QByteArray WriteXmlDocument(const TKuvoXmlElement& root);

// A key part as an element or attribute name: a name that begins with an
// ASCII letter or "_" and continues with letters, digits, "-", "." or "_"
// is used as it is; any other name becomes "_" followed by its characters,
// each one other than a letter, digit, "-" or "." written as "_" and its
// code in (at least two) upper-case hexadecimal digits.
QString EscapeXmlName(const QString& name);

// An XML configuration document addressed by key paths: "a/b/c" is the
// attribute c of the element b inside the element a below the root. Every
// name is escaped with EscapeXmlName. Values are texts; integers are
// decimal and booleans "True" or "False" (read back in any case; any other
// text reads as the default).
//
// Changing a value marks the document modified; setting a value to the text
// it already has changes nothing.
class TKuvoXMLConfig {
public:
  explicit TKuvoXMLConfig(const QString& rootName = QStringLiteral("CONFIG"));
  ~TKuvoXMLConfig();
  TKuvoXMLConfig(const TKuvoXMLConfig&) = delete;
  TKuvoXMLConfig& operator=(const TKuvoXMLConfig&) = delete;

  const QString& RootName() const { return m_rootName; }
  TKuvoXmlElement& Root() { return *m_root; }
  const TKuvoXmlElement& Root() const { return *m_root; }

  // An empty document (just the root); not modified.
  void Clear();
  // Replaces the document with the one read. Raises EKuvoError when the data
  // is not well-formed ("XML file has wrong root element name" when its root
  // has another name); the document is then left as it was. Not modified
  // afterwards.
  void ReadFromStream(QIODevice& input);
  void ReadFromText(const QString& text);
  // Takes a parsed document; raises "XML file has wrong root element name"
  // (keeping the current document) when its root has another name.
  void SetDocument(std::unique_ptr<TKuvoXmlElement> root);
  // Writes the whole document to the stream (UTF-8).
  void WriteToStream(QIODevice& output) const;
  QString ToText() const;

  QString GetValue(const QString& path, const QString& defaultValue) const;
  QString GetValue(const QString& path, const char* defaultValue) const;
  int GetValue(const QString& path, int defaultValue) const;
  bool GetValue(const QString& path, bool defaultValue) const;
  // Whether the attribute the path names exists.
  bool HasValue(const QString& path) const;

  void SetValue(const QString& path, const QString& value);
  void SetValue(const QString& path, const char* value);
  void SetValue(const QString& path, int value);
  void SetValue(const QString& path, bool value);

  // Stores the value, or removes the attribute when the value equals the
  // default.
  void SetDeleteValue(const QString& path, const QString& value, const QString& defaultValue);
  void SetDeleteValue(const QString& path, int value, int defaultValue);
  void SetDeleteValue(const QString& path, bool value, bool defaultValue);

  // Removes the attribute the path names, if present.
  void DeleteValue(const QString& path);
  // Removes the element the path names (every part an element name) with
  // everything below it, if present.
  void DeletePath(const QString& path);

  // The element a path of element names leads to (a trailing "/" is
  // allowed), or nullptr; with create set, missing elements are added.
  TKuvoXmlElement* FindElement(const QString& path, bool create = false);

  bool Modified() const { return m_modified; }
  void SetModified(bool modified) { m_modified = modified; }

private:
  // The element holding the attribute of the path and the escaped attribute
  // name; nullptr when an element is missing and create is not set. Raises
  // "A part of the pathname is invalid (missing)" for an empty part.
  TKuvoXmlElement* ValueElement(const QString& path, bool create, QString& attribute) const;

  QString m_rootName;
  std::unique_ptr<TKuvoXmlElement> m_root;
  bool m_modified = false;
};

// The text form of a boolean value in XML documents and settings files.
QString BoolToXmlText(bool value);
