#pragma once

// Statement-building helpers shared by the record classes.

#include "foundation/DateTime.h"
#include "foundation/Utils.h"
#include "records/ChangeLog.h"
#include "storage/KuvoDatabase.h"
#include "storage/KuvoSqlite3Dataset.h"

#include <QString>

#include <type_traits>
#include <vector>

// A text literal: the text escaped and between single quotes.
inline QString SqlText(const QString& text) {
  return QLatin1Char('\'') + EscapeSql(text) + QLatin1Char('\'');
}

// A date-time literal in the stored form (no date gives the stored form of 0).
inline QString SqlDate(TDateTime value) {
  return SqlText(DateToDb(value));
}

inline QString SqlInt(qint64 value) {
  return QString::number(value);
}

// The ID of the row just inserted into the table. The records hold IDs up
// to 2 147 483 647; a row given a larger one is deleted again and the
// insert refused ("rsrecordidsexhausted"), so that no ID ever wraps.
int InsertedRecordId(TKuvoDatabase& database, const char* table);

// Raises "Index out of bounds" unless 0 <= row < count; the list classes
// guard their per-row reads with it.
void CheckRow(int row, int count);

// Reads a result column into a logged field by the field's type: booleans
// and integers as such, dates through DbToDate, texts (NULL as "").
template <typename TData>
void ReadLoggedField(TData& data, const TLoggedField<TData>& field, const TField& value) {
  std::visit(
      [&data, &value](auto member) {
        using TValue = std::remove_cvref_t<decltype(data.*member)>;
        if constexpr (std::is_same_v<TValue, bool>) {
          data.*member = value.AsBoolean();
        } else if constexpr (std::is_same_v<TValue, int>) {
          data.*member = value.AsInteger();
        } else if constexpr (std::is_same_v<TValue, TDateTime>) {
          data.*member = DbToDate(value.AsString());
        } else {
          data.*member = value.AsString();
        }
      },
      field.member);
}

// The literal that writes a logged field: texts and dates quoted, booleans
// 0 or 1, integers in decimal (quoted when asked, as the visit writes them).
template <typename TData>
QString LoggedFieldSql(const TData& data, const TLoggedField<TData>& field, bool quoteIntegers) {
  return std::visit(
      [&data, quoteIntegers](auto member) {
        using TValue = std::remove_cvref_t<decltype(data.*member)>;
        if constexpr (std::is_same_v<TValue, bool>) {
          return SqlInt(data.*member ? 1 : 0);
        } else if constexpr (std::is_same_v<TValue, int>) {
          return quoteIntegers ? SqlText(SqlInt(data.*member)) : SqlInt(data.*member);
        } else if constexpr (std::is_same_v<TValue, TDateTime>) {
          return SqlDate(data.*member);
        } else {
          return SqlText(data.*member);
        }
      },
      field.member);
}

// ", Column=literal" for every logged field but Deleted, for a record's
// update. The column named by nullWhenZero is written as NULL when 0.
template <typename TData>
QString LoggedFieldAssignments(std::span<const TLoggedField<TData>> fields, const TData& data,
                               bool quoteIntegers, const char* nullWhenZero = nullptr) {
  QString sql;
  for (const TLoggedField<TData>& field : fields) {
    if (qstrcmp(field.column, "Deleted") == 0) {
      continue;
    }
    QString value = LoggedFieldSql(data, field, quoteIntegers);
    if (nullWhenZero && qstrcmp(field.column, nullWhenZero) == 0 &&
        LoggedFieldText(data, field) == QLatin1String("0")) {
      value = QStringLiteral("NULL");
    }
    sql += QStringLiteral(", ") + QLatin1String(field.column) + QLatin1Char('=') + value;
  }
  return sql;
}

// The field whose column is named, or nullptr.
template <typename TData>
const TLoggedField<TData>* FindFieldOfColumn(std::span<const TLoggedField<TData>> fields,
                                             const char* column) {
  for (const TLoggedField<TData>& field : fields) {
    if (qstrcmp(field.column, column) == 0) {
      return &field;
    }
  }
  return nullptr;
}

// Runs a list statement through QueryList and copies every row with
// readRow(database); ids receives the first column of every row. Both are
// emptied first, so a failing statement leaves an empty result.
template <typename TRow, typename TReadRow>
bool QueryRows(TKuvoDatabase& database, const QString& sql, QStringList& ids,
               std::vector<TRow>& rows, TReadRow readRow) {
  ids.clear();
  rows.clear();
  QStringList found;
  if (!database.QueryList(sql, found)) {
    return false;
  }
  std::vector<TRow> read;
  read.reserve(static_cast<size_t>(found.size()));
  do {
    read.push_back(readRow(database));
  } while (database.Next());
  ids = std::move(found);
  rows = std::move(read);
  return true;
}
