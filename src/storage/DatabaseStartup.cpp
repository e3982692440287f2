#include "storage/DatabaseStartup.h"

#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/PrivateFolder.h"
#include "foundation/UserInteraction.h"
#include "storage/PerformanceIndices.h"

namespace {

// Another program held the file locked longer than the waits allow: the
// user gave up waiting, or an upgrade step found the file locked.
bool IsBusyError(const std::exception& e) {
  if (dynamic_cast<const EDatabaseBusy*>(&e)) {
    return true;
  }
  if (dynamic_cast<const EDatabaseError*>(&e)) {
    return false;
  }
  const QString text = ExceptionText(e);
  return text.startsWith(QLatin1String("SQLITE_BUSY")) ||
         text.startsWith(QLatin1String("SQLITE_LOCKED"));
}

}  // namespace

TStartupOutcome RunStartupSequence(TKuvoDatabase& database) {
  TStartupOutcome result;
  auto fail = [&result](const QString& message) {
    result.message = message;
    result.canContinue = false;
    ShowMessage(message);
    return result;
  };

  try {
    result.state = database.CheckVersion();
    switch (result.state) {
      case dbsCurrent:
        break;
      case dbsNoDatabase:
        // Health records: the new file (and the journals the engine makes
        // beside it with the same mode) is readable only by the user.
        if (!database.IsServer()) {
          CreatePrivateFile(database.FileName());
        }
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
    const QString text = ExceptionText(e);
    if (IsBusyError(e)) {
      return fail(Fmt(Msg("rsdatabaseinuse"), {text}));
    }
    return fail(Fmt(Msg("rsdbversioncheckfailed"), {text}));
  }

  try {
    database.Maintain();
  } catch (const std::exception& e) {
    result.maintenanceFailed = true;
    result.message = Fmt(Msg("rsdbmaintenancefailed"), {ExceptionText(e)});
    ShowMessage(result.message);
  }
  if (database.FoundVersion() <= TKuvoDatabase::kSchemaVersion) {
    try {
      CreatePerformanceIndices(database);
    } catch (const std::exception&) {
      // The lists work without them, only slower (a read-only file, say).
    }
  }
  result.canContinue = true;
  return result;
}

TOpenAtStartResult OpenAtStart(const QString& fileName,
                               const std::function<void(TKuvoDatabase&)>& configure) {
  TOpenAtStartResult result;
  result.database = std::make_unique<TKuvoDatabase>(fileName);
  if (configure) {
    configure(*result.database);
  }
  const TStartupOutcome outcome = RunStartupSequence(*result.database);
  result.state = outcome.state;
  result.canContinue = outcome.canContinue;
  result.message = outcome.message;
  result.maintenanceFailed = outcome.maintenanceFailed;
  return result;
}
