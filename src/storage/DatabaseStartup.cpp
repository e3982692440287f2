#include "storage/DatabaseStartup.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "storage/PerformanceIndices.h"

TOpenAtStartResult OpenAtStart(const QString& fileName,
                               const std::function<void(TKuvoDatabase&)>& configure) {
  TOpenAtStartResult result;
  result.database = std::make_unique<TKuvoDatabase>(fileName);
  TKuvoDatabase& database = *result.database;
  if (configure) {
    configure(database);
  }

  auto fail = [&result](const QString& message) {
    result.message = message;
    result.canContinue = false;
    ShowMessage(message);
    return std::move(result);
  };

  try {
    result.state = database.CheckVersion();
    switch (result.state) {
      case dbsCurrent:
        break;
      case dbsNoDatabase:
        database.CreateSchema();
        result.message = Msg("rsnopreviousdatabase");
        ShowMessage(result.message);
        break;
      case dbsUpgraded:
        result.message = Msg("rsdatabaseupgraded");
        ShowMessage(result.message);
        break;
      case dbsNoVersion:
        return fail(Fmt(Msg("rsdbversioncheckfailed"), {QStringLiteral("database invalid")}));
      default:
        return fail(Fmt(Msg("rsdbunknownstate"), {QString::number(result.state)}));
    }
  } catch (const std::exception& e) {
    return fail(Fmt(Msg("rsdbversioncheckfailed"), {ExceptionText(e)}));
  }

  try {
    database.Maintain();
  } catch (const std::exception& e) {
    result.maintenanceFailed = true;
    result.message = Fmt(Msg("rsdbmaintenancefailed"), {ExceptionText(e)});
    ShowMessage(result.message);
  }
  try {
    CreatePerformanceIndices(database);
  } catch (const std::exception&) {
    // The lists work without them, only slower (a read-only file, say).
  }
  result.canContinue = true;
  return result;
}
