#pragma once

#include "foundation/DateTime.h"

#include <QString>

#include <memory>

class TInvoice;
class TKuvoDatabase;
class TKuvoSettings;

// The due date of an invoice made today: today (midnight) plus the
// PaymentDays setting, 14 days when the setting is missing.
TDateTime DueDateForNewInvoice(const TKuvoSettings& settings, TDateTime today);

// "Tee lasku" for a client: the payer is the client's guardian when it has
// one, else the client. The payer's uninvoiced visits and those of the
// clients in its care (oldest first) become a new invoice addressed to the
// payer, with the due date and the reference number set, Unsent and saved.
// Choosing the visits, inserting the invoice with its links, the first
// save and the first change-log entry are one transaction: a failure leaves
// nothing, and two programs invoicing the same visits at once cannot both
// bill them. With no such visit the message "Ei laskutettavia käyntejä" is
// shown and nothing is returned.
std::unique_ptr<TInvoice> CreateInvoiceForClient(TKuvoDatabase& database, int clientId);

// "Vaihda" on the invoice page, after the input dialog: empty text changes
// nothing (false); text that is not a whole number above 0 shows
// "Virheellinen laskun numero." and changes nothing (false); otherwise the
// invoice number and the reference number made from it are set (true) and
// the periodic save writes them.
bool ChangeInvoiceNumber(TInvoice& invoice, const QString& enteredText);

// "Laske" beside "Huomautusmaksu ja korko": interest on the open total
// (with VAT) for the days from the due date to today on a 360-day year at
// InterestOnArrears, never negative, plus NotificationFee once the due date
// has passed; as the field shows it, two decimals in the user's format. An
// invoice without a due date has nothing overdue: "0,00".
QString CalculateOverdueFeesText(const TInvoice& invoice, const TKuvoSettings& settings,
                                 TDateTime today);
// The same amount in cents, as the field's change handling stores it.
int CalculateOverdueFees(const TInvoice& invoice, const TKuvoSettings& settings, TDateTime today);

// The field's text as stored: a decimal number in the user's format, in
// cents rounded to the nearest cent; 0 when it is not a number.
int OverdueFeesFromText(const QString& text);
// What the field shows for stored fees: cents with two decimals.
QString OverdueFeesText(int cents);
