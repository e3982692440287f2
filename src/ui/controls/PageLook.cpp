/*
 * Builds the pieces of the program's pages with a shared look: margins, scrolling sheets, group
 * boxes, labels, buttons and button rows. Colours come from KuvoStyle, and button rows are
 * TFlowLayouts. Every widget is created with the given parent, so Qt deletes it with that parent.
 * Style sheets select by object name, so TitleBar's name and a primary button's name pick the
 * widget the rules apply to.
 */
#include "ui/controls/PageLook.h"

#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/main/KuvoStyle.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace PageLook {

void SetPageMargins(QLayout& layout) {
  layout.setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
  layout.setSpacing(kSpacing);
}

// The page gets its one layout here, so it must not already have one. The scroll box fills the
// page, and the returned sheet is where the page's content goes.
QWidget* ScrollingSheet(QWidget& page, const char* boxName, const char* sheetName,
                        TKuvoScrollBox** box) {
  auto* scrollBox = new TKuvoScrollBox(&page);
  scrollBox->setObjectName(QString::fromLatin1(boxName));
  // A resizable widget makes the sheet follow the viewport's width. setWidget reparents the sheet
  // into the viewport, which is where ScrollBoxOf finds it.
  scrollBox->setWidgetResizable(true);
  scrollBox->setFrameShape(QFrame::NoFrame);
  auto* sheet = new QWidget;
  if (sheetName) {
    sheet->setObjectName(QString::fromLatin1(sheetName));
  }
  scrollBox->setWidget(sheet);
  // Neither the viewport nor the sheet paints a background, so the page's own background shows
  // through.
  scrollBox->viewport()->setAutoFillBackground(false);
  sheet->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(&page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scrollBox);
  // The box is handed out only when the caller asks for it.
  if (box) {
    *box = scrollBox;
  }
  return sheet;
}

TKuvoGroupBox* GroupBox(const QString& title, const char* name, QWidget* parent) {
  auto* box = new TKuvoGroupBox(title, parent);
  box->setObjectName(QString::fromLatin1(name));
  // %1 is the border colour and %2 the title colour; margin-top leaves room for the title, which
  // sits over the top border.
  box->setStyleSheet(
      QStringLiteral("TKuvoGroupBox { background: white; border: 1px solid %1;"
                     "  border-radius: 6px; margin-top: 14px; padding: 10px 8px 8px 8px; }"
                     "TKuvoGroupBox::title { subcontrol-origin: margin; subcontrol-position: "
                     "top left; left: 10px; padding: 0 4px; color: %2; font-weight: bold; }")
          .arg(KuvoStyle::Border().name(), KuvoStyle::TitleText().name()));
  return box;
}

TKuvoEdit* ReadOnlyEdit(const char* name, QWidget* parent) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  // Click focus keeps Tab from stopping on a field that cannot be changed.
  edit->setFocusPolicy(Qt::ClickFocus);
  MarkReadOnly(*edit);
  return edit;
}

void MarkReadOnly(QWidget& field) {
  QPalette palette = field.palette();
  // The background (Base) takes the alternate-row colour, which is how read-only fields stand
  // apart.
  palette.setColor(QPalette::Base, palette.color(QPalette::AlternateBase));
  field.setPalette(palette);
}

QLabel* FieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

QLabel* TitleBar(const QString& text, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  // A fixed height of 26 pixels, so every title bar is as high.
  label->setFixedHeight(26);
  label->setStyleSheet(QStringLiteral("#%1 { background: %2; color: white; border-radius: 3px; "
                                      "padding-left: 8px; }")
                           .arg(QString::fromLatin1(name), KuvoStyle::Accent().name()));
  return label;
}

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QPushButton* Button(const QString& text, const char* name, QWidget* parent, bool primary) {
  auto* button = new QPushButton(text, parent);
  // Neither default nor auto-default, so Enter in a dialog does not press this button.
  button->setAutoDefault(false);
  button->setDefault(false);
  SetupButton(*button, name);
  if (primary) {
    SetPrimary(*button);
  }
  return button;
}

void SetupButton(QPushButton& button, const char* name) {
  if (name) {
    button.setObjectName(QString::fromLatin1(name));
  }
  button.setMinimumHeight(kButtonHeight);
  // Room around the caption, which the style's own hint leaves tight. The
  // hint is the look's own (a style sheet's padding included), so the
  // caption fits whichever look the button has.
  button.setMinimumWidth(0);
  button.setMinimumWidth(std::max(kButtonMinimumWidth, button.sizeHint().width() + 18));
}

void SetPrimary(QPushButton& button) {
  const QColor accent = KuvoStyle::Accent();
  // %6 is the button's object name, so the rules apply to this button only. The colours for hover,
  // pressed, focus and disabled are derived from the accent and the border colour.
  button.setStyleSheet(QStringLiteral("#%6 { background: %1; color: white; border: 1px solid %2;"
                                      "  border-radius: 4px; padding: 4px 18px; }"
                                      "#%6:hover { background: %3; }"
                                      "#%6:pressed { background: %2; }"
                                      "#%6:focus { border: 1px solid %4; }"
                                      "#%6:disabled { background: %5; border-color: %5; }")
                           .arg(accent.name(), accent.darker(125).name(),
                                accent.lighter(112).name(), accent.darker(170).name(),
                                KuvoStyle::Border().name(), button.objectName()));
  // The style sheet's padding is already in the new hint, so no extra room is added here.
  button.setMinimumWidth(0);
  button.setMinimumWidth(std::max(kButtonMinimumWidth, button.sizeHint().width()));
}

TFlowLayout* ButtonRow(QWidget* parent) {
  return new TFlowLayout(parent, 8);
}

QWidget* ButtonBar(QWidget* parent, TFlowLayout*& layout) {
  auto* bar = new QFrame(parent);
  bar->setObjectName(QStringLiteral("PanelButtons"));
  bar->setStyleSheet(QStringLiteral("#PanelButtons { border: none; border-top: 1px solid %1; }")
                         .arg(KuvoStyle::Border().name()));
  layout = ButtonRow(bar);
  // The bar's row keeps the page margin at the sides and 10 pixels above and below, inside the top
  // border line.
  layout->setContentsMargins(kPageMargin, 10, kPageMargin, 10);
  return bar;
}

}  // namespace PageLook
