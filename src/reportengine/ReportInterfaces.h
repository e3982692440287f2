#pragma once

#include "reportengine/ReportModel.h"
#include "reportengine/ReportValue.h"

#include <QImage>
#include <QString>

#include <functional>

// How the program feeds a report: datasets, values by name and a hook
// before each object is output. Exceptions thrown from any of them end the
// preparation and reach the caller of TReport::Prepare unchanged.

// A dataset the engine walks through: First moves to the first record,
// Next to the following one, and Eof is true when there is no current
// record. A band's dataset is started again (First) for every row of the
// band it is nested in.
struct TReportDataset {
  std::function<void()> first;
  std::function<void()> next;
  std::function<bool()> eof;
};

// Called with a name from a text's brackets and an empty value: the program
// stores text, an integer or a boolean, or leaves it empty (the name then
// prints nothing, or "[Name]" in the designer's preview).
using TReportValueHandler = std::function<void(const QString& name, TReportValue& value)>;

// One object about to be output, as the hook sees it. Changes apply to this
// output only; the definition stays as designed.
class TReportObjectOutput {
public:
  TReportObjectOutput(const TReportObject& object, const QImage& picture)
      : m_object(object), m_picture(picture) {}

  const QString& Name() const { return m_object.name; }
  TReportObjectKind Kind() const { return m_object.kind; }
  const TReportObject& Definition() const { return m_object; }

  // Pictures: what will print (the designed picture unless changed).
  const QImage& Picture() const { return m_picture; }
  void SetPicture(const QImage& picture) { m_picture = picture; }
  // Loads the picture from encoded bytes (PNG, BMP, JPEG ...); false, with
  // the picture cleared, when they cannot be decoded.
  bool LoadPicture(const QByteArray& bytes);
  void ClearPicture() { m_picture = QImage(); }

  // Leaves the object out of this output.
  void SetVisible(bool visible) { m_visible = visible; }
  bool Visible() const { return m_visible; }

private:
  const TReportObject& m_object;
  QImage m_picture;
  bool m_visible = true;
};

using TReportObjectHook = std::function<void(TReportObjectOutput& object)>;
