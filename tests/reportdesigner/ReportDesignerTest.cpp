#include "foundation/KuvoError.h"
#include "reportdesigner/DesignerProperties.h"
#include "reportdesigner/DesignerScene.h"
#include "reportdesigner/ReportDesigner.h"
#include "reportengine/Report.h"
#include "tests/reportdesigner/SampleInvoice.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

void LoadSample(TReport& report) {
  report.LoadFromXml(QString::fromUtf8(ReadFile(SampleInvoicePath())));
}

// The object of that name in the definition (nullptr if none).
const TReportObject* Named(const TReportDefinition& definition, const QString& name) {
  const TReportObject* found = nullptr;
  ForEachBand(definition.bands, [&](const TReportBand& band, int) {
    for (const auto& object : band.objects) {
      if (object.name == name && found == nullptr) {
        found = &object;
      }
    }
  });
  return found;
}

// Installs a close handler for one test and counts its calls.
class TCloseHandlerGuard {
public:
  explicit TCloseHandlerGuard(TDesignerCloseAnswer answer) {
    m_previous = TReportDesigner::SetCloseHandler([this, answer] {
      ++calls;
      return answer;
    });
  }
  ~TCloseHandlerGuard() { TReportDesigner::SetCloseHandler(m_previous); }
  int calls = 0;

private:
  TDesignerCloseHandler m_previous;
};

// Keyboard nudges move the selected object a millimetre at a time and merge
// into one undoable step; undo and redo walk the definition back and forth,
// and the clean state follows.
TEST(ReportDesigner, KeyboardMovesAndUndo) {
  TReport report;
  LoadSample(report);
  const TReportDefinition original = report.Definition();
  TReportDesigner designer(report);
  designer.show();
  ASSERT_TRUE(designer.SelectObjectNamed(QStringLiteral("CompanyBlock")));
  const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(designer.View(), &event);
  };
  press(Qt::Key_Right);
  press(Qt::Key_Right);
  press(Qt::Key_Down);
  press(Qt::Key_Down, Qt::ControlModifier);
  const TReportObject* moved = Named(designer.Definition(), QStringLiteral("CompanyBlock"));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->x, 20);
  EXPECT_EQ(moved->y, 70 + 10 + 1);
  EXPECT_EQ(designer.UndoStack()->count(), 1);
  EXPECT_TRUE(designer.IsModified());

  press(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Named(designer.Definition(), QStringLiteral("CompanyBlock"))->width, 960);
  EXPECT_EQ(designer.UndoStack()->count(), 2);

  designer.UndoStack()->undo();
  designer.UndoStack()->undo();
  EXPECT_TRUE(designer.Definition() == original);
  EXPECT_FALSE(designer.IsModified());
  designer.UndoStack()->redo();
  EXPECT_EQ(Named(designer.Definition(), QStringLiteral("CompanyBlock"))->x, 20);
  // The report itself is untouched until saved.
  EXPECT_TRUE(report.Definition() == original);
  designer.UndoStack()->clear();
}

// Typing a label in the property panel changes the text as one step;
// inserting a variable puts "[Name]" at the cursor.
TEST(ReportDesigner, EditLabelAndInsertVariable) {
  TReport report;
  LoadSample(report);
  TReportDesigner designer(report);
  designer.show();
  ASSERT_TRUE(designer.SelectObjectNamed(QStringLiteral("Heading")));
  auto* editor = designer.Properties()->findChild<QPlainTextEdit*>();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(S(editor->toPlainText()), "LASKU");
  editor->selectAll();
  editor->insertPlainText(QStringLiteral("L"));
  editor->insertPlainText(QStringLiteral("asku"));
  EXPECT_EQ(S(Named(designer.Definition(), QStringLiteral("Heading"))->text), "Lasku");
  EXPECT_EQ(designer.UndoStack()->count(), 1);
  // The editor stays while typing.
  EXPECT_EQ(designer.Properties()->findChild<QPlainTextEdit*>(), editor);

  designer.InsertVariable(QStringLiteral("InvoiceNumber"));
  EXPECT_EQ(S(Named(designer.Definition(), QStringLiteral("Heading"))->text),
            "Lasku[InvoiceNumber]");
  designer.UndoStack()->undo();
  EXPECT_EQ(S(Named(designer.Definition(), QStringLiteral("Heading"))->text), "LASKU");
  designer.UndoStack()->clear();
}

// Moving an object with the mouse into another band moves it there, and
// undo puts it back.
TEST(ReportDesigner, DragIntoAnotherBand) {
  TReport report;
  LoadSample(report);
  TReportDesigner designer(report);
  designer.show();
  TDesignerScene* scene = designer.Scene();
  ASSERT_TRUE(designer.SelectObjectNamed(QStringLiteral("CompanyName")));
  const TObjectRef ref = designer.SelectedObjects().front();
  // The summary lines' footer band: drop the company name there at 10 mm, 2 mm.
  TBandPath footer;
  for (const auto& band : scene->Bands()) {
    if (BandAt(designer.Definition(), band.path)->name == QLatin1String("Summat")) {
      footer = band.path;
    }
  }
  ASSERT_FALSE(footer.empty());
  const QPointF origin = scene->BandOrigin(footer);
  scene->onMoved({{ref, origin + QPointF(100, 20)}});
  const TReportBand* band = BandAt(designer.Definition(), footer);
  ASSERT_EQ(S(band->objects.back().name), "CompanyName");
  EXPECT_EQ(band->objects.back().x, 100);
  EXPECT_EQ(band->objects.back().y, 20);
  EXPECT_EQ(designer.SelectedObjects().size(), 1u);
  designer.UndoStack()->undo();
  EXPECT_TRUE(designer.Definition() == report.Definition());
  designer.UndoStack()->clear();
}

// Sends a left-button drag from one viewport point to another.
void Drag(QWidget* viewport, QPoint from, QPoint to) {
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(viewport->mapToGlobal(at)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int step = 1; step <= 4; ++step) {
    send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
  }
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  QApplication::processEvents();
}

// With the mouse: dragging an object moves it on the millimetre grid,
// dragging its corner handle sizes it, and dragging a band's bottom edge
// changes the band's height; each is one undoable step.
TEST(ReportDesigner, MouseMovesAndSizes) {
  TReport report;
  LoadSample(report);
  TReportDesigner designer(report);
  designer.resize(1200, 800);
  designer.show();
  QApplication::processEvents();
  ASSERT_TRUE(designer.SelectObjectNamed(QStringLiteral("CompanyBlock")));
  QGraphicsView* view = designer.View();
  const double scale = view->transform().m11();
  const auto item = [&] { return designer.Scene()->ItemFor(designer.SelectedObjects().front()); };
  const QPoint center = view->mapFromScene(item()->SceneBox().center());
  Drag(view->viewport(), center, center + QPoint(static_cast<int>(200 * scale), 0));
  const TReportObject* moved = Named(designer.Definition(), QStringLiteral("CompanyBlock"));
  EXPECT_NEAR(moved->x, 200, 10);
  EXPECT_EQ(moved->x % 10, 0);
  EXPECT_EQ(moved->y, 70);
  EXPECT_EQ(designer.UndoStack()->count(), 1);

  ASSERT_EQ(designer.SelectedObjects().size(), 1u);
  const QPoint corner = view->mapFromScene(item()->SceneBox().bottomRight());
  Drag(view->viewport(), corner, corner + QPoint(static_cast<int>(100 * scale), 0));
  const TReportObject* sized = Named(designer.Definition(), QStringLiteral("CompanyBlock"));
  EXPECT_NEAR(sized->width, 1050, 10);
  EXPECT_EQ(sized->height, 120);
  EXPECT_EQ(designer.UndoStack()->count(), 2);

  // The title band's bottom edge, dragged 10 mm down.
  TBandPath title;
  int bottom = 0;
  for (const auto& band : designer.Scene()->Bands()) {
    if (BandAt(designer.Definition(), band.path)->type == btReportTitle) {
      title = band.path;
      bottom = band.top + band.height;
    }
  }
  const QPoint edge = view->mapFromScene(QPointF(1000, bottom));
  Drag(view->viewport(), edge, edge + QPoint(0, static_cast<int>(100 * scale)));
  EXPECT_NEAR(BandAt(designer.Definition(), title)->height, 820, 10);
  EXPECT_EQ(designer.UndoStack()->count(), 3);
  designer.UndoStack()->clear();
}

// Objects and bands are added and deleted as undoable steps.
TEST(ReportDesigner, AddAndDelete) {
  TReport report;
  TReportDesigner designer(report);
  designer.show();
  // An empty report opens with a title band to work on, unmodified.
  ASSERT_EQ(designer.Definition().bands.size(), 1u);
  EXPECT_FALSE(designer.IsModified());
  const TObjectRef text = designer.AddNewObject(okText);
  ASSERT_TRUE(text.IsValid());
  EXPECT_EQ(S(ObjectAt(designer.Definition(), text)->name), "Teksti1");
  designer.AddNewObject(okBarcode);
  EXPECT_EQ(designer.Definition().bands[0].objects.size(), 2u);
  designer.DeleteSelection();
  EXPECT_EQ(designer.Definition().bands[0].objects.size(), 1u);
  designer.AddNewBand(btData);
  ASSERT_EQ(designer.Definition().bands.size(), 2u);
  designer.AddNewBand(btHeader);
  EXPECT_EQ(designer.Definition().bands[1].children.size(), 1u);
  // A second title is refused.
  designer.AddNewBand(btReportTitle);
  EXPECT_EQ(designer.Definition().bands.size(), 2u);
  while (designer.UndoStack()->canUndo()) {
    designer.UndoStack()->undo();
  }
  EXPECT_TRUE(designer.Definition().bands[0].objects.empty());
  EXPECT_EQ(designer.Definition().bands.size(), 1u);
  designer.UndoStack()->clear();
}

// The dataset choice of the selected data band: the box whose items carry
// dataset names.
QComboBox* DatasetChoice(const TReportDesigner& designer) {
  for (QComboBox* box : designer.Properties()->findChildren<QComboBox*>()) {
    if (box->findData(QStringLiteral("frUserDatasetVisits")) >= 0) {
      return box;
    }
  }
  return nullptr;
}

// A data band's dataset is chosen and shown by its caption (the band's tag
// too), while the template keeps the dataset's name; a name the program
// does not know shows as itself.
TEST(ReportDesigner, DatasetsByCaption) {
  TReport report;
  for (const auto& [name, caption] : {std::pair{"frUserDatasetVisits", "Asiakkaan käynnit"},
                                      std::pair{"frUserDatasetInvoiceItems", "Laskun rivit"}}) {
    report.SetDataset(QString::fromUtf8(name), {[] {}, [] {}, [] { return true; }});
    report.SetDatasetCaption(QString::fromUtf8(name), QString::fromUtf8(caption));
  }
  TReportDesigner designer(report);
  designer.show();
  designer.AddNewBand(btData);
  const TBandPath band{1};
  designer.SelectBand(band);
  QComboBox* datasets = DatasetChoice(designer);
  ASSERT_NE(datasets, nullptr);
  datasets->setCurrentIndex(datasets->findText(QStringLiteral("Laskun rivit")));
  EXPECT_EQ(S(designer.Definition().bands[1].dataset), "frUserDatasetInvoiceItems");

  designer.SelectBand(band);
  datasets = DatasetChoice(designer);
  ASSERT_NE(datasets, nullptr);
  EXPECT_EQ(S(datasets->currentText()), "Laskun rivit");
  QStringList tags;
  for (QGraphicsItem* item : designer.Scene()->items()) {
    tags.append(item->toolTip());
  }
  EXPECT_TRUE(tags.contains(QStringLiteral("Tiedot: Laskun rivit"))) << S(tags.join('|'));

  datasets->setEditText(QStringLiteral("frUserDatasetOfAnotherProgram"));
  EXPECT_EQ(S(designer.Definition().bands[1].dataset), "frUserDatasetOfAnotherProgram");
  designer.SelectBand(band);
  datasets = DatasetChoice(designer);
  ASSERT_NE(datasets, nullptr);
  EXPECT_EQ(S(datasets->currentText()), "frUserDatasetOfAnotherProgram");
  designer.UndoStack()->clear();
}

// Closing with unsaved changes asks the program's handler once: save puts
// the edited definition into the report and closes, discard closes and
// leaves the report as it was, stay keeps the designer open. Closing with
// no changes asks nothing.
TEST(ReportDesigner, CloseHandler) {
  const struct {
    TDesignerCloseAnswer answer;
    bool closes;
    bool saved;
  } cases[] = {{dcaSave, true, true}, {dcaDiscard, true, false}, {dcaStay, false, false}};
  for (const auto& c : cases) {
    TCloseHandlerGuard handler(c.answer);
    TReport report;
    LoadSample(report);
    const TReportDefinition original = report.Definition();
    TReportDesigner designer(report);
    designer.show();
    ASSERT_TRUE(designer.SelectObjectNamed(QStringLiteral("CompanyBlock")));
    designer.NudgeSelection(50, 0, false);
    const TReportDefinition edited = designer.Definition();
    designer.close();
    EXPECT_EQ(handler.calls, 1) << c.answer;
    EXPECT_EQ(designer.isVisible(), !c.closes) << c.answer;
    EXPECT_EQ(designer.Saved(), c.saved) << c.answer;
    EXPECT_TRUE(report.Definition() == (c.saved ? edited : original)) << c.answer;
    if (!c.closes) {
      // Esc asks again.
      designer.reject();
      EXPECT_EQ(handler.calls, 2);
      designer.UndoStack()->clear();
      designer.close();
      EXPECT_FALSE(designer.isVisible());
      EXPECT_EQ(handler.calls, 2);
    }
  }
  TCloseHandlerGuard handler(dcaStay);
  TReport report;
  LoadSample(report);
  TReportDesigner designer(report);
  designer.show();
  designer.close();
  EXPECT_EQ(handler.calls, 0);
  EXPECT_FALSE(designer.isVisible());
}

// Saving puts the definition into the report and makes the designer clean,
// so that closing afterwards asks nothing.
TEST(ReportDesigner, SaveThenClose) {
  TCloseHandlerGuard handler(dcaStay);
  TReport report;
  LoadSample(report);
  TReportDesigner designer(report);
  designer.show();
  ASSERT_TRUE(designer.SelectObjectNamed(QStringLiteral("Heading")));
  designer.Edit(QStringLiteral("Teksti"), QString(),
                [](TReportDefinition& d) { d.title = QStringLiteral("Uusi lasku"); });
  designer.Save();
  EXPECT_EQ(S(report.Definition().title), "Uusi lasku");
  EXPECT_FALSE(designer.IsModified());
  designer.close();
  EXPECT_EQ(handler.calls, 0);
  EXPECT_TRUE(designer.Saved());
  // The saved definition reads back from its XML.
  TReport again;
  again.LoadFromXml(report.SaveToXml());
  EXPECT_TRUE(again.Definition() == report.Definition());
}

// A toolbar command that raises (the preview, when a value of the report
// cannot be read) shows the error in the box "Virhe" instead of letting it
// cross Qt's signal machinery; the report keeps its own definition, and the
// designer goes on with its edits.
TEST(ReportDesigner, FailingCommandShowsTheErrorBox) {
  TScriptedInteraction ui;
  TCloseHandlerGuard handler(dcaDiscard);
  TReport report;
  LoadSample(report);
  report.SetValueHandler([](const QString&, TReportValue&) {
    throw EKuvoError(QStringLiteral("Tietokantaa ei voi lukea"));
  });
  const TReportDefinition original = report.Definition();
  TReportDesigner designer(report);
  designer.show();
  ASSERT_TRUE(designer.SelectObjectNamed(QStringLiteral("CompanyBlock")));
  designer.NudgeSelection(50, 0, false);
  const TReportDefinition edited = designer.Definition();
  QAction* preview = nullptr;
  for (QAction* action : designer.findChildren<QAction*>()) {
    if (action->text() == QStringLiteral("Esikatselu")) {
      preview = action;
    }
  }
  ASSERT_NE(preview, nullptr);

  preview->trigger();
  EXPECT_EQ(ui.errors, QStringList{QStringLiteral("Virhe: Tietokantaa ei voi lukea")});
  EXPECT_TRUE(ui.messages.isEmpty());
  EXPECT_TRUE(report.Definition() == original);
  EXPECT_FALSE(report.MarkMissingValues());

  EXPECT_TRUE(designer.isVisible());
  EXPECT_TRUE(designer.Definition() == edited);
  designer.UndoStack()->undo();
  EXPECT_TRUE(designer.Definition() == original);
  EXPECT_FALSE(designer.IsModified());
  designer.close();
  EXPECT_EQ(handler.calls, 0);
  EXPECT_FALSE(designer.isVisible());
}

}  // namespace
