#pragma once

#include "reportengine/ReportModel.h"

#include <QFont>
#include <QStringList>

class QPaintDevice;

// The fonts that reports use are loaded from their files, so that the PDF
// writer can embed them (it embeds only fonts it has read from a file) and
// the text stays searchable. The DejaVu families (Sans, Sans Condensed,
// Serif, Sans Mono with their bold and italic faces) are registered from the
// Debian fonts-dejavu packages, or from KUVO_FONT_DIR when that is set.
// Safe to call repeatedly; answers the families now available.
QStringList RegisterReportFonts();

// The resolution at which the engine measures text. Layout and drawing use
// the same unhinted font metrics scaled from it, so what the preview shows
// breaks lines where the PDF does.
inline constexpr double kMeasureDpi = 1200.0;
QPaintDevice* MeasureDevice();

// The font the description names, at its point size, without hinting.
QFont ReportFont(const TReportFontSpec& fontDef);

// Model units from pixels of the measuring device, and back.
inline double MeasureToUnits(double pixels) { return pixels * kUnitsPerInch / kMeasureDpi; }
inline double UnitsToMeasure(double units) { return units * kMeasureDpi / kUnitsPerInch; }
