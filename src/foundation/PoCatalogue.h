#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One translation catalogue (a GNU gettext PO file in UTF-8), read with
// libgettextpo. Entries are found by a reference identifier ("#:
// mainform.rsbackupdone", compared case-insensitively) or by their msgid.
//
// An entry is usable when it is flagged neither fuzzy nor badformat; a
// usable entry with an empty msgstr gives its msgid. A file that cannot be
// read gives an empty catalogue; syntax errors skip the damaged entries and
// are listed in Errors(). Obsolete ("#~") entries and the header are not
// entries.
class TKuvoPoCatalogue {
public:
  struct TEntry {
    QString msgid;
    QString msgstr;
    QStringList references;  // lower-cased
    bool fuzzy = false;
    bool badFormat = false;
    bool Usable() const { return !fuzzy && !badFormat; }
    // The translation of a usable entry.
    QString Translation() const { return msgstr.isEmpty() ? msgid : msgstr; }
  };

  TKuvoPoCatalogue() = default;
  explicit TKuvoPoCatalogue(const QString& fileName);

  const QString& FileName() const { return m_fileName; }
  bool IsEmpty() const { return m_entries.empty(); }
  const std::vector<TEntry>& Entries() const { return m_entries; }
  // Problems met while reading (the file missing, syntax errors ...).
  const QStringList& Errors() const { return m_errors; }

  // The entry with the reference identifier, or nullptr.
  const TEntry* FindByIdentifier(const QString& identifier) const;
  // The entry with the msgid, or nullptr.
  const TEntry* FindByMsgid(const QString& msgid) const;

  // The lookup of a text: the entry of the identifier, or when there is none
  // the entry of the msgid; its translation when it is usable, else nothing.
  std::optional<QString> Lookup(const QString& identifier, const QString& msgid) const;

private:
  void Load();

  QString m_fileName;
  std::vector<TEntry> m_entries;
  QHash<QString, qsizetype> m_byIdentifier;
  QHash<QString, qsizetype> m_byMsgid;
  QStringList m_errors;
};
