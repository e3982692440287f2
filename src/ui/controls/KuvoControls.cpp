/*
 * Routes mouse-wheel events from the program's controls up to the page that scrolls. A control's
 * wheelEvent calls PassWheelToContainer, which either makes the enclosing TKuvoScrollBox scroll or
 * sends a copy of the event to an enclosing panel or group box. That container repeats the same
 * step, so the event climbs until it reaches a scroll box or a container of another kind.
 * TKuvoScrollBox collects wheel deltas into whole notches before scrolling. TKuvoRadioGroup keeps
 * a QButtonGroup whose button ids are the item indexes.
 */
#include "ui/controls/KuvoControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

constexpr int kNotch = 120;
constexpr int kPixelsPerLine = 10;

// The scroll box that a widget is, or whose viewport or page it is.
TKuvoScrollBox* ScrollBoxOf(QWidget* widget) {
  // Three cases: the widget is the box itself, its viewport, or the page widget. The page widget's
  // parent is the viewport and its grandparent is the box.
  if (auto* box = qobject_cast<TKuvoScrollBox*>(widget)) {
    return box;
  }
  QWidget* parent = widget->parentWidget();
  if (auto* box = qobject_cast<TKuvoScrollBox*>(parent); box && widget == box->viewport()) {
    return box;
  }
  if (parent) {
    auto* box = qobject_cast<TKuvoScrollBox*>(parent->parentWidget());
    if (box && widget == box->widget()) {
      return box;
    }
  }
  return nullptr;
}

}  // namespace

void PassWheelToContainer(QWidget* control, QWheelEvent* event) {
  // Accepted at once, so every path below consumes the event and Qt never propagates it to the
  // parent on its own.
  event->accept();
  QWidget* parent = control->parentWidget();
  if (!parent) {
    return;
  }
  if (TKuvoScrollBox* box = ScrollBoxOf(parent)) {
    box->WheelScroll(event->angleDelta().y());
    return;
  }
  if (qobject_cast<TKuvoPanel*>(parent) || qobject_cast<TKuvoGroupBox*>(parent)) {
    // The position is mapped into the parent's coordinates; that parent's own wheelEvent then
    // passes it on one more level.
    QWheelEvent forwarded(control->mapToParent(event->position()), event->globalPosition(),
                          event->pixelDelta(), event->angleDelta(), event->buttons(),
                          event->modifiers(), event->phase(), event->inverted(), event->source(),
                          event->pointingDevice());
    QCoreApplication::sendEvent(parent, &forwarded);
  }
}

// TKuvoScrollBox -------------------------------------------------------------

TKuvoScrollBox::TKuvoScrollBox(QWidget* parent) : QScrollArea(parent) {}

void TKuvoScrollBox::WheelScroll(int delta) {
  // A change of direction drops the leftover, so a half notch upwards cannot cancel part of a turn
  // downwards. Example: pending 60, then delta -120, resets to 0 and scrolls one notch down.
  if ((m_pendingDelta > 0 && delta < 0) || (m_pendingDelta < 0 && delta > 0)) {
    m_pendingDelta = 0;
  }
  m_pendingDelta += delta;
  // Integer division truncates toward zero, so the remainder keeps its sign. Example: pending 200
  // gives 1 notch and leaves 80 pending.
  const int notches = m_pendingDelta / kNotch;
  m_pendingDelta -= notches * kNotch;
  if (notches == 0) {
    return;
  }
  int lines = QApplication::wheelScrollLines();
  if (lines <= 0) {
    lines = 3;
  }
  QScrollBar* bar = verticalScrollBar();
  // A positive delta means up, hence the subtraction. Example: 1 notch at 3 lines scrolls 30
  // pixels. The scroll bar clamps the value to its range.
  bar->setValue(bar->value() - notches * kPixelsPerLine * lines);
}

void TKuvoScrollBox::wheelEvent(QWheelEvent* event) {
  // A purely horizontal wheel is left to QScrollArea's own handling.
  if (event->angleDelta().y() == 0) {
    QScrollArea::wheelEvent(event);
    return;
  }
  WheelScroll(event->angleDelta().y());
  event->accept();
}

// Containers and edits ----------------------------------------------------------

TKuvoPanel::TKuvoPanel(QWidget* parent) : QFrame(parent) {}

void TKuvoPanel::wheelEvent(QWheelEvent* event) { PassWheelToContainer(this, event); }

TKuvoGroupBox::TKuvoGroupBox(QWidget* parent) : QGroupBox(parent) {}

TKuvoGroupBox::TKuvoGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void TKuvoGroupBox::wheelEvent(QWheelEvent* event) { PassWheelToContainer(this, event); }

TKuvoEdit::TKuvoEdit(QWidget* parent) : QLineEdit(parent) {}

void TKuvoEdit::wheelEvent(QWheelEvent* event) { PassWheelToContainer(this, event); }

// TKuvoRadioGroup ----------------------------------------------------------------

TKuvoRadioGroup::TKuvoRadioGroup(QWidget* parent) : TKuvoRadioGroup(QString(), parent) {}

TKuvoRadioGroup::TKuvoRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this)) {
  // idClicked comes from user clicks, not from setChecked, so SetItemIndex emits nothing.
  connect(m_group, &QButtonGroup::idClicked, this, &TKuvoRadioGroup::ItemIndexChanged);
}

void TKuvoRadioGroup::SetItems(const QStringList& items) {
  // Old buttons are removed from the group and deleted. New ones get ids 0..n-1, so a button's id
  // equals its item index.
  const QList<QAbstractButton*> old = m_group->buttons();
  for (QAbstractButton* button : old) {
    m_group->removeButton(button);
    delete button;
  }
  for (qsizetype i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items.at(i), this);
    m_group->addButton(button, static_cast<int>(i));
    m_layout->addWidget(button);
  }
}

QStringList TKuvoRadioGroup::Items() const {
  QStringList items;
  // Stops at the first id with no button; SetItems keeps the ids contiguous from 0.
  for (int i = 0; QRadioButton* button = Button(i); ++i) {
    items.append(button->text());
  }
  return items;
}

// checkedId answers -1 when no button is checked.
int TKuvoRadioGroup::ItemIndex() const { return m_group->checkedId(); }

void TKuvoRadioGroup::SetItemIndex(int index) {
  if (QRadioButton* button = Button(index)) {
    button->setChecked(true);
    return;
  }
  if (QAbstractButton* checked = m_group->checkedButton()) {
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for a moment. Any index without a button, not only -1, clears the choice.
    m_group->setExclusive(false);
    checked->setChecked(false);
    m_group->setExclusive(true);
  }
}

QRadioButton* TKuvoRadioGroup::Button(int index) const {
  return qobject_cast<QRadioButton*>(m_group->button(index));
}

void TKuvoRadioGroup::wheelEvent(QWheelEvent* event) { PassWheelToContainer(this, event); }

// Choice list and button ------------------------------------------------------------------

TKuvoComboBox::TKuvoComboBox(QWidget* parent) : QComboBox(parent) {
  // The default wheel focus would hand the focus over before the wheel.
  setFocusPolicy(Qt::StrongFocus);
}

void TKuvoComboBox::wheelEvent(QWheelEvent* event) {
  // Only a focused list lets the wheel change its value; otherwise the page scrolls.
  if (hasFocus()) {
    QComboBox::wheelEvent(event);
  } else {
    PassWheelToContainer(this, event);
  }
}

TKuvoButton::TKuvoButton(QWidget* parent) : QPushButton(parent) {}

TKuvoButton::TKuvoButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {}
