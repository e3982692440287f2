#pragma once

#include "reportdesigner/DesignerModel.h"
#include "reportengine/ReportModel.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QGraphicsView;
class QLabel;
class QTreeWidget;
class QUndoStack;
class TDesignerProperties;
class TDesignerScene;
class TReport;

// What the program answers when the user closes the designer with unsaved
// changes: keep the changes (the designer puts them into the report and
// closes without asking further; the program stores the report), throw
// them away and close, or stay in the designer.
enum TDesignerCloseAnswer { dcaSave, dcaDiscard, dcaStay };
using TDesignerCloseHandler = std::function<TDesignerCloseAnswer()>;

// The visual designer of a report definition: the page with its bands,
// objects moved and sized with the mouse or the keyboard on a millimetre
// grid, a property panel, bands bound to datasets, variables inserted from
// the definition's catalogue, undo and redo.
class TReportDesigner : public QDialog {
  Q_OBJECT

public:
  // Edits a copy of the report's definition; the report gets it back when
  // the user saves, or answers dcaSave on closing.
  explicit TReportDesigner(TReport& report, QWidget* parent = nullptr);
  ~TReportDesigner() override;

  // Opens the designer modally on the report. True when the report's
  // definition was replaced with the edited one.
  static bool Design(TReport& report, QWidget* parent = nullptr);

  // The handler asked on closing with unsaved changes, for every designer
  // opened afterwards; answers the one it replaces. Without a handler the
  // designer asks the user itself.
  static TDesignerCloseHandler SetCloseHandler(TDesignerCloseHandler handler);

  const TReportDefinition& Definition() const { return m_definition; }
  bool IsModified() const;
  bool Saved() const { return m_saved; }
  QUndoStack* UndoStack() const { return m_undo; }
  TDesignerScene* Scene() const { return m_scene; }
  QGraphicsView* View() const { return m_view; }
  TDesignerProperties* Properties() const { return m_properties; }

  // Selection.
  void SelectObjects(const std::vector<TObjectRef>& refs);
  void SelectBand(const TBandPath& path);
  // Selects the first object of that name; false when there is none.
  bool SelectObjectNamed(const QString& name);
  std::vector<TObjectRef> SelectedObjects() const;

  // Edits, each one undoable step (merged with the previous one when the
  // merge key is the same and not empty).
  void Edit(const QString& text, const QString& mergeKey,
            const std::function<void(TReportDefinition&)>& change);
  // Moves (or, with resize, sizes) the selected objects by a number of model
  // units.
  void NudgeSelection(int dx, int dy, bool resize);
  void DeleteSelection();
  TObjectRef AddNewObject(TReportObjectKind kind);
  void AddNewBand(TReportBandType type, bool nested = false);
  // Puts "[name]" into the selected text, or a new text object.
  void InsertVariable(const QString& name);

  // Puts the definition into the report and marks it saved.
  void Save();
  // Shows the report as it would print, with names that get no value shown
  // in brackets. An error the preparation raises (a dataset or value that
  // cannot be read) goes on to the caller; the report has its own
  // definition back either way.
  void Preview();

  // Closing (Esc, the window's close button, "Sulje"): asks about unsaved
  // changes first.
  void reject() override;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildUi();
  void BuildToolBar(class QToolBar* bar);
  void BuildVariables();
  void Rebuild(bool properties);
  void ApplyDefinition(const TReportDefinition& definition);
  void SelectionChanged();
  void SetZoom(double unitsToPixels);
  void FitWidth();
  void UpdateTitle();
  void ShowStatus();
  bool CanClose();

  TReport& m_report;
  TReportDefinition m_definition;
  TDesignerCloseHandler m_closeHandler;
  QUndoStack* m_undo = nullptr;
  TDesignerScene* m_scene = nullptr;
  QGraphicsView* m_view = nullptr;
  TDesignerProperties* m_properties = nullptr;
  QTreeWidget* m_variables = nullptr;
  QComboBox* m_zoomBox = nullptr;
  QLabel* m_status = nullptr;
  std::vector<TObjectRef> m_selected;
  TBandPath m_selectedBand;
  bool m_rebuilding = false;
  bool m_editingFromPanel = false;
  bool m_saved = false;
  bool m_closing = false;
  double m_scale = 0.0;
};
