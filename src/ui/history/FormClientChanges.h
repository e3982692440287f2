#pragma once

#include "ui/history/FormChanges.h"

class TClient;

// "Asiakastietojen muutoshistoria": the change history of a client, shown
// only.
class TFormClientChanges : public TFormChanges {
  Q_OBJECT

public:
  explicit TFormClientChanges(QWidget* parent = nullptr);

  // Fills the window from the client's entries and shows it modally. An
  // entry that cannot be read is a row saying so.
  void ShowChanges(TClient& client);
};
