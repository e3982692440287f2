/*
 * Bounds checking for list rows, and the ID of a just-inserted row, which is accepted only from 1
 * up to int's maximum.
 */
#include "records/RecordSql.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"

#include <limits>

void CheckRow(int row, int count) {
  if (row < 0 || row >= count) {
    throw EKuvoError(QStringLiteral("Index out of bounds"));
  }
}

int InsertedRecordId(TKuvoDatabase& database, const char* table) {
  const qint64 id = database.LastInsertRowId();
  if (id > std::numeric_limits<int>::max() || id < 1) {
    // The row is removed before raising, so a refused insert leaves nothing in the table.
    database.Exec(QStringLiteral("delete from ") + SqlName(table) + QStringLiteral(" where ID=?"),
                  {id});
    throw EKuvoError(Fmt(Msg("rsrecordidsexhausted"), {QLatin1String(table)}));
  }
  return static_cast<int>(id);
}
