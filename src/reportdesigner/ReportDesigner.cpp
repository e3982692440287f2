/*
 * A modal dialog that edits a private copy of a report's definition, with a variables tree, a
 * graphics scene and a properties panel side by side under a toolbar. Every change goes through
 * Edit: mouse drags reported by the scene's callbacks, arrow keys, toolbar actions and the
 * properties panel. Edit applies a lambda to a copy of the definition and, when the copy differs,
 * pushes a command that gets ApplyDefinition as the way to install a definition. ApplyDefinition
 * drops selected things that no longer exist and rebuilds the scene from the definition. The
 * selection is kept in m_selected and m_selectedBand; an edit's lambda may set them, and the
 * rebuild then shows them. Save writes the copy back to the report and marks the undo stack clean,
 * which drives the title's star and the question asked on close.
 */
#include "reportdesigner/ReportDesigner.h"

#include "foundation/Guarded.h"
#include "foundation/UserInteraction.h"
#include "reportdesigner/DesignerCommand.h"
#include "reportdesigner/DesignerProperties.h"
#include "reportdesigner/DesignerScene.h"
#include "reportdesigner/ReportPreview.h"
#include "reportdesigner/ToolBar.h"
#include "reportengine/Report.h"
#include "reportengine/ReportFonts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, so every designer shares one handler. Each designer copies it in its
// constructor, so SetCloseHandler affects only designers constructed after the call.
TDesignerCloseHandler& GlobalCloseHandler() {
  static TDesignerCloseHandler handler;
  return handler;
}

// The engine's own names offered beside the definition's catalogue.
struct TEngineVariable {
  // The name is what gets inserted, in brackets; the description is shown after a dash in the tree
  // and passes through tr.
  const char* name;
  const char* description;
};

constexpr TEngineVariable kEngineVariables[] = {
    {"DATE", "Tulostuspäivä"},
    {"PAGE#", "Sivun numero"},
    {"TOTALPAGES", "Sivujen määrä"},
    {"LINE#", "Rivin numero tietokaistassa"},
};

// The combo box items follow this array's order, so a combo index is an index into it. A percent
// of 0 marks the fit-to-width entry.
constexpr struct {
  const char* caption;
  double percent;
} kZooms[] = {{"Sivun leveys", 0}, {"50 %", 50},   {"75 %", 75},  {"100 %", 100},
              {"125 %", 125},      {"150 %", 150}, {"200 %", 200}};

// Names a set of object refs as one string. For example, band path {0, 2} with index 3 gives
// "0.2.3;". Edit gets it as the merge key, so repeated nudges of the same objects share a key.
QString RefsKey(const std::vector<TObjectRef>& refs) {
  QString key;
  for (const auto& ref : refs) {
    for (int index : ref.band) {
      key += QString::number(index) + QLatin1Char('.');
    }
    key += QString::number(ref.index) + QLatin1Char(';');
  }
  return key;
}

}  // namespace

// The order matters: fonts are registered and the definition is made designable before any UI
// exists. The undo stack is created before BuildUi, whose toolbar connects to it. Rebuild(true)
// then fills the scene and the panel. The width is capped at 1400 pixels or 95 % of the screen.
// FitWidth is deferred to the event loop so that the viewport has its laid-out width.
TReportDesigner::TReportDesigner(TReport& report, QWidget* parent)
    : QDialog(parent), m_report(report), m_definition(report.Definition()) {
  RegisterReportFonts();
  EnsureDesignable(m_definition);
  m_closeHandler = GlobalCloseHandler();
  m_undo = new QUndoStack(this);
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  BuildUi();
  // The title's star follows the stack's clean state.
  connect(m_undo, &QUndoStack::cleanChanged, this, Guarded([this] { UpdateTitle(); }));
  Rebuild(true);
  const QRect screen = TReportPreview::ScreenArea(parent);
  resize(std::min(1400, screen.width() * 95 / 100), screen.height() * 92 / 100);
  QTimer::singleShot(0, this, Guarded([this] { FitWidth(); }));
}

TReportDesigner::~TReportDesigner() {
  // The scene deletes its items when it goes; the selection they report
  // then is of no interest. The undo stack, a child, reports itself clean
  // while it is destroyed, after this part of the object is gone.
  disconnect(m_scene, nullptr, this, nullptr);
  disconnect(m_undo, nullptr, this, nullptr);
}

// Runs the dialog modally. It returns true if Save was called at any point, even when later
// changes were discarded, because m_saved is never reset.
bool TReportDesigner::Design(TReport& report, QWidget* parent) {
  TReportDesigner designer(report, parent);
  designer.exec();
  return designer.Saved();
}

// Returns the previous handler so that the caller can put it back.
TDesignerCloseHandler TReportDesigner::SetCloseHandler(TDesignerCloseHandler handler) {
  TDesignerCloseHandler previous = std::move(GlobalCloseHandler());
  GlobalCloseHandler() = std::move(handler);
  return previous;
}

// Modified means the stack is away from its clean index, so undoing back to the saved state counts
// as unmodified again.
bool TReportDesigner::IsModified() const {
  return !m_undo->isClean();
}

// Building ----------------------------------------------------------------------

void TReportDesigner::BuildUi() {
  // Top to bottom: the toolbar, a three-pane splitter (variables, view, properties) and a status
  // line.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new TKuvoToolBar(this);
  layout->addWidget(bar);

  auto* splitter = new QSplitter(Qt::Horizontal, this);
  layout->addWidget(splitter, 1);

  auto* left = new QWidget(splitter);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(6, 6, 0, 6);
  auto* variablesLabel = new QLabel(tr("Muuttujat"), left);
  QFont bold = variablesLabel->font();
  bold.setBold(true);
  variablesLabel->setFont(bold);
  leftLayout->addWidget(variablesLabel);
  m_variables = new QTreeWidget(left);
  m_variables->setHeaderHidden(true);
  m_variables->setToolTip(tr("Kaksoisnapsauta muuttujaa lisätäksesi sen valittuun tekstiin"));
  leftLayout->addWidget(m_variables, 1);
  auto* insert = new QPushButton(tr("Lisää tekstiin"), left);
  insert->setToolTip(tr("Lisää valittu muuttuja valittuun tekstiin tai uutena tekstinä"));
  leftLayout->addWidget(insert);
  // Only variable rows have a parent; clicks on category rows insert nothing.
  connect(insert, &QPushButton::clicked, this, Guarded([this] {
            const QTreeWidgetItem* item = m_variables->currentItem();
            if (item != nullptr && item->parent() != nullptr) {
              InsertVariable(item->data(0, Qt::UserRole).toString());
            }
          }));
  connect(m_variables, &QTreeWidget::itemDoubleClicked, this,
          Guarded([this](QTreeWidgetItem* item, int) {
            if (item->parent() != nullptr) {
              InsertVariable(item->data(0, Qt::UserRole).toString());
            }
          }));

  // The filters go on both widgets because wheel events arrive at the viewport and key presses at
  // the view; eventFilter handles each.
  m_scene = new TDesignerScene(this);
  m_view = new QGraphicsView(m_scene, splitter);
  m_view->setDragMode(QGraphicsView::RubberBandDrag);
  m_view->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  m_view->setViewportUpdateMode(QGraphicsView::SmartViewportUpdate);
  m_view->installEventFilter(this);
  m_view->viewport()->installEventFilter(this);
  m_view->setFocusPolicy(Qt::StrongFocus);

  m_properties = new TDesignerProperties(splitter);
  // One caption function serves both the panel and the scene's band tags, so they name datasets
  // alike.
  const TDatasetCaption datasetCaption = [this](const QString& name) {
    return m_report.DatasetCaption(name);
  };
  m_properties->SetDatasets(m_report.DatasetNames(), datasetCaption);
  m_scene->SetDatasetCaption(datasetCaption);
  // The flag brackets the Edit call so that ApplyDefinition rebuilds only the scene, not the panel
  // that started the edit.
  m_properties->SetEditHandler([this](const QString& text, const QString& key,
                                      const std::function<void(TReportDefinition&)>& change) {
    m_editingFromPanel = true;
    Edit(text, key, change);
    m_editingFromPanel = false;
  });

  // Only the middle pane, the view, takes extra width.
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 0);
  splitter->setSizes({200, 760, 340});

  m_status = new QLabel(this);
  m_status->setContentsMargins(8, 4, 8, 4);
  m_status->setWordWrap(true);
  layout->addWidget(m_status);

  BuildToolBar(bar);
  BuildVariables();

  // Scene positions become band-relative, rounded to whole units, snapped to the grid and clamped
  // at 0. A single moved object may change band. The test point is its vertical middle, but no
  // more than 20 units below its top. For a top at 1000 and a height of 60, the middle 1030 is
  // capped to 1020, and the band holding y 1020 becomes the target. If no band is there, the
  // object keeps its own band. MoveObject returns the object's new ref, so the selection follows
  // it.
  m_scene->onMoved = [this](const std::vector<TDesignerScene::TMove>& moves) {
    Edit(tr("Siirrä"), QString(), [this, moves](TReportDefinition& d) {
      // One object may change band; several move within their own bands.
      std::vector<TObjectRef> selected;
      for (const auto& move : moves) {
        TBandPath band = move.ref.band;
        if (moves.size() == 1) {
          const TReportObject* object = ObjectAt(d, move.ref);
          const double middle = move.position.y() + std::max(0, object->height) / 2.0;
          const TBandPath under = m_scene->BandAtY(std::min(middle, move.position.y() + 20.0));
          if (!under.empty()) {
            band = under;
          }
        }
        const QPointF origin = m_scene->BandOrigin(band);
        const int x = std::max(
            0,
            Snap(static_cast<int>(std::lround(move.position.x() - origin.x())), m_scene->Grid()));
        const int y = std::max(
            0,
            Snap(static_cast<int>(std::lround(move.position.y() - origin.y())), m_scene->Grid()));
        selected.push_back(MoveObject(d, move.ref, band, x, y));
      }
      m_selected = selected;
    });
  };
  // The box is in scene units; only its corner is made band-relative. x and y are clamped at 0.
  // The size is only rounded, not clamped or snapped, so a line's vector keeps its sign.
  m_scene->onResized = [this](const TObjectRef& ref, const QRectF& box) {
    Edit(tr("Muuta kokoa"), QString(), [this, ref, box](TReportDefinition& d) {
      TReportObject* object = ObjectAt(d, ref);
      if (object == nullptr) {
        return;
      }
      const QPointF origin = m_scene->BandOrigin(ref.band);
      object->x = std::max(0, static_cast<int>(std::lround(box.left() - origin.x())));
      object->y = std::max(0, static_cast<int>(std::lround(box.top() - origin.y())));
      object->width = static_cast<int>(std::lround(box.width()));
      object->height = static_cast<int>(std::lround(box.height()));
    });
  };
  // The height is capped at the page body height, and the resized band becomes the selection.
  m_scene->onBandResized = [this](const TBandPath& path, int height) {
    Edit(tr("Kaistan korkeus"), QString(), [path, height, this](TReportDefinition& d) {
      TReportBand* band = BandAt(d, path);
      if (band != nullptr) {
        band->height = std::min(height, d.page.BodyHeight());
      }
      m_selected.clear();
      m_selectedBand = path;
    });
  };
  // Selecting rebuilds the scene and panel with just this object, and then the panel's text editor
  // takes focus.
  m_scene->onDoubleClicked = [this](const TObjectRef& ref) {
    SelectObjects({ref});
    m_properties->FocusText();
  };
  connect(m_scene, &QGraphicsScene::selectionChanged, this,
          Guarded([this] { SelectionChanged(); }));
}

void TReportDesigner::BuildToolBar(QToolBar* bar) {
  // Makes a toolbar action whose tooltip names its shortcut in the platform's own text, as in "tip
  // (Ctrl+S)", when one is given. It returns the action so that undo and redo can be bound to the
  // stack.
  const auto action = [&](const char* icon, const QString& text, const QString& tip,
                          const QKeySequence& keys, auto slot) {
    QAction* a = bar->addAction(ToolIcon(QString::fromLatin1(icon)), text);
    a->setToolTip(keys.isEmpty() ? tip
                                 : tip + QStringLiteral(" (") +
                                       keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    a->setShortcut(keys);
    connect(a, &QAction::triggered, this, Guarded(slot));
    return a;
  };
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  action("save", tr("Tallenna"), tr("Tallenna muutokset tulostusmalliin"), QKeySequence::Save,
         [this] { Save(); });
  action("preview", tr("Esikatselu"), tr("Näytä, miltä tuloste näyttää"), QKeySequence(Qt::Key_F5),
         [this] { Preview(); });
  bar->addSeparator();
  QAction* undo = action("undo", tr("Kumoa"), tr("Kumoa edellinen muutos"), QKeySequence::Undo,
                         [this] { m_undo->undo(); });
  QAction* redo = action("redo", tr("Tee uudelleen"), tr("Tee kumottu muutos uudelleen"),
                         QKeySequence::Redo, [this] { m_undo->redo(); });
  // They start disabled; the stack's canUndo and canRedo signals enable them from then on.
  undo->setEnabled(false);
  redo->setEnabled(false);
  connect(m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
  connect(m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
  bar->addSeparator();

  auto* addLabel = new QLabel(tr("Lisää:"), bar);
  addLabel->setContentsMargins(4, 0, 2, 0);
  bar->addWidget(addLabel);
  // Object actions have no shortcut and add to the selected band through AddNewObject.
  const auto add = [&](const char* icon, const QString& text, const QString& tip,
                       TReportObjectKind kind) {
    action(icon, text, tip, QKeySequence(), [this, kind] { AddNewObject(kind); });
  };
  add("text", tr("Teksti"), tr("Lisää teksti valitulle kaistalle"), okText);
  add("picture", tr("Kuva"), tr("Lisää kuva valitulle kaistalle"), okPicture);
  add("line", tr("Viiva"), tr("Lisää vaakaviiva valitulle kaistalle"), okLine);
  add("rectangle", tr("Suorakulmio"), tr("Lisää suorakulmio valitulle kaistalle"), okRectangle);
  add("barcode", tr("Viivakoodi"), tr("Lisää viivakoodi (Code 128) valitulle kaistalle"),
      okBarcode);

  auto* bandButton = new QToolButton(bar);
  bandButton->setText(tr("Kaista"));
  bandButton->setIcon(ToolIcon(QStringLiteral("band")));
  bandButton->setToolTip(tr("Lisää kaista raporttiin"));
  bandButton->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(bandButton);
  // The nested flag is set only for data nested under the selected data band; AddBand interprets
  // it.
  const auto band = [&](const QString& text, TReportBandType type, bool nested) {
    connect(menu->addAction(text), &QAction::triggered, this,
            Guarded([this, type, nested] { AddNewBand(type, nested); }));
  };
  band(tr("Otsikko"), btReportTitle, false);
  band(tr("Sivun ylätunniste"), btPageHeader, false);
  band(tr("Tiedot"), btData, false);
  band(tr("Sisäkkäiset tiedot valitun tietokaistan alle"), btData, true);
  band(tr("Sarakeotsikot valitulle tietokaistalle"), btHeader, false);
  band(tr("Alatunniste valitulle tietokaistalle"), btFooter, false);
  band(tr("Yhteenveto"), btReportSummary, false);
  band(tr("Sivun alatunniste"), btPageFooter, false);
  bandButton->setMenu(menu);
  bar->addWidget(bandButton);
  action("delete", tr("Poista"), tr("Poista valitut objektit tai valittu kaista"), QKeySequence(),
         [this] { DeleteSelection(); });
  bar->addSeparator();

  // On, objects snap to whole millimetres and the grid is drawn. Off, the grid is 1, so moves only
  // round to whole units.
  QAction* grid = bar->addAction(ToolIcon(QStringLiteral("grid")), tr("Ruudukko"));
  grid->setCheckable(true);
  grid->setChecked(true);
  grid->setToolTip(tr("Kohdista objektit millimetrin ruudukkoon"));
  connect(grid, &QAction::toggled, this, Guarded([this](bool on) {
            m_scene->SetGrid(on ? kUnitsPerMm : 1);
            m_scene->SetShowGrid(on);
          }));
  m_zoomBox = new QComboBox(bar);
  m_zoomBox->setToolTip(tr("Suurennus (Ctrl+rulla)"));
  for (const auto& zoom : kZooms) {
    // The fit entry's caption goes through tr; the percentage captions are shown as they are.
    m_zoomBox->addItem(zoom.percent <= 0 ? tr("Sivun leveys") : QString::fromUtf8(zoom.caption));
  }
  connect(m_zoomBox, &QComboBox::activated, this, Guarded([this](int index) {
            if (kZooms[index].percent <= 0) {
              FitWidth();
            } else {
              // Logical DPI divided by units per inch gives pixels per model unit at 100 %, and
              // the percentage scales that.
              SetZoom(m_view->logicalDpiX() / kUnitsPerInch * kZooms[index].percent / 100.0);
            }
          }));
  bar->addWidget(m_zoomBox);

  auto* spacer = new QWidget(bar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  action("close", tr("Sulje"), tr("Sulje suunnittelija"), QKeySequence(), [this] { close(); });
}

// Catalogue categories become top-level rows with their variables as children. The engine's own
// names come last under a row of their own. Each child stores the bare name in UserRole, and that
// is what gets inserted, never the shown caption.
void TReportDesigner::BuildVariables() {
  m_variables->clear();
  for (const auto& category : m_definition.variables) {
    auto* top = new QTreeWidgetItem(m_variables, {category.name});
    for (const QString& name : category.variables) {
      auto* item = new QTreeWidgetItem(top, {name});
      item->setData(0, Qt::UserRole, name);
    }
  }
  auto* own = new QTreeWidgetItem(m_variables, {tr("Raportin omat")});
  for (const auto& variable : kEngineVariables) {
    const QString name = QLatin1String(variable.name);
    auto* item =
        new QTreeWidgetItem(own, {name + QStringLiteral(" – ") + tr(variable.description)});
    item->setData(0, Qt::UserRole, name);
  }
  m_variables->expandAll();
}

// State ------------------------------------------------------------------------

void TReportDesigner::Rebuild(bool properties) {
  // Build selects items itself, which emits selectionChanged. The flag makes SelectionChanged
  // ignore that emission so the model's selection is not overwritten mid-build.
  m_rebuilding = true;
  m_scene->Build(m_definition, m_selected, m_selectedBand);
  m_rebuilding = false;
  if (properties) {
    // The panel shows the one object when exactly one is selected, the band when none is, and
    // nothing when several are.
    m_properties->Show(m_definition, m_selected.size() == 1 ? m_selected.front() : TObjectRef(),
                       m_selected.empty() ? m_selectedBand : TBandPath());
  }
  UpdateTitle();
  ShowStatus();
}

// Installs a definition given by an undo command. It prunes refs that no longer resolve, and skips
// the panel when the panel itself made the edit.
void TReportDesigner::ApplyDefinition(const TReportDefinition& definition) {
  m_definition = definition;
  // Forget selected things that no longer exist.
  std::erase_if(m_selected,
                [this](const TObjectRef& ref) { return ObjectAt(m_definition, ref) == nullptr; });
  if (!m_selectedBand.empty() && BandAt(m_definition, m_selectedBand) == nullptr) {
    m_selectedBand.clear();
  }
  Rebuild(!m_editingFromPanel);
}

void TReportDesigner::Edit(const QString& text, const QString& mergeKey,
                           const std::function<void(TReportDefinition&)>& change) {
  // The change runs on a copy; an edit that changes nothing pushes no undo step.
  TReportDefinition after = m_definition;
  change(after);
  if (after == m_definition) {
    return;
  }
  // Selection changes made by the change itself are kept after the edit.
  auto* command = new TDefinitionCommand(
      text, m_definition, after, mergeKey,
      [this](const TReportDefinition& definition) { ApplyDefinition(definition); });
  // QUndoStack::push takes ownership of the command and runs its redo at once.
  m_undo->push(command);
}

// Carries a selection made with the mouse in the scene into the model. Only the panel and the
// status line are refreshed; the scene already shows the selection.
void TReportDesigner::SelectionChanged() {
  if (m_rebuilding) {
    return;
  }
  m_selected = m_scene->SelectedObjects();
  m_selectedBand = m_scene->SelectedBand();
  m_properties->Show(m_definition, m_selected.size() == 1 ? m_selected.front() : TObjectRef(),
                     m_selected.empty() ? m_selectedBand : TBandPath());
  ShowStatus();
}

void TReportDesigner::SelectObjects(const std::vector<TObjectRef>& refs) {
  m_selected = refs;
  // The first object's band becomes the selected band, so new objects go there.
  m_selectedBand = refs.empty() ? TBandPath() : refs.front().band;
  Rebuild(true);
}

void TReportDesigner::SelectBand(const TBandPath& path) {
  m_selected.clear();
  m_selectedBand = path;
  Rebuild(true);
}

// Bands are searched in layout order and the first object with the name wins; it returns false
// when no object has it.
bool TReportDesigner::SelectObjectNamed(const QString& name) {
  for (const TDesignBand& band : DesignBandLayout(m_definition)) {
    const TReportBand* found = BandAt(m_definition, band.path);
    for (size_t i = 0; i < found->objects.size(); ++i) {
      if (found->objects[i].name == name) {
        SelectObjects({{band.path, static_cast<int>(i)}});
        return true;
      }
    }
  }
  return false;
}

std::vector<TObjectRef> TReportDesigner::SelectedObjects() const {
  return m_selected;
}

// Edits ------------------------------------------------------------------------

void TReportDesigner::NudgeSelection(int dx, int dy, bool resize) {
  if (m_selected.empty()) {
    return;
  }
  const std::vector<TObjectRef> refs = m_selected;
  // The merge key is "move " or "size " plus the refs, so arrow presses on the same objects share
  // a key, and moving never shares one with resizing.
  Edit(resize ? tr("Muuta kokoa") : tr("Siirrä"),
       (resize ? QStringLiteral("size ") : QStringLiteral("move ")) + RefsKey(refs),
       [refs, dx, dy, resize](TReportDefinition& d) {
         for (const auto& ref : refs) {
           TReportObject* object = ObjectAt(d, ref);
           if (object == nullptr) {
             continue;
           }
           // A line's width and height form a vector and may go negative; for other kinds the size
           // stops at 0. Positions stop at 0 and are not snapped.
           if (resize) {
             const bool line = object->kind == okLine;
             object->width = line ? object->width + dx : std::max(0, object->width + dx);
             object->height = line ? object->height + dy : std::max(0, object->height + dy);
           } else {
             object->x = std::max(0, object->x + dx);
             object->y = std::max(0, object->y + dy);
           }
         }
       });
}

// Selected objects are deleted if there are any; the band is deleted only when no object is
// selected. The selection is cleared before the edit, because after a deletion an old index could
// resolve to a different object in the band.
void TReportDesigner::DeleteSelection() {
  if (!m_selected.empty()) {
    const std::vector<TObjectRef> refs = m_selected;
    m_selected.clear();
    Edit(tr("Poista"), QString(), [refs](TReportDefinition& d) { DeleteObjects(d, refs); });
    return;
  }
  if (!m_selectedBand.empty()) {
    const TBandPath path = m_selectedBand;
    m_selectedBand.clear();
    Edit(tr("Poista kaista"), QString(), [path](TReportDefinition& d) { DeleteBand(d, path); });
  }
}

// The object goes to the selected band while it still exists, otherwise to the first band in the
// layout. With no bands at all it returns an invalid ref and adds nothing. Sizes are model units;
// a line with height 0 is horizontal.
TObjectRef TReportDesigner::AddNewObject(TReportObjectKind kind) {
  TBandPath band = m_selectedBand;
  if (band.empty() || BandAt(m_definition, band) == nullptr) {
    const auto bands = DesignBandLayout(m_definition);
    if (bands.empty()) {
      return {};
    }
    band = bands.front().path;
  }
  TReportObject object;
  object.kind = kind;
  object.name = UniqueObjectName(m_definition, ObjectKindCaption(kind));
  switch (kind) {
    case okText:
      object.width = 500;
      object.height = 60;
      object.text = tr("Teksti");
      break;
    case okPicture:
      object.width = 300;
      object.height = 300;
      break;
    case okLine:
      object.width = 500;
      object.height = 0;
      break;
    case okRectangle:
      object.width = 400;
      object.height = 200;
      break;
    case okBarcode:
      object.width = 1050;
      object.height = 130;
      object.text = QStringLiteral("0123456789");
      break;
  }
  TObjectRef added;
  // added is captured by reference and set inside the lambda, which Edit runs before it returns.
  Edit(tr("Lisää %1").arg(ObjectKindCaption(kind).toLower()), QString(),
       [&, band, object](TReportDefinition& d) {
         added = AddObject(d, band, object);
         m_selected = {added};
         m_selectedBand = band;
       });
  // The panel now shows the new text object, so the user can type its text at once.
  if (kind == okText) {
    m_properties->FocusText();
  }
  return added;
}

// AddBand runs first on a throwaway copy to learn whether it can succeed. On failure, headers,
// footers and nested data get the need-a-data-band message, and other types get the already-exists
// message. Only then does Edit repeat the same call on its own copy.
void TReportDesigner::AddNewBand(TReportBandType type, bool nested) {
  TBandPath added;
  TReportDefinition after = m_definition;
  added = AddBand(after, type, m_selectedBand, nested);
  if (added.empty()) {
    m_status->setText(type == btHeader || type == btFooter || nested
                          ? tr("Valitse ensin tietokaista, jolle kaista lisätään.")
                          : tr("Raportissa on jo tällainen kaista."));
    return;
  }
  Edit(tr("Lisää kaista"), QString(), [&, type, nested](TReportDefinition& d) {
    added = AddBand(d, type, m_selectedBand, nested);
    m_selected.clear();
    m_selectedBand = added;
  });
}

// The variable becomes "[NAME]". With exactly one text or barcode object selected, the panel
// inserts it if InsertText succeeds. Otherwise a new text object is added and a second edit sets
// its text, which makes two undo steps.
void TReportDesigner::InsertVariable(const QString& name) {
  const QString text = QLatin1Char('[') + name + QLatin1Char(']');
  if (m_selected.size() == 1) {
    const TReportObject* object = ObjectAt(m_definition, m_selected.front());
    if (object != nullptr && (object->kind == okText || object->kind == okBarcode) &&
        m_properties->InsertText(text)) {
      return;
    }
  }
  const TObjectRef ref = AddNewObject(okText);
  if (!ref.IsValid()) {
    return;
  }
  Edit(tr("Lisää muuttuja"), QString(), [ref, text](TReportDefinition& d) {
    if (TReportObject* object = ObjectAt(d, ref)) {
      object->text = text;
    }
  });
}

// After this the title loses its star, and CanClose no longer asks.
void TReportDesigner::Save() {
  m_report.SetDefinition(m_definition);
  m_undo->setClean();
  m_saved = true;
  UpdateTitle();
}

// The report gets the edited definition and missing-value marking only for the preview. The scope
// guard restores the original definition and flag on every path out, including the error message.
void TReportDesigner::Preview() {
  const TReportDefinition original = m_report.Definition();
  const bool marked = m_report.MarkMissingValues();
  m_report.SetDefinition(m_definition);
  m_report.SetMarkMissingValues(true);
  const auto restore = qScopeGuard([this, &original, marked] {
    m_report.SetDefinition(original);
    m_report.SetMarkMissingValues(marked);
  });
  if (!TReportPreview::Preview(m_report, this)) {
    ShowMessage(m_report.PrepareError());
  }
}

// View -------------------------------------------------------------------------

void TReportDesigner::SetZoom(double unitsToPixels) {
  // The scale is pixels per model unit, kept between 0.05 and 10. The scene gets the inverse so
  // that handles keep a fixed screen size.
  m_scale = std::clamp(unitsToPixels, 0.05, 10.0);
  m_view->setTransform(QTransform::fromScale(m_scale, m_scale));
  m_scene->SetUnitsPerPixel(1.0 / m_scale);
  m_scene->update();
}

void TReportDesigner::FitWidth() {
  // An 8-pixel margin is left. A viewport of 50 pixels or less, or an empty scene, leaves the zoom
  // unchanged. The combo box shows the fit entry either way.
  const double width = m_view->viewport()->width() - 8;
  const double scene = m_scene->sceneRect().width();
  if (scene > 0 && width > 50) {
    SetZoom(width / scene);
    m_view->horizontalScrollBar()->setValue(m_view->horizontalScrollBar()->minimum());
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->minimum());
  }
  m_zoomBox->setCurrentIndex(0);
}

void TReportDesigner::UpdateTitle() {
  QString title = tr("Raporttisuunnittelija");
  if (!m_definition.title.isEmpty()) {
    title += QStringLiteral(" – ") + m_definition.title;
  }
  if (IsModified()) {
    title += QStringLiteral(" *");
  }
  setWindowTitle(title);
}

// The warning about unknown datasets takes precedence over the usage hints. It is checked only
// when the report offers any datasets, and each unknown name is listed once.
void TReportDesigner::ShowStatus() {
  // Bands bound to datasets the program does not offer print nothing.
  const QStringList known = m_report.DatasetNames();
  QStringList unknown;
  if (!known.isEmpty()) {
    ForEachBand(m_definition.bands, [&](const TReportBand& band, int) {
      if (band.type == btData && !band.dataset.isEmpty() && !known.contains(band.dataset) &&
          !unknown.contains(band.dataset)) {
        unknown.append(band.dataset);
      }
    });
  }
  if (!unknown.isEmpty()) {
    m_status->setText(tr("Huom: tietojoukkoa %1 ei ole, joten sen kaista ei tulostu.")
                          .arg(unknown.join(QStringLiteral(", "))));
    return;
  }
  if (!m_selected.empty()) {
    m_status->setText(
        tr("Siirrä valittua hiirellä tai nuolinäppäimillä (Ctrl+nuoli 0,1 mm). "
           "Koko muuttuu reunojen kahvoista tai Shift+nuolilla. Delete poistaa."));
  } else {
    m_status->setText(
        tr("Valitse objekti tai kaista napsauttamalla. Muuttujan saa tekstiin "
           "kaksoisnapsauttamalla sitä vasemmalla. Kaistan korkeutta muutetaan "
           "vetämällä sen alareunasta."));
  }
}

// Closing ----------------------------------------------------------------------

bool TReportDesigner::CanClose() {
  // An unmodified designer closes without asking. The handler copied at construction answers when
  // set; otherwise a message box asks, and Cancel or dismissing it means stay.
  if (!IsModified()) {
    return true;
  }
  TDesignerCloseAnswer answer = dcaStay;
  if (m_closeHandler) {
    answer = m_closeHandler();
  } else {
    const auto button = QMessageBox::question(
        this, tr("Raporttisuunnittelija"), tr("Tallennetaanko muutokset?"),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    answer = button == QMessageBox::Yes  ? dcaSave
             : button == QMessageBox::No ? dcaDiscard
                                         : dcaStay;
  }
  switch (answer) {
    case dcaSave:
      Save();
      return true;
    case dcaDiscard:
      return true;
    case dcaStay:
      break;
  }
  return false;
}

// m_closing is set before QDialog::reject, so a second reject during the close does not ask again.
void TReportDesigner::reject() {
  if (!m_closing && !CanClose()) {
    return;
  }
  m_closing = true;
  QDialog::reject();
}

void TReportDesigner::closeEvent(QCloseEvent* event) {
  // QDialog turns the close into reject(), which asks.
  QDialog::closeEvent(event);
}

// Ctrl+wheel zooms by 1.15 per step, so a scale of 1.0 goes to 1.15 and then 1.3225; the combo box
// is not updated. Arrow keys move the selection 1 mm, or 1 unit with Ctrl, and Shift makes them
// resize instead. With nothing selected they pass to the view. Delete and Backspace are always
// consumed. Enter is consumed only if the panel took focus. Other keys pass on.
bool TReportDesigner::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      SetZoom(m_scale * (wheel->angleDelta().y() > 0 ? 1.15 : 1 / 1.15));
      return true;
    }
  }
  if (watched == m_view && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool fine = key->modifiers() & Qt::ControlModifier;
    const bool resize = key->modifiers() & Qt::ShiftModifier;
    const int step = fine ? 1 : kUnitsPerMm;
    int dx = 0;
    int dy = 0;
    switch (key->key()) {
      case Qt::Key_Left:
        dx = -step;
        break;
      case Qt::Key_Right:
        dx = step;
        break;
      case Qt::Key_Up:
        dy = -step;
        break;
      case Qt::Key_Down:
        dy = step;
        break;
      case Qt::Key_Delete:
      case Qt::Key_Backspace:
        DeleteSelection();
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        return m_properties->FocusText();
      default:
        return false;
    }
    if (m_selected.empty()) {
      return false;
    }
    NudgeSelection(dx, dy, resize);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
