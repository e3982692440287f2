#include "ui/controls/AmountField.h"

#include "foundation/DecimalNumber.h"
#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/Amounts.h"

#include <QLineEdit>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <limits>

QString AmountFieldText(int cents) {
  return MoneyText(cents);
}

std::optional<int> AmountFieldValue(const QString& text) {
  if (text.trimmed().isEmpty()) {
    return 0;
  }
  const std::optional<qint64> cents = ParseHundredths(text, drTruncated);
  if (!cents || *cents > std::numeric_limits<int>::max() ||
      *cents < std::numeric_limits<int>::min()) {
    return std::nullopt;
  }
  return static_cast<int>(*cents);
}

void RefuseNonAmounts(QLineEdit* edit, std::function<QString()> storedText) {
  // The message box takes the focus, which ends the edit once more: that
  // second ending finds the stored text back and says nothing.
  auto refusing = std::make_shared<bool>(false);
  QObject::connect(edit, &QLineEdit::editingFinished, edit, Guarded([edit, storedText, refusing] {
                     if (*refusing || AmountFieldValue(edit->text())) {
                       return;
                     }
                     QScopedValueRollback guard(*refusing, true);
                     const QString refused = edit->text();
                     edit->setText(storedText());
                     ShowMessage(Fmt(Msg("rsnotanamount"), {refused}));
                     // Back into the field once the box has gone and the focus has settled.
                     QTimer::singleShot(0, edit, Guarded([field = QPointer<QLineEdit>(edit)] {
                                          if (field && field->isVisible()) {
                                            field->setFocus(Qt::OtherFocusReason);
                                            field->selectAll();
                                          }
                                        }));
                   }));
}
