/*
 * Combines a line edit and a calendar drop-down into a date field. m_date holds the committed date
 * apart from the text. Typing is committed by CommitText when the edit's editingFinished fires; it
 * parses the text, rewrites it from m_date and emits the signals. The calendar popup is built on
 * first use by Calendar. ChooseFromCalendar commits a picked day the same way: DateChanged only
 * when the value differs, EditingFinished each time.
 */
#include "ui/controls/KuvoDateEdit.h"

#include "foundation/Clock.h"
#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "ui/controls/KuvoControls.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QWheelEvent>

TKuvoDateEdit::TKuvoDateEdit(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)) {
  m_edit->setObjectName(QStringLiteral("DateText"));
  m_button->setObjectName(QStringLiteral("CalendarButton"));
  m_button->setArrowType(Qt::DownArrow);
  m_button->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  layout->addWidget(m_edit, 1);
  layout->addWidget(m_button);
  // Focusing the whole widget focuses its text field.
  setFocusProxy(m_edit);
  // The filter catches F4 and Alt+Down before the line edit sees them.
  m_edit->installEventFilter(this);
  connect(m_edit, &QLineEdit::editingFinished, this, Guarded([this] { CommitText(); }));
  connect(m_button, &QToolButton::clicked, this, Guarded([this] { ShowCalendar(); }));
}

void TKuvoDateEdit::SetDate(TDateTime date) {
  // The time part is dropped, and any unset value becomes kNoDate; the text is rewritten from the
  // stored value.
  m_date = IsDateSet(date) ? date.DateOnly() : kNoDate;
  m_edit->setText(DateToText(m_date));
}

QString TKuvoDateEdit::Text() const {
  return m_edit->text();
}

void TKuvoDateEdit::SetReadOnly(bool readOnly) {
  m_edit->setReadOnly(readOnly);
  m_button->setEnabled(!readOnly);
}

bool TKuvoDateEdit::IsReadOnly() const {
  return m_edit->isReadOnly();
}

TDateTime TKuvoDateEdit::ParseDateText(const QString& text) {
  const QString trimmed = text.trimmed();
  const QLocale locale;
  const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
  // Reads the locale's short format first. Example: with "d.M.yyyy", "5.3.2024" is read directly.
  QDate date = locale.toDate(trimmed, shortFormat);
  // With a four-digit-year format, retries with two digits. Example: "5.3.24" with "d.M.yy" reads
  // as 1924, and adding 100 years gives 2024.
  if (!date.isValid() && shortFormat.contains(QLatin1String("yyyy"))) {
    QString twoDigits = shortFormat;
    twoDigits.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    date = locale.toDate(trimmed, twoDigits);
    if (date.isValid()) {
      date = date.addYears(100);  // "yy" reads as 19yy
    }
  }
  if (!date.isValid()) {
    // Last fallback: ISO, e.g. "2024-03-05".
    date = QDate::fromString(trimmed, Qt::ISODate);
  }
  return date.isValid() ? TDateTime::FromQDate(date) : kNoDate;
}

bool TKuvoDateEdit::CommitText() {
  const TDateTime before = m_date;
  // A text of spaces only is trimmed to empty and so clears the date.
  const QString typed = m_edit->text().trimmed();
  bool accepted = true;
  if (typed.isEmpty()) {
    m_date = kNoDate;
  } else if (const TDateTime date = ParseDateText(typed); IsDateSet(date)) {
    m_date = date;
  } else {
    accepted = false;
  }
  // Rewritten in every case: the stored date in canonical form, or, after a failure, the previous
  // date.
  m_edit->setText(DateToText(m_date));
  if (!accepted) {
    // Said once: the box takes the focus and ends the edit again, but the
    // field already shows its date back.
    ShowMessage(Fmt(Msg("rsnotadate"), {typed, DateToText(KuvoClock::Today())}));
  }
  // A failed or unchanged commit leaves m_date equal to before, so only EditingFinished is
  // emitted.
  if (m_date != before) {
    emit DateChanged();
  }
  emit EditingFinished();
  return accepted;
}

QCalendarWidget* TKuvoDateEdit::Calendar() {
  if (!m_popup) {
    // A Qt::Popup window closes when the user clicks outside it. Its parent is this widget, which
    // deletes it.
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setGridVisible(true);
    auto* layout = new QHBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    // clicked covers mouse picks; activated covers Enter and double-click.
    connect(m_calendar, &QCalendarWidget::clicked, this,
            Guarded([this](QDate date) { ChooseFromCalendar(date); }));
    connect(m_calendar, &QCalendarWidget::activated, this,
            Guarded([this](QDate date) { ChooseFromCalendar(date); }));
  }
  return m_calendar;
}

void TKuvoDateEdit::ShowCalendar() {
  if (IsReadOnly()) {
    return;
  }
  QCalendarWidget* calendar = Calendar();
  // The calendar opens on the stored date, or on today's when the field is empty.
  calendar->setSelectedDate(IsDateSet(m_date) ? m_date.ToQDate() : KuvoClock::Today().ToQDate());
  m_popup->adjustSize();
  // Placed just below the field's bottom-left corner, in screen coordinates.
  m_popup->move(mapToGlobal(rect().bottomLeft()));
  m_popup->show();
  calendar->setFocus();
}

void TKuvoDateEdit::ChooseFromCalendar(const QDate& date) {
  // The popup is hidden first and the focus returned to the text, so typing can go on in the
  // field.
  m_popup->hide();
  const TDateTime before = m_date;
  SetDate(TDateTime::FromQDate(date));
  m_edit->setFocus();
  if (m_date != before) {
    emit DateChanged();
  }
  emit EditingFinished();
}

bool TKuvoDateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F4 ||
        (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
      ShowCalendar();
      // Consumed, so the line edit does not also handle the key.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TKuvoDateEdit::wheelEvent(QWheelEvent* event) {
  PassWheelToContainer(this, event);
}
