#pragma once

#include "ui/email/FormSendEmail.h"
#include "ui/printouts/FormReportSelection.h"

class TPractice;
class TSession;

// E-mails the invoice the session shows: "Lähetä sähköpostilla..." of
// the invoice menu, "Sähköposti..." of the invoice page, and "Lasku
// sähköpostilla..." of the client page once it has made and shown the new
// invoice.
//
// The template chooser for invoices comes first (Peruuta ends it); the
// chosen template's printout becomes the PDF attachment, and the message
// goes through the sending dialog with this machine's mail account or to
// the mail program, as the local settings say. True when the message went:
// an unsent invoice has then become sent and been saved, and the caller
// shows its page again. A printout that cannot be prepared, a missing mail
// program command, a refused or cancelled send are shown on the way and
// answer false. Errors of the template store and the printout propagate.
// Nothing happens (false) when no invoice is shown.
bool EmailShownInvoice(TPractice& practice, TSession& session,
                       TFormReportSelection& chooser = ReportSelectionForm(),
                       TFormSendEmail& sendForm = SendEmailForm());
