/*
 * Converts between the stored main-window values and a placement. RestoredPlacement reads the
 * state and geometry, falls back to a centred window of the first size, and in normal state clamps
 * the rectangle onto the given screen. StorePlacement writes the state back, and the geometry only
 * in normal state, so closing maximised keeps the last normal rectangle.
 */
#include "ui/main/WindowGeometry.h"

#include "storage/LocalSettings.h"

#include <algorithm>

namespace {

// How much of the window stays on the screen at least.
constexpr int kVisibleMargin = 50;

}  // namespace

TWindowPlacement RestoredPlacement(const TKuvoLocalSettings& settings, const QSize& designSize,
                                   const QSize& screenSize) {
  TWindowPlacement placement;
  const int stored = settings.GetValue(LocalKey::MainWindowState, LocalDefault::WindowState);
  // Example: on a 1920 x 1080 screen the 800 x 600 window starts at (560, 240).
  const QRect centred(QPoint((screenSize.width() - kFirstWindowSize.width()) / 2,
                             (screenSize.height() - kFirstWindowSize.height()) / 2),
                      kFirstWindowSize);
  if (stored == wsvNotStored) {
    placement.rect = centred;
  } else {
    // Any stored value other than maximised, minimised included, opens in normal state.
    placement.state = stored == wsvMaximised ? wsvMaximised : wsvNormal;
    if (placement.state == wsvNormal) {
      placement.rect = QRect(std::max(0, settings.GetValue(LocalKey::MainWindowLeft, 0)),
                             std::max(0, settings.GetValue(LocalKey::MainWindowTop, 0)),
                             settings.GetValue(LocalKey::MainWindowWidth, designSize.width()),
                             settings.GetValue(LocalKey::MainWindowHeight, designSize.height()));
    } else {
      // Maximised gets the centred rectangle; the stored geometry is not read.
      placement.rect = centred;
    }
  }
  if (placement.state == wsvNormal) {
    QRect& rect = placement.rect;
    // Example: a stored 200 x 100 grows to 400 x 300.
    rect.setWidth(std::max(rect.width(), kMinimumWindowSize.width()));
    rect.setHeight(std::max(rect.height(), kMinimumWindowSize.height()));
    // Example: left 1900 on a 1920-wide screen moves to 1870, leaving 50 pixels on the screen.
    if (rect.left() > screenSize.width() - kVisibleMargin) {
      rect.moveLeft(screenSize.width() - kVisibleMargin);
    }
    if (rect.top() > screenSize.height() - kVisibleMargin) {
      rect.moveTop(screenSize.height() - kVisibleMargin);
    }
    // Applied after the moves above, so a negative left that they produce on a screen under 50
    // pixels wide ends at 0.
    if (rect.left() + rect.width() < 0 || rect.left() < 0) {
      rect.moveLeft(0);
    }
    if (rect.top() < 0) {
      rect.moveTop(0);
    }
  }
  return placement;
}

void StorePlacement(TKuvoLocalSettings& settings, const TWindowPlacement& placement) {
  settings.SetValue(LocalKey::MainWindowState, placement.state);
  // Width and height are written as they stand; the minimum is enforced only on restore.
  if (placement.state == wsvNormal) {
    settings.SetValue(LocalKey::MainWindowLeft, placement.rect.left());
    settings.SetValue(LocalKey::MainWindowTop, placement.rect.top());
    settings.SetValue(LocalKey::MainWindowWidth, placement.rect.width());
    settings.SetValue(LocalKey::MainWindowHeight, placement.rect.height());
  }
}
