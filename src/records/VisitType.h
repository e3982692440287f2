#pragma once

#include "records/VisitFields.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TKuvoDatabase;
class TVisit;

// One row of VisitType: a template for visits with its fee, VAT, invoice
// description, three field sets and the type the client's next visit gets.
// A visit does not store its type; applying a type copies these values.
class TVisitType {
public:
  // ID -1 gives a new record (enabled, empty, Modified); any other ID loads
  // the row or raises "Failed to find an existing visit type with ID n".
  TVisitType(TKuvoDatabase& database, int id = -1);

  int ID() const { return m_id; }
  const QString& Name() const { return m_name; }
  // 0: none, the next visit gets the same type again.
  int NextID() const { return m_nextId; }
  int SortKey() const { return m_sortKey; }
  bool Enabled() const { return m_enabled; }
  const QString& Description() const { return m_description; }
  int Fee() const { return m_fee; }  // cents
  int VAT() const { return m_vat; }  // hundredths of a percent
  TVisitFieldSet Fields1() const { return FieldSetFromText(m_fields1); }
  TVisitFieldSet Fields2() const { return FieldSetFromText(m_fields2); }
  TVisitFieldSet Fields3() const { return FieldSetFromText(m_fields3); }
  const QString& Fields1Text() const { return m_fields1; }
  const QString& Fields2Text() const { return m_fields2; }
  const QString& Fields3Text() const { return m_fields3; }
  bool Modified() const { return m_modified; }

  void SetName(const QString& value);
  void SetNextID(int value);
  void SetEnabled(bool value);
  void SetDescription(const QString& value);
  void SetFee(int value);
  void SetVAT(int value);
  void SetFields1(const TVisitFieldSet& fields);
  void SetFields2(const TVisitFieldSet& fields);
  void SetFields3(const TVisitFieldSet& fields);

  // Inserts a new row (always enabled, sorted last) or updates the row;
  // the sort key is never written by an update.
  void Save();
  // Inserts the current values as a new row.
  void SaveAsCopy();
  // Deletes the row; types whose next type it was get none. Raises "Cannot
  // delete unsaved visit type" for a record without a row.
  void Delete();

private:
  template <typename T>
  void Set(T& member, const T& value);
  void Insert();
  void Update();

  TKuvoDatabase& m_database;
  int m_id = -1;
  QString m_name;
  int m_nextId = 0;
  int m_sortKey = 0;
  bool m_enabled = true;
  QString m_description;
  int m_fee = 0;
  int m_vat = 0;
  QString m_fields1;
  QString m_fields2;
  QString m_fields3;
  bool m_modified = true;
};

// The list of visit types in list order (SortKey, then ID), all or only
// the enabled ones. Rows are copied when the query runs.
class TVisitTypes {
public:
  explicit TVisitTypes(TKuvoDatabase& database);

  bool Query(bool enabledOnly);
  int Count() const { return static_cast<int>(m_rows.size()); }

  // Per row, 0-based; a row outside the result raises "Index out of bounds".
  int ID(int row) const;
  QString Name(int row) const;
  bool Enabled(int row) const;
  QString Description(int row) const;
  int Fee(int row) const;
  int VAT(int row) const;
  TVisitFieldSet Fields1(int row) const;
  TVisitFieldSet Fields2(int row) const;
  TVisitFieldSet Fields3(int row) const;
  int SortKey(int row) const;
  // The row of the type, or -1.
  int RowOfID(int id) const;

  // The row's type, loaded; the caller owns it.
  std::unique_ptr<TVisitType> VisitTypeAtRow(int row) const;
  std::unique_ptr<TVisitType> NewVisitType() const;

  void SetSortKey(int id, int key);
  // Moves the type at the row one place up or down by exchanging its sort
  // key with the neighbour's, then runs the last query again. Returns the
  // moved type's new row, or -1 when nothing moved (no row, the first row
  // up, the last row down).
  int MoveType(int row, bool up);
  // Deletes every type and inserts the default set.
  void ResetToDefaults();

  // The type of a visit among the enabled types in list order: first by
  // description, field sets, fee and VAT; failing that by description, fee
  // and VAT. Its ID, or its row among the enabled types when asked; -1 when
  // none matches. Leaves this object's own result alone.
  int FindTypeOfVisit(const TVisit& visit, bool returnIndex) const;

private:
  struct TRow {
    int id = 0;
    QString name;
    bool enabled = false;
    QString description;
    int fee = 0;
    int vat = 0;
    QString fields1;
    QString fields2;
    QString fields3;
    int sortKey = 0;
  };
  std::vector<TRow> ReadRows(bool enabledOnly) const;
  const TRow& Row(int row) const;

  TKuvoDatabase& m_database;
  bool m_enabledOnly = false;
  std::vector<TRow> m_rows;
};

// Chooses and applies the type of a visit just created for a client, as
// "Lisää käynti" does: the client's latest other visit (not deleted) gives
// its reason and its type, whose next type is taken when it has one (a next
// type that no longer exists counts as none); without a recognised type the
// first enabled type is used. Returns the applied type's ID, or 0 when
// there is no enabled type (the visit keeps empty field sets).
int ChooseVisitTypeForNewVisit(TKuvoDatabase& database, TVisit& visit);

// Gives the visit the type's fee, VAT, field sets and description.
void ApplyVisitType(TVisit& visit, const TVisitType& type);

// The dialog's number texts. A value in hundredths as a decimal number in
// the user's locale without trailing zeros: 4550 -> "45,5", 4500 -> "45".
QString HundredthsToDecimalText(int hundredths);
// A decimal number in the user's locale converted to hundredths exactly,
// digits beyond the second decimal dropped ("45,5" -> 4550, "12,345" ->
// 1234). Raises EKuvoError ("rsnotanamount", naming the text) for
// text that is not a number.
int DecimalTextToHundredths(const QString& text);

// "Käytössä" or "Pois käytöstä" for the settings list.
QString VisitTypeEnabledText(bool enabled);
// The name a copied type starts with: "Kopio: <name>".
QString VisitTypeCopyName(const QString& name);
