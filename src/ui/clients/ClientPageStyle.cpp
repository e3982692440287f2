/*
 * Factory functions that make the shared widgets of the client pages. Each sets the object name
 * and uses it as a style sheet ID selector, so the rule styles only that widget and not its
 * children. Colours come from KuvoStyle at call time.
 */
#include "ui/clients/ClientPageStyle.h"

#include "ui/controls/KuvoControls.h"
#include "ui/main/KuvoStyle.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ClientPageStyle {

QFrame* Card(QWidget* parent, const char* objectName) {
  auto* card = new QFrame(parent);
  // The name becomes the style sheet selector, so it should be unique among styled widgets and
  // valid as a selector.
  card->setObjectName(QString::fromLatin1(objectName));
  card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid %2; "
                                     "border-radius: 8px; }")
                          .arg(QString::fromLatin1(objectName), KuvoStyle::Border().name()));
  return card;
}

QPushButton* Button(const QString& text, const char* objectName, QWidget* parent, bool primary) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(objectName));
  // Turning auto-default off keeps Enter in a field of a dialog from pressing this button.
  button->setAutoDefault(false);
  button->setDefault(false);
  button->setMinimumHeight(30);
  // The minimum width is the text width plus 32 pixels, so the label is not clipped when the row
  // is squeezed.
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 32);
  if (primary) {
    const QColor accent = KuvoStyle::Accent();
    // %2 is the accent background, %3 (accent darker) is the border and the pressed colour, %4
    // (lighter) is hover, %5 (much darker) is the focus border, and %6 (the border colour) greys
    // out a disabled button.
    button->setStyleSheet(QStringLiteral("#%1 { background: %2; color: white; border: 1px solid %3;"
                                         "  border-radius: 4px; padding: 4px 18px; }"
                                         "#%1:hover { background: %4; }"
                                         "#%1:pressed { background: %3; }"
                                         "#%1:focus { border: 1px solid %5; }"
                                         "#%1:disabled { background: %6; border-color: %6; }")
                              .arg(QString::fromLatin1(objectName), accent.name(),
                                   accent.darker(125).name(), accent.lighter(112).name(),
                                   accent.darker(170).name(), KuvoStyle::Border().name()));
  }
  return button;
}

QLabel* TitleBar(const QString& text, QWidget* parent, const char* objectName) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(objectName));
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setFixedHeight(26);
  label->setStyleSheet(QStringLiteral("#%1 { background: %2; color: white; border-radius: 3px; "
                                      "padding-left: 8px; }")
                           .arg(QString::fromLatin1(objectName), KuvoStyle::Accent().name()));
  return label;
}

QLabel* Caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

void MarkReadOnly(QWidget* field) {
  QPalette palette = field->palette();
  // The Base role, which fills the edit area, takes the Window colour.
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  field->setPalette(palette);
}

QWidget* ScrollingContent(QWidget* page, const char* scrollBoxName) {
  auto* scroll = new TKuvoScrollBox(page);
  scroll->setObjectName(QString::fromLatin1(scrollBoxName));
  scroll->setFrameShape(QFrame::NoFrame);
  // A resizable widget fills the viewport width, so scroll bars appear only when the page is
  // smaller than the content's minimum size.
  scroll->setWidgetResizable(true);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  // The layout goes on the page itself, so the page must not have a layout yet; callers lay their
  // content on the returned widget.
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  return content;
}

}  // namespace ClientPageStyle
