#pragma once

#include <QRect>
#include <QSize>

class TKuvoLocalSettings;

// The window states kept in MainWindowState.
enum TWindowStateValue { wsvNotStored = -1, wsvNormal = 0, wsvMinimised = 1, wsvMaximised = 2 };

// Where the main window opens.
struct TWindowPlacement {
  int state = wsvNormal;  // wsvNormal or wsvMaximised
  QRect rect;             // left, top, width and height in normal state
  bool operator==(const TWindowPlacement&) const = default;
};

// The smallest main window.
inline constexpr QSize kMinimumWindowSize{400, 300};
// The size of a window that has no stored geometry.
inline constexpr QSize kFirstWindowSize{800, 600};

// The placement from the stored MainWindow* values:
// - with a stored state, that state (minimised opens normal); in normal
//   state the stored left and top (at least 0) and the stored width and
//   height (each defaulting to the design size);
// - without one, normal and kFirstWindowSize centred on the screen;
// then, in normal state, pulled back onto the screen: left at most the
// screen width - 50, top at most the screen height - 50, neither negative
// (also when the window would lie entirely left of the screen), and at
// least the minimum size.
TWindowPlacement RestoredPlacement(const TKuvoLocalSettings& settings, const QSize& designSize,
                                   const QSize& screenSize);

// Stores the state, and in normal state the geometry too.
void StorePlacement(TKuvoLocalSettings& settings, const TWindowPlacement& placement);
