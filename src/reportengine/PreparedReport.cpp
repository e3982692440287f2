/*
 * Estimates a prepared report's memory use and extracts the plain text of a page. PageText
 * collects one page's text items, groups them into lines by baseline and places them in columns by
 * x. It then removes the indentation that all lines share.
 */
#include "reportengine/PreparedReport.h"

#include <algorithm>
#include <cmath>

namespace {

// Plain text columns: one character per two millimetres.
constexpr double kUnitsPerColumn = 20.0;

}  // namespace

std::size_t TPreparedReport::PageBytes() const {
  // An estimate from capacities, so reserved but unused room counts too. Each non-empty text adds
  // 24 bytes plus two per UTF-16 character.
  std::size_t bytes = sizeof(TPreparedPage) * pages.capacity();
  for (const auto& page : pages) {
    bytes += page.items.capacity() * sizeof(TPreparedItem);
    bytes += page.texts.capacity() * sizeof(QString);
    for (const auto& text : page.texts) {
      // The shared text block: a header and the characters.
      bytes += text.isEmpty() ? 0 : 24 + static_cast<std::size_t>(text.capacity()) * 2;
    }
  }
  bytes += rows.capacity() * sizeof(TPreparedRow);
  return bytes;
}

std::size_t TPreparedReport::ImageBytes() const {
  std::size_t bytes = 0;
  for (const auto& image : images) {
    bytes += static_cast<std::size_t>(image.sizeInBytes());
  }
  return bytes;
}

QString TPreparedReport::PageText(int pageIndex) const {
  if (pageIndex < 0 || pageIndex >= PageCount()) {
    return QString();
  }
  const TPreparedPage& page = pages[static_cast<size_t>(pageIndex)];
  std::vector<const TPreparedItem*> texts;
  for (const auto& item : page.items) {
    if (item.kind == pkText) {
      texts.push_back(&item);
    }
  }
  // Lines by baseline, then left to right.
  const auto baseline = [&](const TPreparedItem* item) {
    return item->y + styles[item->style].ascent;
  };
  std::stable_sort(texts.begin(), texts.end(), [&](const TPreparedItem* a, const TPreparedItem* b) {
    return baseline(a) < baseline(b);
  });
  QString result;
  size_t i = 0;
  while (i < texts.size()) {
    const double lineBaseline = baseline(texts[i]);
    // A line holds the run of items whose baseline is at most the tolerance below the first
    // item's. With h 50 the tolerance is 25, so baselines 1000 and 1020 share a line and 1030
    // starts the next.
    const double tolerance = std::max(1.0, texts[i]->h / 2.0);
    size_t end = i;
    while (end < texts.size() && baseline(texts[end]) - lineBaseline <= tolerance) {
      ++end;
    }
    std::vector<const TPreparedItem*> line(texts.begin() + static_cast<long>(i),
                                           texts.begin() + static_cast<long>(end));
    std::stable_sort(line.begin(), line.end(),
                     [](const TPreparedItem* a, const TPreparedItem* b) { return a->x < b->x; });
    QString text;
    for (const TPreparedItem* item : line) {
      // The column is x divided by 20, rounded, so x 200 starts at column 10 unless the text
      // already reaches past it. Items on a line are always parted by at least one space.
      const auto column = static_cast<qsizetype>(std::lround(item->x / kUnitsPerColumn));
      if (!text.isEmpty()) {
        text += QLatin1Char(' ');
      }
      while (text.size() < column) {
        text += QLatin1Char(' ');
      }
      text += page.texts[static_cast<size_t>(item->ref)];
    }
    result += text + QLatin1Char('\n');
    i = end;
  }
  // Drop the common indentation.
  QStringList lines = result.split(QLatin1Char('\n'));
  qsizetype indent = -1;
  for (const QString& line : lines) {
    if (line.trimmed().isEmpty()) {
      continue;
    }
    qsizetype spaces = 0;
    while (spaces < line.size() && line.at(spaces) == QLatin1Char(' ')) {
      ++spaces;
    }
    // The indent is the smallest leading-space count over non-blank lines; with 10 and 14, ten
    // spaces are cut from every line. The trailing newline survives as an empty last piece.
    indent = indent < 0 ? spaces : std::min(indent, spaces);
  }
  if (indent > 0) {
    for (QString& line : lines) {
      line.remove(0, std::min(indent, line.size()));
    }
  }
  return lines.join(QLatin1Char('\n'));
}
