/*
 * Builds the left column of tool buttons, each bound to a QAction through setDefaultAction, so its
 * text, icon and enabled state follow that action. Buttons stack at the top in the order added.
 * SetCurrent highlights the button of one action through a "current" property that the style sheet
 * selects on.
 */
#include "ui/main/NavigationPanel.h"

#include "ui/main/KuvoStyle.h"

#include <QAction>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TNavigationPanel::TNavigationPanel(QWidget* parent)
    : QFrame(parent), m_layout(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("PanelLeft"));
  setFixedWidth(KuvoStyle::kNavigationWidth);
  setAutoFillBackground(true);
  m_layout->setContentsMargins(6, 8, 6, 8);
  m_layout->setSpacing(2);
  // The stretch stays last; AddButton inserts above it at count() - 1, so the buttons stay packed
  // at the top.
  m_layout->addStretch();

  const QColor text = KuvoStyle::NavigationText();
  const QColor accent = KuvoStyle::Accent();
  // The hover and disabled colours are the navigation background lightened by factors of 135 and
  // 190 percent.
  setStyleSheet(
      QStringLiteral("#PanelLeft { background: %1; }"
                     "#PanelLeft QToolButton { color: %2; background: transparent; border: none;"
                     "  border-radius: 6px; padding: 5px 2px 4px 2px; }"
                     "#PanelLeft QToolButton:hover { background: %3; }"
                     "#PanelLeft QToolButton[current=\"true\"] { background: %4; color: white; }"
                     "#PanelLeft QToolButton:focus { outline: none; }"
                     "#PanelLeft QToolButton:disabled { color: %5; }")
          .arg(KuvoStyle::NavigationBackground().name(), text.name(),
               KuvoStyle::NavigationBackground().lighter(135).name(), accent.name(),
               KuvoStyle::NavigationBackground().lighter(190).name()));
}

QToolButton* TNavigationPanel::AddButton(QAction* action, const QString& objectName) {
  auto* button = new QToolButton(this);
  button->setObjectName(objectName);
  button->setDefaultAction(action);
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  button->setIconSize(QSize(24, 24));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setMinimumHeight(50);
  button->setCursor(Qt::PointingHandCursor);
  // The window moves the focus here when it closes, which ends the edit of
  // the field being edited.
  button->setFocusPolicy(Qt::TabFocus);
  m_layout->insertWidget(m_layout->count() - 1, button);
  m_buttons.append(button);
  return button;
}

void TNavigationPanel::SetCurrent(QAction* action) {
  for (QToolButton* button : m_buttons) {
    const bool current = button->defaultAction() == action;
    // Style sheets do not re-evaluate property selectors by themselves, so a changed button is
    // unpolished and repolished while unchanged ones are skipped. Passing an action no button
    // shows clears the mark on all of them.
    if (button->property("current").toBool() != current) {
      button->setProperty("current", current);
      button->style()->unpolish(button);
      button->style()->polish(button);
    }
  }
}
