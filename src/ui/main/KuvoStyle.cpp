/*
 * Sets the application-wide look. A proxy over Qt's Fusion style swaps in the program's message
 * icons, drops icons on dialog buttons and repaints scroll bar handles. Apply also sets a fixed
 * palette, a minimum font size and the tool bars' icon source. The KuvoStyle colour functions
 * return fixed values shared by the main window's parts, and Apply reuses TitleText and Accent for
 * palette roles, so changing either changes both places.
 */
#include "ui/main/KuvoStyle.h"

#include "reportdesigner/ToolBar.h"
#include "ui/main/KuvoIcons.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace {

// Fusion with the program's own message icons, without icons on dialog
// buttons, and with scroll bar handles drawn dark enough to be seen on the
// track (Fusion draws them in the button colour, which on this palette is
// nearly the track's).
class TKuvoProxyStyle : public QProxyStyle {
public:
  TKuvoProxyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // Returning 0 turns the hint off, so button boxes draw text-only buttons; every other hint is
    // Fusion's.
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
      return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }

  // The four message box icons come from the program's own drawings; any other standard icon is
  // Fusion's.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                     const QWidget* widget) const override {
    switch (icon) {
      case SP_MessageBoxInformation:
        return MessageIcon(QStringLiteral("message-information"));
      case SP_MessageBoxQuestion:
        return MessageIcon(QStringLiteral("message-question"));
      case SP_MessageBoxWarning:
        return MessageIcon(QStringLiteral("message-warning"));
      case SP_MessageBoxCritical:
        return MessageIcon(QStringLiteral("message-critical"));
      default:
        return QProxyStyle::standardIcon(icon, option, widget);
    }
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    // Fusion draws the whole bar first; the handle is then painted again on top in a darker
    // colour.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Other complex controls, a failed slider cast, or a range with maximum <= minimum (nothing to
    // scroll) keep Fusion's drawing alone.
    if (control != CC_ScrollBar || bar == nullptr || bar->maximum <= bar->minimum) {
      return;
    }
    const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (!handle.isValid()) {
      return;
    }
    // A disabled bar takes the palette's Mid colour, an active handle the darker shade, any other
    // the default shade.
    const bool active = (bar->activeSubControls & SC_ScrollBarSlider) != 0;
    const bool enabled = (bar->state & State_Enabled) != 0;
    QColor colour(0x8f, 0x9b, 0xa5);
    if (!enabled) {
      colour = bar->palette.color(QPalette::Mid);
    } else if (active) {
      colour = QColor(0x6b, 0x78, 0x82);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    // Inset by 2 pixels on every side so the track shows round the handle, with corners of radius
    // 3.
    painter->drawRoundedRect(QRectF(handle).adjusted(2, 2, -2, -2), 3, 3);
    painter->restore();
  }

private:
  // Uses KuvoPicture rather than KuvoIcon, so the icons keep their own colours, at five sizes.
  static QIcon MessageIcon(const QString& name) {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
      icon.addPixmap(KuvoPicture(name, QSize(size, size)));
    }
    return icon;
  }
};

}  // namespace

namespace KuvoStyle {

QColor Accent() {
  return QColor(0x2a, 0x76, 0x78);
}
QColor NavigationBackground() {
  return QColor(0x24, 0x35, 0x43);
}
QColor NavigationText() {
  return QColor(0xdc, 0xe6, 0xec);
}
QColor TitleText() {
  return QColor(0x1f, 0x2d, 0x38);
}
QColor Border() {
  return QColor(0xd3, 0xda, 0xe0);
}
QColor Warning() {
  return QColor(0xc0, 0x1c, 0x28);
}

void Apply(QApplication& application) {
  // QApplication takes ownership of the style object.
  application.setStyle(new TKuvoProxyStyle);

  const QColor window(0xf1, 0xf4, 0xf6);
  const QColor text = TitleText();
  const QColor disabledText(0x98, 0xa3, 0xab);
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf7, 0xf9));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(0xf7, 0xf9, 0xfa));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::BrightText, Qt::white);
  palette.setColor(QPalette::Highlight, Accent());
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(0x1b, 0x63, 0x8a));
  palette.setColor(QPalette::LinkVisited, QColor(0x1b, 0x63, 0x8a));
  palette.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfd, 0xf0));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(0x6b, 0x78, 0x82));
  palette.setColor(QPalette::Light, Qt::white);
  palette.setColor(QPalette::Midlight, QColor(0xe6, 0xeb, 0xef));
  palette.setColor(QPalette::Mid, QColor(0xc3, 0xcb, 0xd2));
  palette.setColor(QPalette::Dark, QColor(0xa9, 0xb3, 0xbb));
  palette.setColor(QPalette::Shadow, QColor(0x5c, 0x67, 0x70));
  // Disabled text in all three text roles shares one grey.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, disabledText);
  }
  // Disabled fields take the window colour as their base, so they blend into the background.
  palette.setColor(QPalette::Disabled, QPalette::Base, window);
  palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x9a, 0xae, 0xb0));
  application.setPalette(palette);

  QFont font = QApplication::font();
  // Raised to 10 points when smaller; a larger system font is kept.
  if (font.pointSizeF() < 10) {
    font.setPointSizeF(10);
  }
  application.setFont(font);

  // The preview's and the designer's tools in the program's own drawings.
  SetToolIconSource([](const QString& name) { return KuvoIcon(name, TitleText()); });
}

}  // namespace KuvoStyle
