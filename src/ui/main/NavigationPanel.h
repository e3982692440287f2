#pragma once

#include <QFrame>
#include <QList>

class QAction;
class QToolButton;
class QVBoxLayout;

// The left-hand column of the main window (PanelLeft): one large button per
// navigation action, in the order added. The button of the section that
// holds the current page is shown highlighted (property "current").
class TNavigationPanel : public QFrame {
  Q_OBJECT

public:
  explicit TNavigationPanel(QWidget* parent = nullptr);

  // Adds a button for the action; the button takes the action's text,
  // icon, tooltip and enabled state, and triggers it.
  QToolButton* AddButton(QAction* action, const QString& objectName);
  // Shows the button of the action as the current section (nullptr: none).
  void SetCurrent(QAction* action);

  const QList<QToolButton*>& Buttons() const { return m_buttons; }

private:
  QVBoxLayout* m_layout;
  QList<QToolButton*> m_buttons;
};
