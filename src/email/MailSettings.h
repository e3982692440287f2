#pragma once

#include "email/SmtpSender.h"

class TKuvoLocalSettings;

// This machine's mail account from its local settings: server, port,
// security, login, sender, blind copy and the extra trusted certificate.
// A security value other than 0, 1 or 2 counts as the default (STARTTLS when
// offered), so a damaged setting never turns encryption off.
//
// The stored password is decrypted here and nowhere else; the result holds
// it in plain text for the login, so keep it only as long as the send needs
// it and never show or log it. An empty stored password stays empty without
// reading the passphrase.
TSmtpSettings ReadSmtpSettings(const TKuvoLocalSettings& settings);

// True when EmailSendMethod is "internal" (the default): Kuvo sends by SMTP
// in its sending dialog. Any other value means the external mail program.
bool SendsEmailWithKuvo(const TKuvoLocalSettings& settings);
