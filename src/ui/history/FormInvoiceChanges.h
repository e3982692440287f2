#pragma once

#include "ui/history/FormChanges.h"

class TInvoice;

// "Laskun muutoshistoria": the change history of an invoice, shown only.
class TFormInvoiceChanges : public TFormChanges {
  Q_OBJECT

public:
  explicit TFormInvoiceChanges(QWidget* parent = nullptr);

  // Fills the window from the invoice's entries and shows it modally. An
  // entry that cannot be read is a row saying so.
  void ShowChanges(TInvoice& invoice);
};
