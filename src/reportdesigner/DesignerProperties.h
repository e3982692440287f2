#pragma once

#include "reportdesigner/DesignerModel.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QFormLayout;
class QLabel;
class QPlainTextEdit;
class QScrollArea;

// The property panel: one editor per property of the selected object, the
// selected band, or the page when nothing is selected. Every change is
// handed to the designer as an edit of the definition.
class TDesignerProperties : public QWidget {
  Q_OBJECT

public:
  // text names the change for undo; edits with the same merge key that
  // follow each other become one step.
  using TEdit = std::function<void(const QString& text, const QString& mergeKey,
                                   const std::function<void(TReportDefinition&)>& change)>;

  explicit TDesignerProperties(QWidget* parent = nullptr);

  void SetEditHandler(TEdit edit) { m_edit = std::move(edit); }
  // The datasets a data band can be bound to, and the caption shown for a
  // dataset's name.
  void SetDatasets(QStringList names, TDatasetCaption caption) {
    m_datasets = std::move(names);
    m_datasetCaption = std::move(caption);
  }

  // Shows the editors for an object (when valid), else a band (when the
  // path is not empty), else the page.
  void Show(const TReportDefinition& definition, const TObjectRef& object, const TBandPath& band);

  // Inserts text at the cursor of the text editor shown; false when none is.
  bool InsertText(const QString& text);
  // Puts the keyboard focus into the text editor, selecting nothing.
  bool FocusText();

private:
  void ShowObject(const TReportObject& object, const TObjectRef& ref);
  void ShowBand(const TReportBand& band, const TBandPath& path);
  void ShowPage(const TReportDefinition& definition);
  void Clear(const QString& heading);

  void AddHeading(const QString& text);
  void AddLength(const QString& label, int value, bool negative, const QString& key,
                 std::function<void(TReportDefinition&, int)> set);
  // A size in points.
  void AddPoints(const QString& label, double value, const QString& key,
                 std::function<void(TReportDefinition&, double)> set);
  void AddLine(const QString& label, const QString& value, const QString& key,
               std::function<void(TReportDefinition&, const QString&)> set);
  QPlainTextEdit* AddMemo(const QString& label, const QString& value, const QString& key,
                          std::function<void(TReportDefinition&, const QString&)> set);
  void AddCheck(const QString& label, bool value, const QString& key,
                std::function<void(TReportDefinition&, bool)> set);
  void AddChoice(const QString& label, const QStringList& items, int index, const QString& key,
                 std::function<void(TReportDefinition&, int)> set);
  void AddColor(const QString& label, const QColor& value, bool allowNone, const QString& key,
                std::function<void(TReportDefinition&, const QColor&)> set);
  void AddFont(const TReportFontSpec& font, const TObjectRef& ref);
  void AddFrame(const TReportObject& object, const TObjectRef& ref);
  void AddPicture(const TObjectRef& ref);
  void AddNote(const QString& text);

  void Edit(const QString& text, const QString& key,
            const std::function<void(TReportDefinition&)>& change);

  TEdit m_edit;
  QStringList m_datasets;
  TDatasetCaption m_datasetCaption = DatasetNameAsCaption;
  QLabel* m_title = nullptr;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_content = nullptr;
  QFormLayout* m_form = nullptr;
  QPlainTextEdit* m_textEditor = nullptr;
};
