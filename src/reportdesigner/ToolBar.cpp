/*
 * Keeps every tool of a tool bar in view by switching its captioned buttons between text beside
 * icon and icon only. It also holds the program-wide icon source. Resize and show run Fit. Show
 * and any action change first reset the measured full width, so Fit measures again.
 */
#include "reportdesigner/ToolBar.h"

#include <QAction>
#include <QActionEvent>
#include <QLayout>
#include <QResizeEvent>
#include <QToolButton>

namespace {

TToolIconSource& Source() {
  // One source is shared by every tool bar. While it is an empty function, ToolIcon returns a null
  // icon.
  static TToolIconSource source;
  return source;
}

}  // namespace

void SetToolIconSource(TToolIconSource source) {
  Source() = std::move(source);
}

QIcon ToolIcon(const QString& name) {
  return Source() ? Source()(name) : QIcon();
}

TKuvoToolBar::TKuvoToolBar(QWidget* parent) : QToolBar(parent) {
  setIconSize(QSize(20, 20));
  setMovable(false);
}

void TKuvoToolBar::resizeEvent(QResizeEvent* event) {
  QToolBar::resizeEvent(event);
  Fit();
}

void TKuvoToolBar::showEvent(QShowEvent* event) {
  QToolBar::showEvent(event);
  m_wideWidth = 0;
  Fit();
}

void TKuvoToolBar::actionEvent(QActionEvent* event) {
  QToolBar::actionEvent(event);
  m_wideWidth = 0;
  if (isVisible()) {
    Fit();
  }
}

void TKuvoToolBar::Fit() {
  // Changing button styles inside Fit can lead back into it, and the flag stops that nested call.
  if (m_fitting) {
    return;
  }
  m_fitting = true;
  // The buttons with both an icon and a caption are the ones that can
  // give up their caption.
  QList<QToolButton*> buttons;
  for (QToolButton* button : findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
    if (!button->icon().isNull() && !button->text().isEmpty() &&
        button->objectName() != QLatin1String("qt_toolbar_ext_button")) {
      buttons.append(button);
    }
  }
  const auto setStyle = [&buttons](Qt::ToolButtonStyle style) {
    for (QToolButton* button : buttons) {
      button->setToolButtonStyle(style);
    }
  };
  // Captions are switched on before measuring so that the size hints include them. The full width
  // is the sum of the visible tools' widths plus spacing, then the margins and a fixed 16.
  if (m_wideWidth == 0) {
    setStyle(Qt::ToolButtonTextBesideIcon);
    // Every tool counts, also those the bar now hides behind its arrow.
    int width = 0;
    for (QAction* action : actions()) {
      const QWidget* tool = widgetForAction(action);
      if (tool == nullptr || !action->isVisible()) {
        continue;
      }
      // A spacer widget wants to expand; it needs nothing.
      const bool spacer = tool->sizePolicy().horizontalPolicy() == QSizePolicy::Expanding &&
                          tool->sizeHint().width() <= 0;
      width += spacer ? 0 : tool->sizeHint().width() + layout()->spacing();
    }
    const QMargins margins = layout()->contentsMargins();
    m_wideWidth = width + margins.left() + margins.right() + 16;
  }
  // For example, a bar 500 wide with m_wideWidth 620 shows icons only; widened to 700, it shows
  // the captions again.
  setStyle(width() >= m_wideWidth ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
  m_fitting = false;
}
