#pragma once

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;
class QWheelEvent;

// The program's own controls. Long pages full of fields are built from
// these so that the mouse wheel scrolls the page wherever the pointer is:
// panels, group boxes, edits, radio groups and date fields never use the
// wheel themselves but hand it to the panel, group box or scroll box they
// sit in (and from there up to the scroll box); with any other container
// the wheel is dropped. The wheel therefore never changes a value, except
// in a focused choice list.

// A scrolling page. One notch of the wheel (120 units) scrolls 10 pixels
// per line of the system's lines-per-notch setting (3 when not positive);
// smaller deltas are added up until they make a notch.
class TKuvoScrollBox : public QScrollArea {
  Q_OBJECT

public:
  explicit TKuvoScrollBox(QWidget* parent = nullptr);

  // Scrolls for a vertical wheel delta (positive: up).
  void WheelScroll(int delta);

protected:
  void wheelEvent(QWheelEvent* event) override;

private:
  int m_pendingDelta = 0;
};

class TKuvoPanel : public QFrame {
  Q_OBJECT

public:
  explicit TKuvoPanel(QWidget* parent = nullptr);

protected:
  void wheelEvent(QWheelEvent* event) override;
};

class TKuvoGroupBox : public QGroupBox {
  Q_OBJECT

public:
  explicit TKuvoGroupBox(QWidget* parent = nullptr);
  explicit TKuvoGroupBox(const QString& title, QWidget* parent = nullptr);

protected:
  void wheelEvent(QWheelEvent* event) override;
};

class TKuvoEdit : public QLineEdit {
  Q_OBJECT

public:
  explicit TKuvoEdit(QWidget* parent = nullptr);

protected:
  void wheelEvent(QWheelEvent* event) override;
};

// A group box of radio buttons, one per item, with the index of the chosen
// one (-1 for none).
class TKuvoRadioGroup : public QGroupBox {
  Q_OBJECT

public:
  explicit TKuvoRadioGroup(QWidget* parent = nullptr);
  explicit TKuvoRadioGroup(const QString& title, QWidget* parent = nullptr);

  void SetItems(const QStringList& items);
  QStringList Items() const;
  int ItemIndex() const;
  // -1 clears the choice. Emits nothing.
  void SetItemIndex(int index);
  QRadioButton* Button(int index) const;

signals:
  // The user chose another item.
  void ItemIndexChanged(int index);

protected:
  void wheelEvent(QWheelEvent* event) override;

private:
  QButtonGroup* m_group;
  QVBoxLayout* m_layout;
};

// A choice list turns with the wheel only while it has the focus (a click
// or Tab gives it); without the focus the wheel scrolls the page it sits
// on, so scrolling past a status or a visit type never changes (and saves)
// a record.
class TKuvoComboBox : public QComboBox {
  Q_OBJECT

public:
  explicit TKuvoComboBox(QWidget* parent = nullptr);

protected:
  void wheelEvent(QWheelEvent* event) override;
};

// A push button that can show an image (QPushButton::setIcon).
class TKuvoButton : public QPushButton {
  Q_OBJECT

public:
  explicit TKuvoButton(QWidget* parent = nullptr);
  explicit TKuvoButton(const QString& text, QWidget* parent = nullptr);
};

// Hands a wheel event over a control to the container it sits in (a
// TKuvoPanel, TKuvoGroupBox or TKuvoScrollBox, the scroll box's viewport
// and page widget included) and consumes it; with any other container the
// event is dropped.
void PassWheelToContainer(QWidget* control, QWheelEvent* event);
