/*
 * Maps band types, object kinds and paper names to and from the names used in the XML form through
 * small constant tables searched in order. It also walks the nested band tree depth first and
 * resolves an index path to a band.
 */
#include "reportengine/ReportModel.h"

#include <array>

namespace {

struct TNamedBandType {
  TReportBandType type;
  const char* name;
};

constexpr std::array<TNamedBandType, 7> kBandTypes{{
    {btReportTitle, "title"},
    {btPageHeader, "pageHeader"},
    {btHeader, "header"},
    {btData, "data"},
    {btFooter, "footer"},
    {btPageFooter, "pageFooter"},
    {btReportSummary, "summary"},
}};

struct TNamedObjectKind {
  TReportObjectKind kind;
  const char* name;
};

constexpr std::array<TNamedObjectKind, 5> kObjectKinds{{
    {okText, "text"},
    {okPicture, "picture"},
    {okLine, "line"},
    {okRectangle, "rect"},
    {okBarcode, "barcode"},
}};

struct TPaper {
  const char* name;
  int width;
  int height;
};

constexpr std::array<TPaper, 4> kPapers{{
    {"A4", 2100, 2970},
    {"A5", 1480, 2100},
    {"A3", 2970, 4200},
    {"Letter", 2159, 2794},
}};

// A template, so the const and non-const ForEachBand share one body. It calls visit on a band
// before its children, so parents come before their nested bands; top-level bands get depth 0.
template <typename Bands, typename Visit>
void VisitBands(Bands& bands, const Visit& visit, int depth) {
  for (auto& band : bands) {
    visit(band, depth);
    VisitBands(band.children, visit, depth + 1);
  }
}

}  // namespace

bool DefaultKeepWithNext(TReportBandType type) { return type == btHeader; }

bool PaperSize(const QString& name, QSize& size) {
  for (const auto& paper : kPapers) {
    // Paper names match without regard to case, so "a4" gives 2100 × 2970. On an unknown name,
    // size is left as it was.
    if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0) {
      size = QSize(paper.width, paper.height);
      return true;
    }
  }
  return false;
}

QString BandTypeName(TReportBandType type) {
  for (const auto& entry : kBandTypes) {
    if (entry.type == type) {
      return QLatin1String(entry.name);
    }
  }
  // A type missing from the table gives an empty string.
  return QString();
}

bool BandTypeFromName(const QString& name, TReportBandType& type) {
  for (const auto& entry : kBandTypes) {
    // Band and object kind names must match exactly, unlike paper names. On failure, type is left
    // unchanged.
    if (name == QLatin1String(entry.name)) {
      type = entry.type;
      return true;
    }
  }
  return false;
}

QString ObjectKindName(TReportObjectKind kind) {
  for (const auto& entry : kObjectKinds) {
    if (entry.kind == kind) {
      return QLatin1String(entry.name);
    }
  }
  return QString();
}

bool ObjectKindFromName(const QString& name, TReportObjectKind& kind) {
  for (const auto& entry : kObjectKinds) {
    if (name == QLatin1String(entry.name)) {
      kind = entry.kind;
      return true;
    }
  }
  return false;
}

void ForEachBand(const std::vector<TReportBand>& bands,
                 const std::function<void(const TReportBand&, int depth)>& visit) {
  VisitBands(bands, visit, 0);
}

void ForEachBand(std::vector<TReportBand>& bands,
                 const std::function<void(TReportBand&, int depth)>& visit) {
  VisitBands(bands, visit, 0);
}

TReportBand* BandAt(TReportDefinition& definition, const TBandPath& path) {
  std::vector<TReportBand>* level = &definition.bands;
  TReportBand* band = nullptr;
  // Each index picks from the current level and then descends into that band's children. For
  // example, {1, 0} is the first child of the second top-level band. An empty path returns nullptr
  // because no band is ever picked.
  for (int index : path) {
    if (index < 0 || index >= static_cast<int>(level->size())) {
      return nullptr;
    }
    // The pointer points into the bands' vectors, so adding or removing bands on any level of the
    // path invalidates it.
    band = &(*level)[static_cast<size_t>(index)];
    level = &band->children;
  }
  return band;
}

const TReportBand* BandAt(const TReportDefinition& definition, const TBandPath& path) {
  // Reuses the mutable walk, which only reads, and hands the result back as const.
  return BandAt(const_cast<TReportDefinition&>(definition), path);
}
