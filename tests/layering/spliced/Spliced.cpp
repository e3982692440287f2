// Statements that join values into SQL text; sql_values_bound.py must find
// each of them (the test that runs it on this folder expects a failure).
void Spliced(TKuvoDatabase& database, int id, const QString& name) {
  database.Query(QStringLiteral("select Name from Client where ID = ") + QString::number(id));
  database.Query(QStringLiteral("select ID from Client where LastName = '") + name +
                 QStringLiteral("'"));
  database.Query(QStringLiteral("update Client set Phone = %1 where ID = 1").arg(name));
  const QString literal = QLatin1Char('\'') + name + QLatin1Char('\'');
  database.Query(QStringLiteral("select ID from Client where Email = ") + SqlText(name));
}
