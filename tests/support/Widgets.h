#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

// A widget of a window by its object name, as the windows name their
// controls. A missing one, or a name that more than one control of the
// window has, fails the test (and ends it with an exception, so that the
// lines after it do not run on nothing or on the wrong control).
template <typename T>
T& Child(const QObject& parent, const char* name) {
  const QList<T*> found = parent.findChildren<T*>(QString::fromLatin1(name));
  if (found.size() != 1) {
    ADD_FAILURE() << (found.isEmpty() ? "no " : "more than one ") << name;
    throw std::runtime_error(name);
  }
  return *found.first();
}

template <typename T>
T& Child(const QObject& parent, const QString& name) {
  return Child<T>(parent, name.toLatin1().constData());
}
