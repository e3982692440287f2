#include "records/RecordSql.h"

#include "foundation/KuvoError.h"

void CheckRow(int row, int count) {
  if (row < 0 || row >= count) {
    throw EKuvoError(QStringLiteral("Index out of bounds"));
  }
}
