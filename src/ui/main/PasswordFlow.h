#pragma once

class TKuvoLocalSettings;

// The start-up password prompt: nothing to ask when no password is set;
// otherwise the masked input dialog ("Kuvo. - Salasana", "Syötä salasana")
// is shown until the right password is entered (true) or the user cancels
// (false: the program ends). A wrong entry asks again with the text typed
// last; there is no limit on attempts.
bool AskStartupPassword(const TKuvoLocalSettings& settings);

// "Vaihda salasana...": asks for the old password when one is set (Cancel
// or a wrong password end the command without a message), then twice for
// the new one (Cancel ends the command). Different entries are reported
// and change nothing; equal entries store the new password hashed (empty:
// no password) and are confirmed. The settings file is written at the next
// flush.
void ChangePassword(TKuvoLocalSettings& settings);
