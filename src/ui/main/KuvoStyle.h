#pragma once

#include <QColor>

class QApplication;

// The program's look: Qt's Fusion style with one calm palette, and the few
// colours and sizes the main window's own parts share.
namespace KuvoStyle {

inline constexpr int kTitleBarHeight = 46;
inline constexpr int kNavigationWidth = 104;

// Fusion, the palette and the default font, for the whole application.
void Apply(QApplication& application);

QColor Accent();  // selection, focus, the checked navigation button
QColor NavigationBackground();
QColor NavigationText();
QColor TitleText();  // page titles and the back arrow
QColor Border();     // hairlines between the window's parts
QColor Warning();    // the overdue backup reminder

}  // namespace KuvoStyle
