#pragma once

#include "reportengine/ReportModel.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <vector>

// The designer's texts are Finnish in the source, translated by their text.
inline QString DesignerTr(const char* text) {
  return QCoreApplication::translate("ReportDesigner", text);
}

// An object of the definition: its band's path and its index in the band.
struct TObjectRef {
  TBandPath band;
  int index = -1;

  bool IsValid() const { return index >= 0; }
  friend bool operator==(const TObjectRef&, const TObjectRef&) = default;
};

// A band as the designer shows it: stacked in print order (page header,
// title, data bands with their headers, nested bands and footers, summary,
// page footer) with a small gap between bands. Lengths in model units, the
// top measured from the page's top edge.
struct TDesignBand {
  TBandPath path;
  int depth = 0;
  int top = 0;
  int height = 0;  // at least kMinDesignBandHeight, so that every band can be grabbed
};

inline constexpr int kDesignBandGap = 25;
inline constexpr int kMinDesignBandHeight = 40;

std::vector<TDesignBand> DesignBandLayout(const TReportDefinition& definition);
// The page height the designer draws: the paper, or more when the bands
// stacked up need it.
int DesignPageHeight(const TReportDefinition& definition, const std::vector<TDesignBand>& bands);

// What a dataset is called in the designer, by its name.
using TDatasetCaption = std::function<QString(const QString& name)>;
// Until the report says otherwise, a dataset is called by its name.
QString DatasetNameAsCaption(const QString& name);

// "Otsikko", "Tiedot: Laskun rivit" ...: a data band named by the caption
// of its dataset (its name when the caption is empty).
QString BandCaption(const TReportBand& band, const QString& datasetCaption);
QString BandTypeCaption(TReportBandType type);
QString ObjectKindCaption(TReportObjectKind kind);

TReportObject* ObjectAt(TReportDefinition& definition, const TObjectRef& ref);
const TReportObject* ObjectAt(const TReportDefinition& definition, const TObjectRef& ref);

// A name not used by any object: base followed by the lowest free number.
QString UniqueObjectName(const TReportDefinition& definition, const QString& base);

// Adds the object to the band; answers where it went.
TObjectRef AddObject(TReportDefinition& definition, const TBandPath& band,
                     const TReportObject& object);
// Moves an object into another band (or within its own) at the position.
TObjectRef MoveObject(TReportDefinition& definition, const TObjectRef& ref, const TBandPath& band,
                      int x, int y);
// Removes objects; the references may be in any order.
void DeleteObjects(TReportDefinition& definition, std::vector<TObjectRef> refs);

// Adds a band of the type. Headers, footers and nested data bands (nested
// true) go into the data band at or above near; the others at the top level.
// Answers the new band's path, empty when the band cannot be added there
// (no data band selected for a header, or a second title or page header).
TBandPath AddBand(TReportDefinition& definition, TReportBandType type, const TBandPath& near,
                  bool nested = false);
void DeleteBand(TReportDefinition& definition, const TBandPath& path);

// The band that the designer opens an empty definition with: a report
// title to put the first objects on.
void EnsureDesignable(TReportDefinition& definition);

// Rounds a length to the grid (in model units).
int Snap(int value, int grid);
