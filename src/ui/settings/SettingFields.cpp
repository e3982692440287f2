/*
 * Ties the settings page's controls to read and write closures and decides when each control is
 * written. Every registered control becomes a TField of four closures: fill from the store,
 * pending (the control's modified flag), store, plus the control itself for lookup. Line edits
 * store on editingFinished, memos on a FocusOut caught by eventFilter, and drop-down lists in
 * their index-change handler once the first Fill has run. Store blocks re-entry with m_storing,
 * and after a refused write it refills the field and returns the focus to it; m_filling keeps the
 * writes of a Fill from being stored back. TSettingBinder builds the closure pairs over the
 * practice's database settings and its local settings file, and SettingText converts the number
 * texts.
 */
#include "ui/settings/SettingFields.h"

#include "foundation/DecimalNumber.h"
#include "foundation/Guarded.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "storage/Settings.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <climits>
#include <cmath>

namespace SettingText {

// The text is trimmed before conversion, so " 30 " gives 30. A number beyond the int range fails
// toInt too and is refused, and the message quotes the trimmed text.
int WholeNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) {
    throw EKuvoError(Fmt(Msg("rsnotawholenumber"), {text.trimmed()}));
  }
  return value;
}

// It is the same conversion as WholeNumber but never raises: with fallback 14, "abc", "" and
// "99999999999" all give 14.
int WholeNumberOr(const QString& text, int fallback) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? value : fallback;
}

// A null parse result gives 0. A result beyond the int range is clamped instead of wrapping, so a
// huge amount stores as INT_MAX.
int DecimalToHundredthsRounded(const QString& text) {
  const std::optional<qint64> hundredths = ParseHundredths(text, drRounded);
  if (!hundredths) {
    return 0;
  }
  return static_cast<int>(std::clamp<qint64>(*hundredths, INT_MIN, INT_MAX));
}

}  // namespace SettingText

namespace {

// Stores the line's text; the store may hand back a text to show instead.
std::function<void()> StoreLineEdit(QLineEdit* edit, const TSettingFields::TWriteText& write) {
  // The closure keeps its own copy of the write function and the edit pointer, so it can outlive
  // this call as the field's store. Only a null return keeps the typed text; a non-null empty text
  // would clear the field.
  return [edit, write] {
    const QString shown = write(edit->text());
    if (!shown.isNull()) {
      edit->setText(shown);
    }
    // Clearing the flag ends the pending state, so a later editingFinished or StorePending does
    // not write the same text again. If write raises, this line is not reached and the field stays
    // pending until Store refills it.
    edit->setModified(false);
  };
}

}  // namespace

TSettingFields::TSettingFields(QObject* parent) : QObject(parent) {}

// setText resets QLineEdit's modified flag, so filling leaves nothing pending; only typing by the
// user sets it.
void TSettingFields::AddEdit(QLineEdit* edit, TReadText read, TWriteText write) {
  m_fields.push_back({edit, [edit, read] { edit->setText(read()); },
                      [edit] { return edit->isModified(); }, StoreLineEdit(edit, write)});
  // editingFinished comes on Enter and on focus loss. Checking pending first means tabbing through
  // unchanged fields writes nothing.
  connect(edit, &QLineEdit::editingFinished, this, Guarded([this, edit] {
            if (const TField* field = FieldOf(edit); field && field->pending()) {
              Store(*field);
            }
          }));
}

// A QPlainTextEdit has no editingFinished, so its store is triggered by the FocusOut seen in
// eventFilter. Its fill clears the document's modified flag explicitly so that loading the text
// does not count as a change.
void TSettingFields::AddMemo(QPlainTextEdit* memo, TReadText read, TWriteText write) {
  m_fields.push_back({memo,
                      [memo, read] {
                        memo->setPlainText(read());
                        memo->document()->setModified(false);
                      },
                      [memo] { return memo->document()->isModified(); },
                      [memo, write] {
                        const QString shown = write(memo->toPlainText());
                        if (!shown.isNull()) {
                          memo->setPlainText(shown);
                        }
                        memo->document()->setModified(false);
                      }});
  memo->installEventFilter(this);
}

// pending is always false and store does nothing; the write happens in the signal handler.
// m_loaded blocks the changes emitted while the list is built, and m_filling blocks the one from
// setCurrentIndex during a fill. An index of -1 (cleared, or a read value outside the entries) is
// never written.
void TSettingFields::AddChoice(QComboBox* combo, TReadIndex read, TWriteIndex write) {
  // A choice is stored as soon as it is made; nothing stays pending.
  m_fields.push_back(
      {combo, [combo, read] { combo->setCurrentIndex(read()); }, [] { return false; }, [] {}});
  connect(combo, &QComboBox::currentIndexChanged, this, Guarded([this, write](int index) {
            if (m_loaded && !m_filling && index >= 0) {
              write(index);
            }
          }));
}

// The combo must already be editable, or lineEdit() is null. NoInsert keeps typed texts out of the
// entry list.
void TSettingFields::AddEditableChoice(QComboBox* combo, TReadText read, TWriteText write) {
  combo->setInsertPolicy(QComboBox::NoInsert);
  QLineEdit* edit = combo->lineEdit();
  m_fields.push_back({combo,
                      [combo, edit, read] {
                        const QString text = read();
                        // findText gives -1 for a stored text that is none of the entries, which
                        // clears the selection; setText then shows the stored text anyway.
                        combo->setCurrentIndex(combo->findText(text));
                        edit->setText(text);
                      },
                      [edit] { return edit->isModified(); }, StoreLineEdit(edit, write)});
  // The field is registered under the combo, not its line edit, so the lookup uses the combo.
  connect(edit, &QLineEdit::editingFinished, this, Guarded([this, combo] {
            if (const TField* field = FieldOf(combo); field && field->pending()) {
              Store(*field);
            }
          }));
  // After the user picks an entry, the edit already holds that entry's text, and that text is what
  // gets written.
  connect(combo, &QComboBox::currentIndexChanged, this, Guarded([this, edit, write](int index) {
            if (m_loaded && !m_filling && index >= 0) {
              // Stored or refused (the box says why), the choice leaves
              // nothing pending to be stored again when the edit is left.
              const auto unmodify = qScopeGuard([edit] { edit->setModified(false); });
              write(edit->text());
            }
          }));
}

// The rollback resets m_filling even if something unwinds.
void TSettingFields::Fill() {
  QScopedValueRollback filling(m_filling, true);
  // A stored value that cannot be read is shown; the other fields still
  // fill.
  for (const TField& field : m_fields) {
    GuardedCall(field.fill);
  }
  // m_loaded is set only after every field is filled, so the choices' change signals during the
  // first fill are not written either.
  m_loaded = true;
}

// Pending fields are stored in registration order; each goes through Store with its own refusal
// handling.
void TSettingFields::StorePending() {
  for (const TField& field : m_fields) {
    if (field.pending()) {
      Store(field);
    }
  }
}

// Writes one field and, if the write is refused, puts the stored value back and returns the focus
// to the control.
void TSettingFields::Store(const TField& field) {
  // The error box takes the focus from the field, which ends its edit once
  // more; that second ending must not store (and fail) again.
  if (m_storing) {
    return;
  }
  QScopedValueRollback storing(m_storing, true);
  // GuardedCall answers false when the store raised.
  if (!GuardedCall(field.store)) {
    // Refused (the box has said why): the field shows the stored value
    // again, so that nothing is left pending to be refused once more when
    // the page is left or the window closes.
    QScopedValueRollback filling(m_filling, true);
    // The refill runs under m_filling so that a combo's index change here is not written back. It
    // also resets the modified flag, leaving nothing pending.
    GuardedCall(field.fill);
    // Only a visible widget takes the focus back; for a hidden page the field is just refilled.
    if (auto* widget = qobject_cast<QWidget*>(field.control); widget && widget->isVisible()) {
      widget->setFocus(Qt::OtherFocusReason);
    }
  }
}

// Linear search; the first field registered for the control wins, and an unregistered control
// gives nullptr.
const TSettingFields::TField* TSettingFields::FieldOf(QObject* control) const {
  const auto found = std::find_if(m_fields.begin(), m_fields.end(), [control](const TField& field) {
    return field.control == control;
  });
  return found == m_fields.end() ? nullptr : &*found;
}

// The event is always passed on, never consumed, so the memo still handles its own focus loss.
bool TSettingFields::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (const TField* field = FieldOf(watched); field && field->pending()) {
      Store(*field);
    }
  }
  return QObject::eventFilter(watched, event);
}

// TSettingBinder ---------------------------------------------------------------

void TSettingBinder::DatabaseText(QLineEdit* edit, QLatin1String key) {
  // The closures hold a reference to the practice, which must outlive the fields.
  TPractice& practice = m_practice;
  m_fields.AddEdit(
      edit, [&practice, key] { return practice.Settings().GetString(key, QString()); },
      [&practice, key](const QString& text) {
        practice.Settings().SetString(key, text);
        // The null return leaves the field showing exactly what the user typed.
        return QString();
      });
}

void TSettingBinder::DatabaseText(QPlainTextEdit* memo, QLatin1String key) {
  TPractice& practice = m_practice;
  m_fields.AddMemo(
      memo, [&practice, key] { return practice.Settings().GetString(key, QString()); },
      [&practice, key](const QString& text) {
        practice.Settings().SetString(key, text);
        return QString();
      });
}

// With default 1, the text "x" stores 1 and the field then shows "1"; " 5 " stores 5 and shows
// "5".
void TSettingBinder::DatabaseNumber(QLineEdit* edit, QLatin1String key, int defaultValue) {
  TPractice& practice = m_practice;
  m_fields.AddEdit(
      edit,
      [&practice, key, defaultValue] {
        return QString::number(practice.Settings().GetInt(key, defaultValue));
      },
      [&practice, key, defaultValue](const QString& text) {
        const int value = SettingText::WholeNumberOr(text, defaultValue);
        practice.Settings().SetInt(key, value);
        return QString::number(value);
      });
}

// The entry index itself is the stored value, so the order of the combo's entries fixes the
// meaning of each stored number.
void TSettingBinder::DatabaseChoice(QComboBox* combo, QLatin1String key, int defaultValue) {
  TPractice& practice = m_practice;
  m_fields.AddChoice(
      combo,
      [&practice, key, defaultValue] { return practice.Settings().GetInt(key, defaultValue); },
      [&practice, key](int index) { practice.Settings().SetInt(key, index); });
}

// Same pattern as DatabaseText, but over the machine's settings file through GetValue and
// SetValue.
void TSettingBinder::LocalText(QLineEdit* edit, QLatin1String key) {
  TPractice& practice = m_practice;
  m_fields.AddEdit(
      edit, [&practice, key] { return practice.LocalSettings().GetValue(key, QString()); },
      [&practice, key](const QString& text) {
        practice.LocalSettings().SetValue(key, text);
        return QString();
      });
}

// The default index applies when the settings file holds no value for the key.
void TSettingBinder::LocalChoice(QComboBox* combo, QLatin1String key, int defaultValue) {
  TPractice& practice = m_practice;
  m_fields.AddChoice(
      combo,
      [&practice, key, defaultValue] {
        return practice.LocalSettings().GetValue(key, defaultValue);
      },
      [&practice, key](int index) { practice.LocalSettings().SetValue(key, index); });
}
