#pragma once

// The change history shared by the client, visit and invoice records.
//
// Each record keeps a snapshot of its logged fields. An entry is an XML
// document whose root names the record kind and carries its ID, with one
// empty child per field whose text form differs between the snapshot and
// the current values:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <client id="12">
//     <lastname old="" new="Virtanen"/>
//   </client>
//
// A record describes its logged fields once, as a table of TLoggedField
// (log name, column, member); comparing, swapping for undo and replaying
// entries all walk that table.

#include "foundation/DateTime.h"

#include <QString>

#include <span>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class TKuvoDatabase;

// One logged field of a record's data structure.
template <typename TData>
struct TLoggedField {
  using Member = std::variant<bool TData::*, int TData::*, QString TData::*, TDateTime TData::*>;
  const char* logName;  // element name in the entry document
  const char* column;   // column of the record's table
  Member member;
};

// The text form of a value in an entry: texts as they are, integers in
// decimal, booleans "0" or "1", dates as DateToDbOrDash.
QString LogText(bool value);
QString LogText(int value);
inline const QString& LogText(const QString& value) {
  return value;
}
QString LogText(TDateTime value);

// The integer an entry's text stands for; raises EKuvoError
// ("'x' is not a valid integer value") for anything else.
int LogTextToInteger(const QString& text);

template <typename TData>
QString LoggedFieldText(const TData& data, const TLoggedField<TData>& field) {
  return std::visit([&data](auto member) { return QString(LogText(data.*member)); }, field.member);
}

// Sets the field from an entry's text: dates through DbToDate, booleans
// true exactly for "1", integers through LogTextToInteger (which raises
// before anything is set), texts as they are.
template <typename TData>
void SetLoggedFieldFromText(TData& data, const TLoggedField<TData>& field, const QString& text) {
  std::visit(
      [&data, &text](auto member) {
        using TValue = std::remove_cvref_t<decltype(data.*member)>;
        if constexpr (std::is_same_v<TValue, bool>) {
          data.*member = text == QLatin1String("1");
        } else if constexpr (std::is_same_v<TValue, int>) {
          data.*member = LogTextToInteger(text);
        } else if constexpr (std::is_same_v<TValue, TDateTime>) {
          data.*member = DbToDate(text);
        } else {
          data.*member = text;
        }
      },
      field.member);
}

// The field with the given log name, or nullptr.
template <typename TData>
const TLoggedField<TData>* FindLoggedField(std::span<const TLoggedField<TData>> fields,
                                           const QString& logName) {
  for (const TLoggedField<TData>& field : fields) {
    if (logName == QLatin1String(field.logName)) {
      return &field;
    }
  }
  return nullptr;
}

// Exchanges every field but the one logged as "deleted" between the two
// copies (the undo of every record).
template <typename TData>
void SwapLoggedFields(std::span<const TLoggedField<TData>> fields, TData& a, TData& b) {
  for (const TLoggedField<TData>& field : fields) {
    if (QLatin1String(field.logName) == QLatin1String("deleted")) {
      continue;
    }
    std::visit([&a, &b](auto member) { std::swap(a.*member, b.*member); }, field.member);
  }
}

// One changed field of an entry.
struct TChangeElement {
  QString name;
  QString oldValue;
  QString newValue;
  bool operator==(const TChangeElement&) const = default;
};

// Builds the document of one entry.
class TChangeDocument {
public:
  TChangeDocument(const QString& rootName, int id);

  // Adds an element when the two texts differ.
  void Compare(const QString& name, const QString& oldValue, const QString& newValue);
  const std::vector<TChangeElement>& Elements() const { return m_elements; }
  bool IsEmpty() const { return m_elements.empty(); }
  // The XML text: declaration, root with id, one element per line
  // indented by two spaces.
  QString ToXml() const;

private:
  QString m_rootName;
  int m_id;
  std::vector<TChangeElement> m_elements;
};

// Compares every logged field of the snapshot with the current values, in
// table order.
template <typename TData>
TChangeDocument CompareLoggedFields(const QString& rootName, int id,
                                    std::span<const TLoggedField<TData>> fields,
                                    const TData& snapshot, const TData& current) {
  TChangeDocument document(rootName, id);
  for (const TLoggedField<TData>& field : fields) {
    // Equal values have equal texts: only the changed ones are written out
    // (what costs when many records are logged at once).
    const bool same = std::visit(
        [&snapshot, &current](auto member) { return snapshot.*member == current.*member; },
        field.member);
    if (!same) {
      document.Compare(QString::fromLatin1(field.logName), LoggedFieldText(snapshot, field),
                       LoggedFieldText(current, field));
    }
  }
  return document;
}

// Where a record kind keeps its entries.
struct TChangeLogTable {
  const char* table;        // "ClientChangeLog"
  const char* ownerColumn;  // "ClientID"
};

inline constexpr TChangeLogTable kClientChangeLog{"ClientChangeLog", "ClientID"};
inline constexpr TChangeLogTable kVisitChangeLog{"VisitChangeLog", "VisitID"};
inline constexpr TChangeLogTable kInvoiceChangeLog{"InvoiceChangeLog", "InvoiceID"};

// One entry as read back: the row's date (the database's UTC timestamp) and
// its document. The user name is always empty.
class TChangeEntry {
public:
  TChangeEntry(TDateTime date, QString data) : m_date(date), m_data(std::move(data)) {}

  TDateTime Date() const { return m_date; }
  const QString& Data() const { return m_data; }
  QString UserName() const { return QString(); }

  // The changed fields in document order. Raises EKuvoError with the XML
  // parser's message when the document cannot be read.
  std::vector<TChangeElement> Elements() const;
  // The changed fields, none for an entry that cannot be read. A broken
  // entry (Data NULL, cut short, not XML) stands alone: the others read as
  // before.
  std::vector<TChangeElement> ReadableElements() const;
  // The same, with why the document cannot be read (the parser's message)
  // in error, empty for a readable entry.
  std::vector<TChangeElement> ReadableElements(QString& error) const;
  // The entry in its stored terms: for every element
  // " name: old<separator>new " and CR LF; for an entry that cannot be
  // read a line saying so ("rschangeentryunreadable") with the reason.
  // The history windows show ReadableChangeLines (ChangeLines.h) instead.
  QString ChangeText(const QString& separator) const;

private:
  TDateTime m_date;
  QString m_data;
};

class TClientChange : public TChangeEntry {
public:
  explicit TClientChange(TChangeEntry entry) : TChangeEntry(std::move(entry)) {}
  using TChangeEntry::ChangeText;
  QString ChangeText() const { return ChangeText(QStringLiteral(" --> ")); }
};

class TVisitChange : public TChangeEntry {
public:
  explicit TVisitChange(TChangeEntry entry) : TChangeEntry(std::move(entry)) {}
  using TChangeEntry::ChangeText;
  QString ChangeText() const { return ChangeText(QStringLiteral(", --> ")); }
};

class TInvoiceChange : public TChangeEntry {
public:
  explicit TInvoiceChange(TChangeEntry entry) : TChangeEntry(std::move(entry)) {}
  using TChangeEntry::ChangeText;
  QString ChangeText() const { return ChangeText(QStringLiteral(" --> ")); }
};

// Inserts one entry row for the owner (the date is the column default) and
// answers its ID.
qint64 InsertChangeEntry(TKuvoDatabase& database, const TChangeLogTable& table, int ownerId,
                         const TChangeDocument& document);
// Brings the owner's entry of that ID up to date (its date too: the
// database's current time), or inserts a new one when there is no such row
// (0, or a row whose insert was rolled back); answers the entry's ID.
qint64 WriteChangeEntry(TKuvoDatabase& database, const TChangeLogTable& table, int ownerId,
                        qint64 entryId, const TChangeDocument& document);
// Removes the owner's entry of that ID (an editing stretch whose values
// went back to where they started).
void DeleteChangeEntry(TKuvoDatabase& database, const TChangeLogTable& table, int ownerId,
                       qint64 entryId);
// Inserts the entries (owner ID, document) in that order, many to a
// statement; empty documents are left out.
void InsertChangeEntries(TKuvoDatabase& database, const TChangeLogTable& table,
                         const std::vector<std::pair<int, TChangeDocument>>& entries);

// The owner's entries, newest first. Entries of the same second come in
// the reverse order of writing too, so replaying from the end of the list
// follows the order in which they were written.
std::vector<TChangeEntry> ReadChangeEntryRows(TKuvoDatabase& database, const TChangeLogTable& table,
                                              int ownerId);

template <typename TEntry>
std::vector<TEntry> ReadChangeEntries(TKuvoDatabase& database, const TChangeLogTable& table,
                                      int ownerId) {
  std::vector<TEntry> entries;
  for (TChangeEntry& row : ReadChangeEntryRows(database, table, ownerId)) {
    entries.emplace_back(std::move(row));
  }
  return entries;
}
