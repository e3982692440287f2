/*
 * Gives TSqlValue its text form and builds statement pieces: joined pieces with their values in
 * order, placeholder runs, an ID set bound as one value, and LIKE-escaped text with a check on
 * pattern size.
 */
#include "storage/SqlStatement.h"

QString TSqlValue::ToText() const {
  return std::visit(
      [](const auto& value) -> QString {
        using TValue = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<TValue, std::monostate>) {
          return QStringLiteral("NULL");
        } else if constexpr (std::is_same_v<TValue, qint64>) {
          return QString::number(value);
        } else if constexpr (std::is_same_v<TValue, double>) {
          // 17 significant digits give back the same double, so 0.1 prints as
          // "0.10000000000000001".
          return QString::number(value, 'g', 17);
        } else if constexpr (std::is_same_v<TValue, QString>) {
          return value;
        } else {
          // Blobs print as lower-case hex.
          return QString::fromLatin1(value.toHex());
        }
      },
      m_value);
}

TSqlStatement JoinSql(const std::vector<TSqlStatement>& pieces, const char* separator) {
  TSqlStatement joined;
  bool first = true;
  for (const TSqlStatement& piece : pieces) {
    if (!first) {
      // The separator goes only between pieces. An empty vector gives an empty statement.
      joined.sql += QLatin1String(separator);
    }
    joined += piece;
    first = false;
  }
  return joined;
}

QString SqlPlaceholders(qsizetype count) {
  QString text;
  // Three characters per value is enough for ", ?". A count of 0 gives "".
  text.reserve(count * 3);
  for (qsizetype i = 0; i < count; ++i) {
    text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
  }
  return text;
}

TSqlStatement SqlIdList(TEngine engine, const std::vector<int>& ids) {
  // A JSON array for the embedded engine, an array literal for the server.
  const bool server = engine == TEngine::Postgres;
  QString list;
  list.reserve(static_cast<qsizetype>(ids.size()) * 6 + 2);
  list += server ? QLatin1Char('{') : QLatin1Char('[');
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) {
      list += QLatin1Char(',');
    }
    list += QString::number(ids[i]);
  }
  list += server ? QLatin1Char('}') : QLatin1Char(']');
  if (server) {
    return {QStringLiteral("(select unnest(cast(? as integer[])))"), {std::move(list)}};
  }
  return {QStringLiteral("(select value from json_each(?))"), {std::move(list)}};
}

QString LikeLiteral(const QString& text) {
  QString escaped;
  escaped.reserve(text.size());
  for (const QChar c : text) {
    // The backslash is escaped too, so that it matches itself: "50%_\" becomes "50\%\_\\".
    if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
      escaped += QLatin1Char('\\');
    }
    escaped += c;
  }
  return escaped;
}

bool LikePatternFits(const QString& pattern) {
  // Up to three UTF-8 bytes a UTF-16 unit (a surrogate pair takes four for
  // two): the count is needed only near the limit.
  return pattern.size() * 3 <= kMaxLikePatternBytes ||
         pattern.toUtf8().size() <= kMaxLikePatternBytes;
}
