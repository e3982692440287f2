#pragma once

#include "foundation/DateTime.h"
#include "storage/Engine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <initializer_list>
#include <variant>
#include <vector>

// A value bound to a "?" of a statement. Values never become SQL text:
// whatever a text holds (quotes, backslashes, NUL, "%") reaches the engine
// as data. Dates are bound in their stored text form (DateToDb), booleans
// as 0 or 1.
class TSqlValue {
public:
  TSqlValue() = default;
  TSqlValue(std::nullptr_t) {}
  TSqlValue(int value) : m_value(static_cast<qint64>(value)) {}
  TSqlValue(qint64 value) : m_value(value) {}
  TSqlValue(bool value) : m_value(static_cast<qint64>(value ? 1 : 0)) {}
  TSqlValue(double value) : m_value(value) {}
  TSqlValue(const QString& value) : m_value(value) {}
  TSqlValue(QString&& value) : m_value(std::move(value)) {}
  TSqlValue(QLatin1String value) : m_value(QString(value)) {}
  TSqlValue(const char* utf8) : m_value(QString::fromUtf8(utf8)) {}
  TSqlValue(TDateTime value) : m_value(DateToDb(value)) {}
  TSqlValue(const QByteArray& blob) : m_value(blob) {}

  bool IsNull() const { return std::holds_alternative<std::monostate>(m_value); }
  const std::variant<std::monostate, qint64, double, QString, QByteArray>& Value() const {
    return m_value;
  }
  // For messages and tests: the value as text (NULL as "NULL").
  QString ToText() const;

  bool operator==(const TSqlValue&) const = default;

private:
  std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};

using TSqlParams = std::vector<TSqlValue>;

// A statement's text with "?" for every value, and the values in order.
// Pieces are put together with "+": the text of a piece is always the
// program's own SQL, the values travel beside it.
struct TSqlStatement {
  QString sql;
  TSqlParams params;

  TSqlStatement() = default;
  TSqlStatement(QString text) : sql(std::move(text)) {}
  TSqlStatement(QString text, TSqlParams values)
      : sql(std::move(text)), params(std::move(values)) {}

  bool IsEmpty() const { return sql.isEmpty(); }

  TSqlStatement& operator+=(const TSqlStatement& piece) {
    sql += piece.sql;
    params.insert(params.end(), piece.params.begin(), piece.params.end());
    return *this;
  }
  friend TSqlStatement operator+(TSqlStatement left, const TSqlStatement& right) {
    left += right;
    return left;
  }
};

// A table or column name of the program's own schema, for statement text.
// Only names written in the program go through here, never input.
inline QString SqlName(const char* name) {
  return QString::fromLatin1(name);
}

// The pieces joined by the separator (" and ", ", "), their values in order.
TSqlStatement JoinSql(const std::vector<TSqlStatement>& pieces, const char* separator);

// "?, ?, ?" for count values (at least one).
QString SqlPlaceholders(qsizetype count);

// The set of the IDs, bound as one value, for "ID in" + SqlIdList(engine,
// ids). One statement text for any number of IDs, so the engine prepares
// it once.
TSqlStatement SqlIdList(TEngine engine, const std::vector<int>& ids);

// The text of a LIKE pattern that matches the text literally, with "\" as
// its escape character ("%" and "_" in the text match themselves). Use with
// "like ? escape '\\'".
QString LikeLiteral(const QString& text);

// The longest LIKE or GLOB pattern the engine takes, in UTF-8 bytes; a
// longer one fails its statement ("LIKE or GLOB pattern too complex").
inline constexpr qsizetype kMaxLikePatternBytes = 50000;
// True when the pattern is within that limit.
bool LikePatternFits(const QString& pattern);
