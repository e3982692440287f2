#pragma once

#include "reportdesigner/ReportPreviewView.h"
#include "reportengine/PreparedReport.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;
class TReport;

// The preview window: the pages of a prepared report with zoom (page width,
// whole page, percentages), page navigation, text search with highlight,
// printing through the system's print dialog, saving through the export
// filters, and close.
class TReportPreview : public QDialog {
  Q_OBJECT

public:
  // The report must outlive the window.
  explicit TReportPreview(const TPreparedReport& report, QWidget* parent = nullptr);
  ~TReportPreview() override;

  // Prepares the report and shows its pages in a modal preview window.
  // False when the preparation fails (the reason is the report's
  // PrepareError; nothing is shown). Exceptions from the program's
  // callbacks propagate. saveName is the file name "Tallenna" offers
  // (without folder and extension); empty: the report's title.
  static bool Preview(TReport& report, QWidget* parent = nullptr,
                      const QString& saveName = QString());

  // The name "Tallenna" offers; empty gives the report's title, or
  // "Tuloste" for a report without one.
  void SetSaveName(const QString& name);
  // The file the save dialog starts with: the name as a PDF file in the
  // user's documents folder (the home folder when there is none). Path
  // separators in the name become "_".
  QString SavePath() const;

  // The save dialog's filter list: "Adobe Acrobat PDF  (*.pdf)" first, then
  // the text, HTML and CSV filters, separated by ";;".
  static QString SaveDialogFilters();

  TReportPreviewView* View() const { return m_view; }

  // The screen area a window of the parent's (or the primary) screen may
  // take.
  static QRect ScreenArea(QWidget* parent);

  // Marks every place the text occurs (any letter case) and shows the
  // first; answers the number of places.
  int Find(const QString& text);
  void FindNext();
  void FindPrevious();
  int CurrentHit() const { return m_currentHit; }

  // Writes the report through the filter named by the dialog text (or the
  // file's extension; PDF when neither tells), adding the filter's
  // extension when the name has none. Failures are shown to the user.
  bool SaveToFile(const QString& fileName, const QString& dialogFilter = QString());

public slots:
  void Print();
  void Save();

private:
  void BuildToolBar();
  void UpdatePageControls(int page);
  void UpdateZoomControl();
  void ZoomChosen(int index);
  void SearchChanged();
  void ShowHit(int index);

  const TPreparedReport& m_report;
  TReportPreviewView* m_view = nullptr;
  QSpinBox* m_pageBox = nullptr;
  QLabel* m_pageCount = nullptr;
  QComboBox* m_zoomBox = nullptr;
  QLineEdit* m_searchEdit = nullptr;
  QLabel* m_searchResult = nullptr;
  QToolButton* m_firstButton = nullptr;
  QToolButton* m_previousButton = nullptr;
  QToolButton* m_nextButton = nullptr;
  QToolButton* m_lastButton = nullptr;
  QString m_saveName;
  std::vector<TPreviewHighlight> m_hits;
  int m_currentHit = -1;
  QString m_searchedText;
};
