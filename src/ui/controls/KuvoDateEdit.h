#pragma once

#include "foundation/DateTime.h"

#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;
class QWheelEvent;

// A date field that may be empty: a text field showing the date in the
// user's short date format, and a button (or Alt+Down, F4) that drops down
// a calendar. Typing is read when the field loses the focus or Enter is
// pressed: an empty text empties the date; a text that is no date puts the
// previous date back (a typing error never clears a stored date) and says
// so ("rsnotadate").
class TKuvoDateEdit : public QWidget {
  Q_OBJECT

public:
  explicit TKuvoDateEdit(QWidget* parent = nullptr);

  // kNoDate when the field is empty; otherwise the date at 00:00.
  TDateTime Date() const { return m_date; }
  bool IsEmpty() const { return !IsDateSet(m_date); }
  // The date part of the value; kNoDate empties the field. Emits nothing.
  void SetDate(TDateTime date);
  void Clear() { SetDate(kNoDate); }

  QString Text() const;
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;

  QLineEdit* LineEdit() const { return m_edit; }
  // Drops the calendar down below the field.
  void ShowCalendar();
  // The calendar of the drop-down (created on first use).
  QCalendarWidget* Calendar();

  // Reads the typed text now, as leaving the field does; false when it was
  // no date (the message has been shown and the previous date is back).
  bool CommitText();

  // A typed text as a date: the user's short date format, the same with a
  // two-digit year (taken as 20yy), or ISO "yyyy-MM-dd". kNoDate when it is
  // none of these.
  static TDateTime ParseDateText(const QString& text);

signals:
  // The user changed the date (typing, the calendar, emptying the field).
  void DateChanged();
  // The user finished an edit, changed or not.
  void EditingFinished();

protected:
  void wheelEvent(QWheelEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void ChooseFromCalendar(const QDate& date);

  QLineEdit* m_edit;
  QToolButton* m_button;
  QFrame* m_popup = nullptr;
  QCalendarWidget* m_calendar = nullptr;
  TDateTime m_date;
};
