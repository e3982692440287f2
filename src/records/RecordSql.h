#pragma once

// Statement-building helpers shared by the record classes.

#include "foundation/DateTime.h"
#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "records/ChangeLog.h"
#include "storage/KuvoDatabase.h"
#include "storage/Connection.h"
#include "storage/SqlStatement.h"

#include <QHash>
#include <QString>

#include <memory>
#include <type_traits>
#include <vector>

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

// The value that writes a logged field: texts and dates in their stored
// form, booleans 0 or 1, integers as they are.
template <typename TData>
TSqlValue LoggedFieldValue(const TData& data, const TLoggedField<TData>& field) {
  return std::visit([&data](auto member) { return TSqlValue(data.*member); }, field.member);
}

// "Column, Column, ..." of every logged field, in table order: the select
// list of a load, read back with ReadLoggedFields.
template <typename TData>
QString LoggedColumns(std::span<const TLoggedField<TData>> fields) {
  QStringList columns;
  for (const TLoggedField<TData>& field : fields) {
    columns << SqlName(field.column);
  }
  return columns.join(QStringLiteral(", "));
}

// Reads the logged fields from a row whose columns from firstColumn on are
// LoggedColumns(fields).
template <typename TData, typename TRow>
void ReadLoggedFields(TData& data, std::span<const TLoggedField<TData>> fields, const TRow& row,
                      int firstColumn) {
  int column = firstColumn;
  for (const TLoggedField<TData>& field : fields) {
    ReadLoggedField(data, field, row.Fields(column++));
  }
}

// "Column=?, Column=?, ..." with the values, for every logged field but
// Deleted, for a record's update. The column named by nullWhenZero is
// written as NULL when 0.
template <typename TData>
TSqlStatement LoggedFieldAssignments(std::span<const TLoggedField<TData>> fields,
                                     const TData& data, const char* nullWhenZero = nullptr) {
  TSqlStatement assignments;
  for (const TLoggedField<TData>& field : fields) {
    if (qstrcmp(field.column, "Deleted") == 0) {
      continue;
    }
    TSqlValue value = LoggedFieldValue(data, field);
    if (nullWhenZero && qstrcmp(field.column, nullWhenZero) == 0 &&
        LoggedFieldText(data, field) == QLatin1String("0")) {
      value = TSqlValue();
    }
    if (!assignments.IsEmpty()) {
      assignments.sql += QStringLiteral(", ");
    }
    assignments.sql += SqlName(field.column) + QStringLiteral("=?");
    assignments.params.push_back(std::move(value));
  }
  return assignments;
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

// Runs a list statement and copies every row with readRow(row fields); ids receives the first
// column of every row. Both are emptied first, so a failing statement leaves an empty result.
template <typename TRow, typename TReadRow>
bool QueryRows(TKuvoDatabase& database, const TSqlStatement& sql, QStringList& ids,
               std::vector<TRow>& rows, TReadRow readRow) {
  ids.clear();
  rows.clear();
  QStringList found;
  std::vector<TRow> read;
  database.ForEachRow(sql, [&](const TRowFields& row) {
    found.append(row.Fields(0).AsString());
    read.push_back(readRow(row));
  });
  ids = std::move(found);
  rows = std::move(read);
  return !rows.empty();
}

// The records of the IDs, in the order of the IDs, read with one statement:
// select (ending in "where ID in ") with SqlIdList(database.Engine(), ids), any number of them.
// readRow makes the record of a result row. kind names the record ("client").
// Raises "Failed to find an existing client with ID n", as loading the
// records one by one would, for an ID without a row, and "Client ID n is
// listed twice" for a repeated one: two records of one row would overwrite
// each other's writes.
template <typename TRecord, typename TReadRow>
std::vector<std::unique_ptr<TRecord>> LoadRecordsInOrder(TKuvoDatabase& database,
                                                         const QString& select,
                                                         const std::vector<int>& ids,
                                                         const char* kind,
                                                         TReadRow readRow) {
  std::vector<std::unique_ptr<TRecord>> records;
  if (ids.empty()) {
    return records;
  }
  std::vector<std::unique_ptr<TRecord>> read;
  QHash<int, size_t> indexOfId;
  database.ForEachRow(TSqlStatement(select) + SqlIdList(database.Engine(), ids), [&](const TRowFields& row) {
    read.push_back(readRow(row));
    indexOfId.insert(read.back()->ID(), read.size() - 1);
  });
  records.reserve(ids.size());
  for (const int id : ids) {
    const auto found = indexOfId.constFind(id);
    if (found == indexOfId.cend()) {
      throw EKuvoError(QStringLiteral("Failed to find an existing %1 with ID %2")
                           .arg(QLatin1String(kind))
                           .arg(id));
    }
    if (!read[*found]) {
      QString kindName = QLatin1String(kind);
      kindName[0] = kindName[0].toUpper();
      throw EKuvoError(QStringLiteral("%1 ID %2 is listed twice").arg(kindName).arg(id));
    }
    records.push_back(std::move(read[*found]));
  }
  return records;
}
