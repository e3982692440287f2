/*
 * Drives the password dialogs over the local settings. The start-up check loops on the masked
 * input until an entry matches or the user cancels. The change command chains the old, the new and
 * the repeated entry, and returns at the first Cancel or mismatch.
 */
#include "ui/main/PasswordFlow.h"

#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "storage/StartupPassword.h"
#include "ui/FormInputQuery.h"

bool AskStartupPassword(const TKuvoLocalSettings& settings) {
  if (!PasswordIsSet(settings)) {
    return true;
  }
  const QString title = QStringLiteral("Kuvo. - ") + Msg("rspassworddialogtitle");
  QString entry;
  // entry is passed by reference and kept across rounds, so a retry shows the text typed last;
  // AskText returning false means Cancel.
  while (AskText(title, Msg("rspassworddialogprompt"), entry, true)) {
    if (CheckPassword(settings, entry)) {
      return true;
    }
  }
  return false;
}

void ChangePassword(TKuvoLocalSettings& settings) {
  if (PasswordIsSet(settings)) {
    QString old;
    if (!AskText(Msg("rsoldpassworddialogtitle"), Msg("rsoldpassworddialogprompt"), old, true) ||
        !CheckPassword(settings, old)) {
      return;
    }
  }
  QString first;
  if (!AskText(Msg("rsnewpassworddialogtitle"), Msg("rsnewpassworddialogprompt"), first, true)) {
    return;
  }
  QString second;
  if (!AskText(Msg("rsrepeatnewpassworddialogtitle"), Msg("rsrepeatnewpassworddialogprompt"),
               second, true)) {
    return;
  }
  // Compared before anything is stored, so a mismatch leaves the old password in place.
  if (first != second) {
    ShowMessage(Msg("rspasswordsdonotmatch"));
    return;
  }
  StorePassword(settings, first);
  ShowMessage(Msg("rspasswordchanged"));
}
