#pragma once

#include "ui/controls/KuvoControls.h"
#include "ui/visits/BodyCharts.h"

#include <array>

class QCheckBox;
class QPushButton;
class QRadioButton;

// The pictures field of the visit editor: at the left the drawing controls
// (the check group "Kuvat" choosing which of the three pictures are shown,
// the colour button "Piirtoväri" and the modes "Piirrä" and "Pyyhi"), then
// the chosen pictures in check-item order, each with "Tyhjennä" under it.
// The pictures stand side by side when they fit in the visible width,
// otherwise one under another.
class TVisitPictures : public TKuvoPanel {
  Q_OBJECT

public:
  explicit TVisitPictures(QWidget* parent = nullptr);

  TBodyChartArea* Area(TBodyChart chart) const { return m_areas[chart]; }
  QCheckBox* CheckBoxImage(TBodyChart chart) const { return m_checks[chart]; }
  QPushButton* ButtonClear(TBodyChart chart) const { return m_clearButtons[chart]; }
  QPushButton* ButtonDrawColor() const { return m_buttonDrawColor; }
  QRadioButton* RadioButtonDraw() const { return m_radioDraw; }
  QRadioButton* RadioButtonErase() const { return m_radioErase; }

  // The check marks; setting them emits nothing.
  bool Chosen(TBodyChart chart) const;
  void SetChosen(const std::array<bool, kBodyChartCount>& chosen);

  QColor PenColor() const { return m_penColor; }
  void SetPenColor(const QColor& colour);

  // True while a stroke runs on any picture.
  bool StrokeInProgress() const;

  // Whether the chosen pictures fit side by side in the visible width of
  // the scrolling area the panel stands in.
  bool FitsSideBySide(int visibleWidth) const;
  // Places the drawing controls and the chosen pictures and sizes the
  // panel; the other pictures are hidden.
  void Arrange(bool sideBySide);
  bool SideBySide() const { return m_sideBySide; }

signals:
  // The user changed a check mark of "Kuvat".
  void ChoiceChanged();
  // The user pressed "Piirtoväri".
  void DrawColorClicked();

private:
  QWidget* ChartPanel(TBodyChart chart) const { return m_chartPanels[chart]; }

  QWidget* m_controls;
  std::array<QCheckBox*, kBodyChartCount> m_checks{};
  QPushButton* m_buttonDrawColor;
  QRadioButton* m_radioDraw;
  QRadioButton* m_radioErase;
  std::array<QWidget*, kBodyChartCount> m_chartPanels{};
  std::array<TBodyChartArea*, kBodyChartCount> m_areas{};
  std::array<QPushButton*, kBodyChartCount> m_clearButtons{};
  QColor m_penColor = Qt::black;
  bool m_sideBySide = true;
};
