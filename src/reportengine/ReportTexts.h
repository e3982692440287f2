#pragma once

#include <QCoreApplication>
#include <QString>

// The engine's user-visible texts are Finnish in the source and translated
// through the installed translator, which looks them up by their Finnish
// text (the catalogue holds a plain entry for each).
inline QString RptTr(const char* text) {
  return QCoreApplication::translate("ReportEngine", text);
}
