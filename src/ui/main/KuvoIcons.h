#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The program's own drawings, kept as SVG files under src/ui/icons and
// compiled in as resources (":/icons/<name>.svg").

// A one-colour drawing (the navigation and title bar icons) painted in the
// given colour, at the usual icon sizes.
QIcon KuvoIcon(const QString& name, const QColor& colour);
// A drawing in its own colours (the logo) at the given size in device-
// independent pixels.
QPixmap KuvoPicture(const QString& name, const QSize& size, qreal devicePixelRatio = 1.0);
