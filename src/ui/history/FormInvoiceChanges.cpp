/*
 * Fills the shared change-history window from an invoice's dates and entries, using the invoice
 * field captions, and shows it modally. "Lisääjä" stays empty for invoices.
 */
#include "ui/history/FormInvoiceChanges.h"

#include "foundation/Messages.h"
#include "invoicing/Invoice.h"

TFormInvoiceChanges::TFormInvoiceChanges(QWidget* parent)
    : TFormChanges(QStringLiteral("FormInvoiceChanges"), tr("Laskun muutoshistoria"), parent) {}

void TFormInvoiceChanges::ShowChanges(TInvoice& invoice) {
  Fill(Fmt(Msg("rsinvoicehistory"), {QString::number(invoice.ID())}), invoice.CreateDate(),
       invoice.ChangeDate(), QString(),
       ChangeHistoryRows(invoice.ChangeList(), InvoiceChangeFields()));
  Execute();
}
