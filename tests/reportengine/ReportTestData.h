#pragma once

#include "reportengine/Report.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// In-memory datasets for report tests: each has a cursor and a row count
// that may depend on other cursors (details of the current master).
class TTestData {
public:
  struct TTable {
    std::function<int()> count;
    int cursor = 0;
    int firsts = 0;  // how many times First was called
  };

  // Registers a dataset on the report.
  TTable& Add(TReport& report, const QString& name, std::function<int()> count) {
    auto table = std::make_shared<TTable>();
    table->count = std::move(count);
    m_tables[name] = table;
    TReportDataset dataset;
    dataset.first = [table] {
      table->cursor = 0;
      ++table->firsts;
    };
    dataset.next = [table] { ++table->cursor; };
    dataset.eof = [table] { return table->cursor >= table->count(); };
    report.SetDataset(name, dataset);
    return *table;
  }

  TTable& Add(TReport& report, const QString& name, int count) {
    return Add(report, name, [count] { return count; });
  }

  int Cursor(const QString& name) const { return m_tables.at(name)->cursor; }
  const TTable& Table(const QString& name) const { return *m_tables.at(name); }

private:
  std::map<QString, std::shared_ptr<TTable>> m_tables;
};

// Definition builders.
inline TReportBand MakeBand(TReportBandType type, int height, const QString& dataset = QString()) {
  TReportBand band;
  band.type = type;
  band.height = height;
  band.dataset = dataset;
  band.keepWithNext = DefaultKeepWithNext(type);
  return band;
}

inline TReportObject MakeText(const QString& name, int x, int y, int width, int height,
                              const QString& text, bool grow = false) {
  TReportObject object;
  object.kind = okText;
  object.name = name;
  object.x = x;
  object.y = y;
  object.width = width;
  object.height = height;
  object.text = text;
  object.grow = grow;
  return object;
}

// The texts of a page's text items, in item order.
inline QStringList PageTexts(const TPreparedReport& report, int page) {
  QStringList texts;
  const auto& prepared = report.pages[static_cast<size_t>(page)];
  for (const auto& item : prepared.items) {
    if (item.kind == pkText) {
      texts.append(prepared.texts[static_cast<size_t>(item.ref)]);
    }
  }
  return texts;
}

// The first text item whose text equals the given text; nullptr if none.
inline const TPreparedItem* FindText(const TPreparedReport& report, int page, const QString& text) {
  const auto& prepared = report.pages[static_cast<size_t>(page)];
  for (const auto& item : prepared.items) {
    if (item.kind == pkText && prepared.texts[static_cast<size_t>(item.ref)] == text) {
      return &item;
    }
  }
  return nullptr;
}
