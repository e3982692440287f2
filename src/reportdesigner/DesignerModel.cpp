/*
 * Lays out a definition's bands for drawing, names bands and objects for display, and adds, moves
 * and deletes objects and bands addressed by band path and object index. Inserting or erasing
 * shifts the positions of later siblings, so references taken before such an edit may name other
 * items.
 */
#include "reportdesigner/DesignerModel.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Print-order rank of a top-level band, with data, header and footer bands sharing 2. Example:
// bands stored as [data, title, page footer, page header] lay out as page header, title, data,
// page footer.
int TopRank(TReportBandType type) {
  switch (type) {
    case btPageHeader:
      return 0;
    case btReportTitle:
      return 1;
    case btReportSummary:
      return 3;
    case btPageFooter:
      return 4;
    case btData:
    case btHeader:
    case btFooter:
      break;
  }
  return 2;
}

// Appends the band and, for a data band, its children one level deeper, advancing y past each. A
// data band sits after its header children and before its nested data and footer children.
// Example: y 100 and a band 30 high give top 100, height 40 and y 165.
void StackBand(const TReportBand& band, TBandPath path, int depth, int& y,
               std::vector<TDesignBand>& out) {
  const auto place = [&](const TBandPath& at, const TReportBand& shown, int level) {
    const int height = std::max(shown.height, kMinDesignBandHeight);
    out.push_back({at, level, y, height});
    y += height + kDesignBandGap;
  };
  if (band.type != btData) {
    place(path, band, depth);
    return;
  }
  // Each call scans all children for one type, so the three calls group them by type and keep the
  // stored order within a type.
  const auto children = [&](TReportBandType type) {
    for (size_t i = 0; i < band.children.size(); ++i) {
      if (band.children[i].type == type) {
        TBandPath child = path;
        child.push_back(static_cast<int>(i));
        StackBand(band.children[i], child, depth + 1, y, out);
      }
    }
  };
  children(btHeader);
  place(path, band, depth);
  children(btData);
  children(btFooter);
}

}  // namespace

std::vector<TDesignBand> DesignBandLayout(const TReportDefinition& definition) {
  std::vector<size_t> order(definition.bands.size());
  for (size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  // stable_sort keeps the stored order among bands of equal rank, such as several top-level data
  // bands.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return TopRank(definition.bands[a].type) < TopRank(definition.bands[b].type);
  });
  std::vector<TDesignBand> out;
  int y = definition.page.marginTop;
  for (size_t index : order) {
    StackBand(definition.bands[index], {static_cast<int>(index)}, 0, y, out);
  }
  return out;
}

// The last layout entry is the lowest band. With top 3000, height 200 and bottom margin 100, the
// page grows to 3300 when the paper is shorter.
int DesignPageHeight(const TReportDefinition& definition, const std::vector<TDesignBand>& bands) {
  int bottom = definition.page.Height();
  if (!bands.empty()) {
    bottom =
        std::max(bottom, bands.back().top + bands.back().height + definition.page.marginBottom);
  }
  return bottom;
}

QString BandTypeCaption(TReportBandType type) {
  switch (type) {
    case btReportTitle:
      return DesignerTr("Otsikko");
    case btPageHeader:
      return DesignerTr("Sivun ylätunniste");
    case btHeader:
      return DesignerTr("Sarakeotsikot");
    case btData:
      return DesignerTr("Tiedot");
    case btFooter:
      return DesignerTr("Alatunniste");
    case btPageFooter:
      return DesignerTr("Sivun alatunniste");
    case btReportSummary:
      return DesignerTr("Yhteenveto");
  }
  return QString();
}

QString DatasetNameAsCaption(const QString& name) {
  return name;
}

QString BandCaption(const TReportBand& band, const QString& datasetCaption) {
  QString caption = BandTypeCaption(band.type);
  if (band.type == btData) {
    caption += QStringLiteral(": ");
    if (band.dataset.isEmpty()) {
      caption += DesignerTr("yksi rivi");
    } else {
      caption += datasetCaption.isEmpty() ? band.dataset : datasetCaption;
    }
  }
  return caption;
}

QString ObjectKindCaption(TReportObjectKind kind) {
  switch (kind) {
    case okText:
      return DesignerTr("Teksti");
    case okPicture:
      return DesignerTr("Kuva");
    case okLine:
      return DesignerTr("Viiva");
    case okRectangle:
      return DesignerTr("Suorakulmio");
    case okBarcode:
      return DesignerTr("Viivakoodi");
  }
  return QString();
}

// Null when the path does not resolve or the index is outside the band, so an invalid reference
// (index -1) always gives null.
TReportObject* ObjectAt(TReportDefinition& definition, const TObjectRef& ref) {
  TReportBand* band = BandAt(definition, ref.band);
  if (band == nullptr || ref.index < 0 || ref.index >= static_cast<int>(band->objects.size())) {
    return nullptr;
  }
  return &band->objects[static_cast<size_t>(ref.index)];
}

const TReportObject* ObjectAt(const TReportDefinition& definition, const TObjectRef& ref) {
  return ObjectAt(const_cast<TReportDefinition&>(definition), ref);
}

QString UniqueObjectName(const TReportDefinition& definition, const QString& base) {
  QSet<QString> names;
  ForEachBand(definition.bands, [&](const TReportBand& band, int) {
    for (const auto& object : band.objects) {
      names.insert(object.name);
    }
  });
  // Tries numbers from 1: with "Text1" and "Text3" taken, base "Text" gives "Text2". The loop ends
  // because the set of names is finite.
  for (int number = 1;; ++number) {
    const QString name = base + QString::number(number);
    if (!names.contains(name)) {
      return name;
    }
  }
}

TObjectRef AddObject(TReportDefinition& definition, const TBandPath& path,
                     const TReportObject& object) {
  TReportBand* band = BandAt(definition, path);
  if (band == nullptr) {
    return {};
  }
  band->objects.push_back(object);
  return {path, static_cast<int>(band->objects.size()) - 1};
}

TObjectRef MoveObject(TReportDefinition& definition, const TObjectRef& ref, const TBandPath& path,
                      int x, int y) {
  TReportObject* object = ObjectAt(definition, ref);
  TReportBand* target = BandAt(definition, path);
  // When either lookup fails, the reference comes back unchanged and nothing moves.
  if (object == nullptr || target == nullptr) {
    return ref;
  }
  object->x = x;
  object->y = y;
  if (path == ref.band) {
    return ref;
  }
  // The object is copied first because object points into the source vector. Erasing shifts the
  // source band's later objects down by one, so other references into that band may then name
  // different objects.
  const TReportObject moved = *object;
  TReportBand* source = BandAt(definition, ref.band);
  source->objects.erase(source->objects.begin() + ref.index);
  // The target pointer stays valid: erasing objects does not move bands.
  target->objects.push_back(moved);
  return {path, static_cast<int>(target->objects.size()) - 1};
}

void DeleteObjects(TReportDefinition& definition, std::vector<TObjectRef> refs) {
  // Higher indexes in a band are erased first, so no erase shifts an index still to come: {b,1}
  // and {b,3} erase 3, then 1. Dropping duplicates keeps one position from being erased twice,
  // which would remove its neighbour.
  std::sort(refs.begin(), refs.end(), [](const TObjectRef& a, const TObjectRef& b) {
    return a.band == b.band ? a.index > b.index : a.band < b.band;
  });
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
  for (const auto& ref : refs) {
    TReportBand* band = BandAt(definition, ref.band);
    if (band != nullptr && ref.index >= 0 && ref.index < static_cast<int>(band->objects.size())) {
      band->objects.erase(band->objects.begin() + ref.index);
    }
  }
}

TBandPath AddBand(TReportDefinition& definition, TReportBandType type, const TBandPath& near,
                  bool nested) {
  TReportBand band;
  band.type = type;
  band.keepWithNext = DefaultKeepWithNext(type);
  band.height = type == btData || type == btHeader || type == btFooter ? 60 : 150;
  if (type == btHeader || type == btFooter || (type == btData && nested)) {
    // The data band at or above near.
    TBandPath path = near;
    while (!path.empty()) {
      const TReportBand* candidate = BandAt(definition, path);
      if (candidate != nullptr && candidate->type == btData) {
        break;
      }
      path.pop_back();
    }
    TReportBand* parent = BandAt(definition, path);
    if (path.empty() || parent == nullptr) {
      return {};
    }
    auto& children = parent->children;
    // Headers go first and footers last. Example for nested data: children [header, data, footer,
    // footer] start at 4 and step back to 2.
    size_t at = type == btHeader ? 0 : children.size();
    if (type == btData) {
      // Nested data goes before the footers.
      while (at > 0 && children[at - 1].type == btFooter) {
        --at;
      }
    }
    children.insert(children.begin() + static_cast<long>(at), band);
    path.push_back(static_cast<int>(at));
    return path;
  }
  if (type != btData) {
    for (const auto& existing : definition.bands) {
      if (existing.type == type) {
        return {};
      }
    }
  }
  definition.bands.push_back(band);
  return {static_cast<int>(definition.bands.size()) - 1};
}

// A one-element path names a top-level band; a longer one names a child of the band at its prefix.
// An unresolved parent or an out-of-range index removes nothing. Otherwise the band's children go
// with it and the paths of later siblings shift down.
void DeleteBand(TReportDefinition& definition, const TBandPath& path) {
  if (path.empty()) {
    return;
  }
  std::vector<TReportBand>* level = &definition.bands;
  if (path.size() > 1) {
    TBandPath parentPath(path.begin(), path.end() - 1);
    TReportBand* parent = BandAt(definition, parentPath);
    if (parent == nullptr) {
      return;
    }
    level = &parent->children;
  }
  const int index = path.back();
  if (index >= 0 && index < static_cast<int>(level->size())) {
    level->erase(level->begin() + index);
  }
}

void EnsureDesignable(TReportDefinition& definition) {
  if (definition.bands.empty()) {
    TReportBand title;
    title.type = btReportTitle;
    title.height = 200;
    definition.bands.push_back(title);
  }
}

// A grid of 1 or less returns the value as is, which avoids dividing by zero. lround rounds halves
// away from zero: with grid 10, 37 and 35 give 40, and -15 gives -20.
int Snap(int value, int grid) {
  if (grid <= 1) {
    return value;
  }
  return static_cast<int>(std::lround(value / static_cast<double>(grid))) * grid;
}
