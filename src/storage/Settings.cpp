#include "storage/Settings.h"

#include "foundation/KuvoError.h"
#include "foundation/Utils.h"
#include "storage/KuvoDatabase.h"

TKuvoSettings::TKuvoSettings(TKuvoDatabase& database) : m_database(database) {}

QString TKuvoSettings::GetString(const QString& name, const QString& defaultValue) const {
  if (m_database.Query(QStringLiteral("select Data from Settings where Name = '") +
                       EscapeSql(name) + QStringLiteral("'"))) {
    return m_database.Fields(0).AsString();
  }
  return defaultValue;
}

int TKuvoSettings::GetInt(const QString& name, int defaultValue) const {
  const QString text = GetString(name, QString::number(defaultValue));
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) {
    throw EKuvoError(QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value"));
  }
  return value;
}

bool TKuvoSettings::GetBool(const QString& name, bool defaultValue) const {
  return GetInt(name, defaultValue ? 1 : 0) == 1;
}

TDateTime TKuvoSettings::GetDate(const QString& name, TDateTime defaultValue) const {
  return DbToDate(GetString(name, DateToDb(defaultValue)));
}

void TKuvoSettings::SetString(const QString& name, const QString& value) {
  m_database.Query(QStringLiteral("insert into Settings (Name, Data) values ('") + EscapeSql(name) +
                   QStringLiteral("', '") + EscapeSql(value) +
                   QStringLiteral("') on conflict (Name) do update set Data = excluded.Data"));
}

void TKuvoSettings::SetInt(const QString& name, int value) {
  SetString(name, QString::number(value));
}

void TKuvoSettings::SetBool(const QString& name, bool value) { SetInt(name, value ? 1 : 0); }

void TKuvoSettings::SetDate(const QString& name, TDateTime value) {
  SetString(name, DateToDb(value));
}
