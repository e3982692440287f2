/*
 * Keeps the Settings table's rows in one map that lives with the database connection and serves
 * typed reads and writes from it. Every get and set goes through Rows(), which creates the shared
 * map on first use and decides whether to read the table again. It reads again when the database's
 * generation has changed, or when the recheck interval has passed and the data version differs.
 * Getters convert the stored text: integers are trimmed and parsed, booleans go through integers,
 * dates through DbToDate. Setters upsert the row first and then change the kept map.
 */
#include "storage/Settings.h"

#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "storage/KuvoDatabase.h"

#include <QElapsedTimer>
#include <QHash>

#include <memory>

// The rows as last read, with what tells when they may have changed.
struct TSettingsRows {
  QHash<QString, QString> rows;
  // -1 until the first read; compared with the database's Generation() to notice a dropped or
  // replaced connection state.
  qint64 generation = -1;
  qint64 dataVersion = -1;
  QElapsedTimer checked;
  // Shared by every settings object on the connection, so SetRecheckInterval affects them all.
  int recheckMs = TKuvoSettings::kRecheckIntervalMs;
};

// Derived only so that the header can forward-declare the kept type.
struct TKuvoSettings::TCache : TSettingsRows {};

TKuvoSettings::TKuvoSettings(TKuvoDatabase& database) : m_database(database) {}

std::shared_ptr<TKuvoSettings::TCache> TKuvoSettings::Rows() const {
  // A type-erased slot owned by the database; it is empty until the first settings read on this
  // connection.
  std::shared_ptr<void>& slot = m_database.KeptSettings();
  if (!slot) {
    slot = std::make_shared<TCache>();
  }
  // Held by the caller too: a rollback drops the database's copy.
  std::shared_ptr<TCache> kept = std::static_pointer_cast<TCache>(slot);
  TCache& cache = *kept;
  bool read = cache.generation != m_database.Generation();
  if (!read && (cache.recheckMs <= 0 || cache.checked.hasExpired(cache.recheckMs))) {
    read = m_database.DataVersion() != cache.dataVersion;
    // Restarted even when nothing changed, so the next probe waits a full interval again.
    cache.checked.start();
  }
  if (read) {
    // The version is taken first: a commit between the two reads the rows
    // again next time rather than never.
    const qint64 version = m_database.DataVersion();
    QHash<QString, QString> rows;
    m_database.ForEachRow(QStringLiteral("select Name, Data from Settings"),
                          [&rows](const TRowFields& row) {
                            rows.insert(row.Fields(0).AsString(), row.Fields(1).AsString());
                          });
    cache.rows = std::move(rows);
    cache.dataVersion = version;
    cache.generation = m_database.Generation();
    cache.checked.start();
  }
  return kept;
}

void TKuvoSettings::SetRecheckInterval(int milliseconds) {
  Rows()->recheckMs = milliseconds;
}

QString TKuvoSettings::GetString(const QString& name, const QString& defaultValue) const {
  const std::shared_ptr<TCache> cache = Rows();
  const auto found = cache->rows.constFind(name);
  return found == cache->rows.cend() ? defaultValue : *found;
}

int TKuvoSettings::GetInt(const QString& name, int defaultValue) const {
  // The default is passed as text so that a missing row parses back to it: no row and default 14
  // gives "14" and then 14. A stored " 7 " gives 7, and "abc" throws.
  const QString text = GetString(name, QString::number(defaultValue));
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) {
    throw EKuvoError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
  }
  return value;
}

bool TKuvoSettings::GetBool(const QString& name, bool defaultValue) const {
  // Any stored value other than 1 reads as false; "2" is false.
  return GetInt(name, defaultValue ? 1 : 0) == 1;
}

TDateTime TKuvoSettings::GetDate(const QString& name, TDateTime defaultValue) const {
  return DbToDate(GetString(name, DateToDb(defaultValue)));
}

void TKuvoSettings::SetString(const QString& name, const QString& value) {
  const std::shared_ptr<TCache> cache = Rows();
  m_database.Query(QStringLiteral("insert into Settings (Name, Data) values (?, ?) on conflict "
                                  "(Name) do update set Data = excluded.Data"),
                   {name, value});
  // Done only after the query succeeds, so a throwing write leaves the kept map as it was. It is
  // needed because the data version moves only with other connections' commits.
  cache->rows.insert(name, value);
}

void TKuvoSettings::SetInt(const QString& name, int value) {
  SetString(name, QString::number(value));
}

void TKuvoSettings::SetBool(const QString& name, bool value) { SetInt(name, value ? 1 : 0); }

void TKuvoSettings::SetDate(const QString& name, TDateTime value) {
  SetString(name, DateToDb(value));
}
