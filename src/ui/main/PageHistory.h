#pragma once

#include "ui/main/PageNumber.h"

#include <QList>

// The pages shown before the current one, most recent last. It holds at
// most kMaxEntries pages: a push beyond that drops the oldest.
class TPageHistory {
public:
  static constexpr int kMaxEntries = 100;

  void Push(TPageNumber page) {
    m_pages.append(page);
    while (m_pages.size() > kMaxEntries) {
      m_pages.removeFirst();
    }
  }

  // Takes the most recent page off; `whenEmpty` when there is none.
  TPageNumber Pop(TPageNumber whenEmpty) {
    return m_pages.isEmpty() ? whenEmpty : m_pages.takeLast();
  }

  // Takes pages off until the given page has been taken off, or the
  // history is empty (a breadcrumb going back to an earlier page).
  void PopThrough(TPageNumber page) {
    while (!m_pages.isEmpty() && m_pages.takeLast() != page) {
    }
  }

  bool IsEmpty() const { return m_pages.isEmpty(); }
  int Count() const { return static_cast<int>(m_pages.size()); }
  const QList<TPageNumber>& Pages() const { return m_pages; }

private:
  QList<TPageNumber> m_pages;
};
