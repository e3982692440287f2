#pragma once

#include <QDialog>

#include <optional>

class QPushButton;
class QWidget;
class TKuvoListView;
class TKuvoLocalSettings;
class TReports;

// The template chooser every printout opens first ("Tulostusmallin
// valinta"): the templates of one kind, the built-ins first and then the
// user's in the order they were made; OK (also Enter or a double-click on
// the list) or Peruuta. 400 x 300 pixels, centred on the window it belongs
// to. The program creates one and reuses it.
class TFormReportSelection : public QDialog {
  Q_OBJECT

public:
  explicit TFormReportSelection(QWidget* parent = nullptr);

  // Lists the kind's templates, selects the position remembered under the
  // kind's "SelectedReport" local setting (position 0 when that template
  // no longer exists) and shows the window modally. The selected position
  // is remembered again however the window closes, Cancel included. The
  // chosen list position for OK, nothing for Cancel.
  std::optional<int> ChooseTemplate(const TReports& reports, TKuvoLocalSettings& settings,
                                    const QString& kind);

protected:
  void showEvent(QShowEvent* event) override;

private:
  TKuvoListView* m_listBoxReports;
  QWidget* m_panelBottom;
  QPushButton* m_button1;
  QPushButton* m_button2;
};

// The program's one template chooser, created on first use over the active
// window.
TFormReportSelection& ReportSelectionForm();

// ChooseTemplate on the given chooser (by default the program's one).
std::optional<int> ChooseTemplate(const TReports& reports, TKuvoLocalSettings& settings,
                                  const QString& kind,
                                  TFormReportSelection& form = ReportSelectionForm());
