#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>

// A widget of a window by its object name, as the windows name their
// controls. A missing one fails the test (and ends it with an exception,
// so that the lines after it do not run on nothing).
template <typename T>
T& Child(const QObject& parent, const char* name) {
  T* found = parent.findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) {
    ADD_FAILURE() << "no " << name;
    throw std::runtime_error(name);
  }
  return *found;
}

template <typename T>
T& Child(const QObject& parent, const QString& name) {
  return Child<T>(parent, name.toLatin1().constData());
}
