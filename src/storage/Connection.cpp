/*
 * Wraps engine values and results in memory. TField keeps one value with its kind and converts it
 * on request. TConnection runs statements through the subclass's Run: Open copies every row into
 * one flat row-major vector that the cursor moves over, and ForEachRow hands each row on without
 * storing it. Open and ForEachRow both drop the current result first, so a cursor reading a result
 * must finish before either runs again.
 */
#include "storage/Connection.h"

namespace {

// Field returns this by reference when the cursor has no row, so it needs static lifetime to stay
// valid.
const TField kNullField;

}  // namespace

// TField ----------------------------------------------------------------

TField TField::FromInteger(qint64 value) {
  TField f;
  f.m_kind = Kind::Integer;
  f.m_integer = value;
  return f;
}

TField TField::FromFloat(double value) {
  TField f;
  f.m_kind = Kind::Float;
  f.m_float = value;
  return f;
}

TField TField::FromText(QString value) {
  TField f;
  f.m_kind = Kind::Text;
  f.m_text = std::move(value);
  return f;
}

QString TField::AsString() const {
  switch (m_kind) {
    case Kind::Null:
      return QString();
    case Kind::Integer:
      return QString::number(m_integer);
    case Kind::Float:
      // A precision of 15 significant digits keeps common decimals readable, so 0.1 gives "0.1",
      // not a long binary expansion.
      return QString::number(m_float, 'g', 15);
    case Kind::Text:
      return m_text;
  }
  return QString();
}

int TField::AsInteger() const {
  return static_cast<int>(AsInt64());
}

qint64 TField::AsInt64() const {
  switch (m_kind) {
    case Kind::Null:
      return 0;
    case Kind::Integer:
      return m_integer;
    case Kind::Float:
      // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
      return static_cast<qint64>(m_float);
    case Kind::Text: {
      bool ok = false;
      // Text is trimmed before parsing, so " 42 " gives 42, while "4.5" or "abc" fail the integer
      // parse and give 0.
      const qint64 value = m_text.trimmed().toLongLong(&ok);
      return ok ? value : 0;
    }
  }
  return 0;
}

bool TField::AsBoolean() const {
  switch (m_kind) {
    case Kind::Null:
      return false;
    case Kind::Integer:
      return m_integer != 0;
    case Kind::Float:
      return m_float != 0.0;
    case Kind::Text: {
      const QString t = m_text.trimmed();
      if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
          t.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0) {
        return true;
      }
      bool ok = false;
      const qint64 value = t.toLongLong(&ok);
      return ok && value != 0;
    }
  }
  return false;
}

double TField::AsFloat() const {
  switch (m_kind) {
    case Kind::Null:
      return 0.0;
    case Kind::Integer:
      return static_cast<double>(m_integer);
    case Kind::Float:
      return m_float;
    case Kind::Text:
      return m_text.toDouble();
  }
  return 0.0;
}

const TField& TRowFields::Fields(int column) const {
  if (column < 0 || column >= static_cast<int>(m_cells.size())) {
    throw EKuvoError(QStringLiteral("Index out of bounds"));
  }
  return m_cells[static_cast<size_t>(column)];
}

// EConnectionError ------------------------------------------------------

EConnectionError::EConnectionError(TDbFailure failure, int code, const QString& text,
                                   bool whileRunning)
    : EDatabaseError(text), m_failure(failure), m_code(code), m_whileRunning(whileRunning) {}

EConnectionError::~EConnectionError() = default;

// TConnection -----------------------------------------------------------

TConnection::TConnection() = default;

TConnection::~TConnection() = default;

void TConnection::CloseResult() {
  m_hasResult = false;
  m_columnCount = 0;
  m_rowCount = 0;
  // Assigning a fresh vector also releases its capacity, which clear() would keep.
  m_cells = std::vector<TField>();  // the memory of a long result goes too
  m_position = 0;
}

void TConnection::Open(const QString& sql, const TSqlParams& params) {
  // The old result is dropped before Run, so a failing statement leaves no result open.
  CloseResult();
  std::vector<TField> cells;
  qint64 rows = 0;
  const int columnCount = Run(sql, params, [&](TRowFields& row) {
    for (TField& cell : row.m_cells) {
      cells.push_back(std::move(cell));
    }
    ++rows;
  });
  // Cells go to the member only after Run returns, so an exception partway through leaves the
  // connection closed rather than holding half a result.
  m_cells = std::move(cells);
  m_columnCount = columnCount;
  m_rowCount = rows;
  m_position = 0;
  m_hasResult = true;
}

void TConnection::ForEachRow(const QString& sql, const TSqlParams& params,
                             const std::function<void(const TRowFields&)>& onRow) {
  // Rows are not stored here, and each one reaches onRow as const.
  CloseResult();
  Run(sql, params, [&](TRowFields& row) { onRow(row); });
}

const TField& TConnection::Field(int column) const {
  // The column is checked against the last result even when it has no rows, so a bad index throws
  // on an empty result too.
  if (column < 0 || column >= m_columnCount) {
    throw EKuvoError(QStringLiteral("Index out of bounds"));
  }
  if (m_rowCount == 0 || m_position < 0 || m_position >= m_rowCount) {
    return kNullField;
  }
  // Cells are row-major: with 2 columns, row 1 column 1 is at index 1*2+1 = 3.
  return m_cells[static_cast<size_t>(m_position) * m_columnCount + column];
}

void TConnection::First() {
  m_position = 0;
}

bool TConnection::Next() {
  // The cursor stays on the last row and returns false at the end; with no rows, 0+1 < 0 is false.
  if (m_position + 1 < m_rowCount) {
    ++m_position;
    return true;
  }
  return false;
}

bool TConnection::Prior() {
  if (m_position > 0) {
    --m_position;
    return true;
  }
  return false;
}

bool TConnection::MoveTo(qint64 row) {
  if (row >= 0 && row < m_rowCount) {
    m_position = static_cast<int>(row);
    return true;
  }
  // The cursor is clamped: row -3 goes to 0, row 10 of 4 rows goes to 3, and an empty result goes
  // to 0.
  m_position = row < 0 ? 0 : static_cast<int>(qMax<qint64>(0, m_rowCount - 1));
  return false;
}

bool IsServerLocation(const QString& location) {
  // Both prefixes match in any letter case.
  return location.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
         location.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}
