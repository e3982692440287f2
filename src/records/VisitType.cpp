/*
 * Keeps visit types in the VisitType table and applies them to visits. TVisitType holds one row's
 * values and tracks whether a setter changed any; on Save it inserts or updates depending on
 * whether it has an ID, and it keeps field sets as their identifier text. TVisitTypes copies the
 * rows of a list query and serves them by row. It reorders types by exchanging sort keys inside a
 * transaction and matches a visit back to a type by its charge and field sets.
 * ChooseVisitTypeForNewVisit joins these with the client's visit list to pick and apply a type.
 * The last helpers turn dialog numbers and texts to and from hundredths.
 */
#include "records/VisitType.h"

#include "foundation/DecimalNumber.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "records/RecordSql.h"
#include "records/Visit.h"
#include "records/Visits.h"
#include "storage/KuvoDatabase.h"
#include "storage/Transaction.h"

#include <QLocale>

#include <limits>

namespace {

// The following type, NULL for none.
TSqlValue NextIdValue(int nextId) {
  return nextId != 0 ? TSqlValue(nextId) : TSqlValue();
}

bool TypeExists(TKuvoDatabase& database, int id) {
  // True when the select finds a row, the same test the constructor relies on.
  return database.Query(QStringLiteral("select ID from VisitType where ID = ?"), {id});
}

}  // namespace

// TVisitType -------------------------------------------------------------

TVisitType::TVisitType(TKuvoDatabase& database, int id) : m_database(database) {
  // A new record keeps the member defaults, with Modified true so it counts as unsaved.
  if (id == -1) {
    return;
  }
  if (!m_database.Query(QStringLiteral("select Name, SortKey, Enabled, Description, Fee, VAT, "
                                       "Fields1, Fields2, Fields3, NextId from VisitType where "
                                       "ID = ?"),
                        {id})) {
    throw EKuvoError(QStringLiteral("Failed to find an existing visit type with ID ") +
                     QString::number(id));
  }
  m_id = id;
  m_name = m_database.Fields(0).AsString();
  m_sortKey = m_database.Fields(1).AsInteger();
  m_enabled = m_database.Fields(2).AsBoolean();
  m_description = m_database.Fields(3).AsString();
  m_fee = m_database.Fields(4).AsInteger();
  m_vat = m_database.Fields(5).AsInteger();
  m_fields1 = m_database.Fields(6).AsString();
  m_fields2 = m_database.Fields(7).AsString();
  m_fields3 = m_database.Fields(8).AsString();
  m_nextId = m_database.Fields(9).AsInteger();
  // The loaded values match the row, so the record starts unmodified.
  m_modified = false;
}

template <typename T>
void TVisitType::Set(T& member, const T& value) {
  // Only a real change marks the record: SetFee(500) on a fee of 500 leaves Modified as it was.
  if (!(member == value)) {
    member = value;
    m_modified = true;
  }
}

void TVisitType::SetName(const QString& value) {
  Set(m_name, value);
}
void TVisitType::SetNextID(int value) {
  Set(m_nextId, value);
}
void TVisitType::SetEnabled(bool value) {
  Set(m_enabled, value);
}
void TVisitType::SetDescription(const QString& value) {
  Set(m_description, value);
}
void TVisitType::SetFee(int value) {
  Set(m_fee, value);
}
void TVisitType::SetVAT(int value) {
  Set(m_vat, value);
}
void TVisitType::SetFields1(const TVisitFieldSet& fields) {
  // The set is compared as its text, so order counts: [vfDate, vfPlan] differs from [vfPlan,
  // vfDate] and marks the record modified.
  Set(m_fields1, FieldSetToText(fields));
}
void TVisitType::SetFields2(const TVisitFieldSet& fields) {
  Set(m_fields2, FieldSetToText(fields));
}
void TVisitType::SetFields3(const TVisitFieldSet& fields) {
  Set(m_fields3, FieldSetToText(fields));
}

void TVisitType::Save() {
  if (m_id == -1) {
    Insert();
  } else {
    Update();
  }
}

void TVisitType::SaveAsCopy() {
  // Dropping the ID makes Save insert and leaves the loaded row as it was; afterwards the record
  // holds the new row's ID.
  m_id = -1;
  Save();
}

// With sort keys 1, 2 and 5 in the table, the subquery gives the new row 6.
void TVisitType::Insert() {
  // The new type goes last; in an empty table (every type deleted) the
  // keys start at 1.
  m_database.Query(
      QStringLiteral("insert into VisitType (Name, Enabled, SortKey, Description, Fee, VAT, "
                     "Fields1, Fields2, Fields3, NextID) values (?, 1, (select "
                     "coalesce(max(SortKey), 0) + 1 from VisitType), ?, ?, ?, ?, ?, ?, ?)"),
      {m_name, m_description, m_fee, m_vat, m_fields1, m_fields2, m_fields3,
       NextIdValue(m_nextId)});
  // Reads the key the insert just created, so later Save calls update that row.
  m_id = InsertedRecordId(m_database, "VisitType");
  // The row is enabled whatever the record held; keep the two alike.
  m_enabled = true;
}

void TVisitType::Update() {
  // SortKey is left out, so a save never undoes an order set through MoveType or SetSortKey.
  m_database.Query(QStringLiteral("update VisitType set Name=?, Enabled=?, Description=?, Fee=?, "
                                  "VAT=?, Fields1=?, Fields2=?, Fields3=?, NextId=? where ID=?"),
                   {m_name, m_enabled, m_description, m_fee, m_vat, m_fields1, m_fields2, m_fields3,
                    NextIdValue(m_nextId), m_id});
  m_modified = false;
}

void TVisitType::Delete() {
  if (m_id == -1) {
    throw EKuvoError(QStringLiteral("Cannot delete unsaved visit type"));
  }
  // Both statements run in one transaction, which is committed only after the second.
  TTransaction transaction(m_database);
  m_database.Query(QStringLiteral("delete from VisitType where ID=?"), {m_id});
  // What the table's "on delete set null" declares; the engine's foreign
  // keys are not switched on.
  m_database.Query(QStringLiteral("update VisitType set NextID=NULL where NextID=?"), {m_id});
  transaction.Commit();
}

// TVisitTypes -------------------------------------------------------------

TVisitTypes::TVisitTypes(TKuvoDatabase& database) : m_database(database) {}

std::vector<TVisitTypes::TRow> TVisitTypes::ReadRows(bool enabledOnly) const {
  // The parameter is enabledOnly: true keeps rows with Enabled = 1, while false makes "? = 0" true
  // for every row. Equal sort keys fall back to ID order.
  const TSqlStatement sql = QStringLiteral(
      "select ID, Name, Enabled, Description, Fee, VAT, Fields1, Fields2, Fields3, SortKey "
      "from VisitType where Enabled = 1 or ? = 0 order by SortKey, ID");
  QStringList ids;
  std::vector<TRow> rows;
  QueryRows(m_database, TSqlStatement(sql.sql, {enabledOnly}), ids, rows, [](const TRowFields& db) {
    TRow row;
    row.id = db.Fields(0).AsInteger();
    row.name = db.Fields(1).AsString();
    row.enabled = db.Fields(2).AsBoolean();
    row.description = db.Fields(3).AsString();
    row.fee = db.Fields(4).AsInteger();
    row.vat = db.Fields(5).AsInteger();
    row.fields1 = db.Fields(6).AsString();
    row.fields2 = db.Fields(7).AsString();
    row.fields3 = db.Fields(8).AsString();
    row.sortKey = db.Fields(9).AsInteger();
    return row;
  });
  return rows;
}

bool TVisitTypes::Query(bool enabledOnly) {
  m_rows.clear();
  // Remembered so that MoveType can run the same query again.
  m_enabledOnly = enabledOnly;
  m_rows = ReadRows(enabledOnly);
  return !m_rows.empty();
}

const TVisitTypes::TRow& TVisitTypes::Row(int row) const {
  // Checked before indexing, so a bad row raises instead of reading outside the vector.
  CheckRow(row, Count());
  return m_rows[static_cast<size_t>(row)];
}

int TVisitTypes::ID(int row) const {
  return Row(row).id;
}
QString TVisitTypes::Name(int row) const {
  return Row(row).name;
}
bool TVisitTypes::Enabled(int row) const {
  return Row(row).enabled;
}
QString TVisitTypes::Description(int row) const {
  return Row(row).description;
}
int TVisitTypes::Fee(int row) const {
  return Row(row).fee;
}
int TVisitTypes::VAT(int row) const {
  return Row(row).vat;
}
TVisitFieldSet TVisitTypes::Fields1(int row) const {
  // Parsed on each call from the stored text, dropping identifiers the catalogue lacks.
  return FieldSetFromText(Row(row).fields1);
}
TVisitFieldSet TVisitTypes::Fields2(int row) const {
  return FieldSetFromText(Row(row).fields2);
}
TVisitFieldSet TVisitTypes::Fields3(int row) const {
  return FieldSetFromText(Row(row).fields3);
}
int TVisitTypes::SortKey(int row) const {
  return Row(row).sortKey;
}

int TVisitTypes::RowOfID(int id) const {
  for (size_t i = 0; i < m_rows.size(); ++i) {
    if (m_rows[i].id == id) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::unique_ptr<TVisitType> TVisitTypes::VisitTypeAtRow(int row) const {
  // Loads the row again from the database rather than from the copied result.
  return std::make_unique<TVisitType>(m_database, ID(row));
}

std::unique_ptr<TVisitType> TVisitTypes::NewVisitType() const {
  return std::make_unique<TVisitType>(m_database, -1);
}

void TVisitTypes::SetSortKey(int id, int key) {
  m_database.Query(QStringLiteral("update VisitType set SortKey=? where ID=?"), {key, id});
}

int TVisitTypes::MoveType(int row, bool up) {
  // Moving row 2 up pairs it with row 1. Moving row 0 up or the last row down puts other out of
  // range and returns -1.
  const int other = up ? row - 1 : row + 1;
  if (row < 0 || row >= Count() || other < 0 || other >= Count()) {
    return -1;
  }
  const TRow moved = Row(row);
  const TRow neighbour = Row(other);
  TTransaction transaction(m_database);
  // With sort key 3 on the neighbour and 5 on the moved type, they become 5 and 3; the transaction
  // keeps the two updates together.
  SetSortKey(moved.id, neighbour.sortKey);
  SetSortKey(neighbour.id, moved.sortKey);
  transaction.Commit();
  // The new query renumbers the rows, so the moved type is found again by its ID.
  Query(m_enabledOnly);
  return RowOfID(moved.id);
}

void TVisitTypes::ResetToDefaults() {
  TTransaction transaction(m_database);
  // The deletion and the recreated defaults are committed together.
  m_database.Query(QStringLiteral("delete from VisitType"));
  m_database.CreateDefaultVisitTypes();
  transaction.Commit();
}

int TVisitTypes::FindTypeOfVisit(const TVisit& visit, bool returnIndex) const {
  // Reads the enabled rows afresh instead of using m_rows, so the last Query result is untouched.
  // A returned row counts among the enabled types in the order Query(true) gives.
  const std::vector<TRow> types = ReadRows(true);
  const TVisitFieldSet fields1 = visit.DisplayFields1();
  const TVisitFieldSet fields2 = visit.DisplayFields2();
  const TVisitFieldSet fields3 = visit.DisplayFields3();
  auto sameCharge = [&visit](const TRow& type) {
    return type.description == visit.Description() && type.fee == visit.Payment() &&
           type.vat == visit.PaymentVAT();
  };
  auto found = [&types, returnIndex](size_t index) {
    return returnIndex ? static_cast<int>(index) : types[index].id;
  };
  for (size_t i = 0; i < types.size(); ++i) {
    const TRow& type = types[i];
    // Stored texts are parsed before comparing, so unknown identifiers are ignored; the lists must
    // also match in order.
    if (sameCharge(type) && FieldSetFromText(type.fields1) == fields1 &&
        FieldSetFromText(type.fields2) == fields2 && FieldSetFromText(type.fields3) == fields3) {
      return found(i);
    }
  }
  // Second pass: the first enabled type with the same description, fee and VAT, whatever its field
  // sets.
  for (size_t i = 0; i < types.size(); ++i) {
    if (sameCharge(types[i])) {
      return found(i);
    }
  }
  return -1;
}

// Choosing the type of a new visit --------------------------------------------

int ChooseVisitTypeForNewVisit(TKuvoDatabase& database, TVisit& visit) {
  TVisitTypes types(database);
  int typeId = 0;
  TVisits visits(database);
  // Newest first, deleted visits left out, and only this client's own visits.
  if (visits.Query(vstDate, false, visit.ClientID(), false, false, false)) {
    int latestRow = 0;
    // The new visit is already a row of its own; the latest other one counts.
    while (latestRow < visits.Count() && visits.ID(latestRow) == visit.ID()) {
      ++latestRow;
    }
    if (latestRow < visits.Count()) {
      const std::unique_ptr<TVisit> latest = visits.VisitAtRow(latestRow);
      // The reason is copied even when no type matches below.
      visit.SetReason(latest->Reason());
      const int found = types.FindTypeOfVisit(*latest, false);
      // found is -1 when no enabled type matches the latest visit.
      if (found > 0) {
        const TVisitType foundType(database, found);
        // Example: the latest visit matches type 3 with NextID 4. If row 4 still exists the new
        // visit gets type 4, otherwise type 3 again; a NextID of 0 also keeps 3.
        typeId = foundType.NextID() > 0 && TypeExists(database, foundType.NextID())
                     ? foundType.NextID()
                     : found;
      }
    }
  }
  // Runs only when history gave no type, and takes the first enabled type in list order.
  if (typeId == 0 && types.Query(true)) {
    typeId = types.ID(0);
  }
  if (typeId != 0) {
    ApplyVisitType(visit, TVisitType(database, typeId));
  }
  return typeId;
}

void ApplyVisitType(TVisit& visit, const TVisitType& type) {
  visit.SetPayment(type.Fee());
  visit.SetPaymentVAT(type.VAT());
  // The texts are copied as stored, without parsing.
  visit.SetDisplayFieldTexts(type.Fields1Text(), type.Fields2Text(), type.Fields3Text());
  visit.SetDescription(type.Description());
}

// Numbers of the visit type dialog ------------------------------------------------

QString HundredthsToDecimalText(int hundredths) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Widened before negating so the smallest int, whose negation does not fit in int, still works.
  const qint64 magnitude = hundredths < 0 ? -static_cast<qint64>(hundredths) : hundredths;
  QString text = locale.toString(magnitude / 100);
  const int fraction = static_cast<int>(magnitude % 100);
  if (fraction != 0) {
    text += locale.decimalPoint();
    // Writes two digits unless the second is 0. With a comma as decimal point, 4505 gives "45,05",
    // 4550 gives "45,5" and 4500 stops at "45".
    text += fraction % 10 == 0 ? locale.toString(fraction / 10)
                               : locale.toString(fraction / 10) + locale.toString(fraction % 10);
  }
  // The sign is put back on the whole text, so -4505 gives the locale's negative sign before
  // "45,05".
  return hundredths < 0 ? locale.negativeSign() + text : text;
}

int DecimalTextToHundredths(const QString& text) {
  // The value is parsed as 64 bits and then checked, so a text beyond the int range raises the
  // same error as one that is not a number.
  const std::optional<qint64> hundredths = ParseHundredths(text, drTruncated);
  if (!hundredths || *hundredths > std::numeric_limits<int>::max() ||
      *hundredths < std::numeric_limits<int>::min()) {
    throw EKuvoError(Fmt(Msg("rsnotanamount"), {text.trimmed()}));
  }
  return static_cast<int>(*hundredths);
}

QString VisitTypeEnabledText(bool enabled) {
  return enabled ? Msg("rsenabled") : Msg("rsdisabled");
}

QString VisitTypeCopyName(const QString& name) {
  return Fmt(Msg("rscopyof"), {name});
}
