// The visit editor: fields by the visit's field sets and type, the payment
// fields and the paid-date rule, drawing on the body charts and storing the
// pictures, copying, undo, delete and history, the autosave with its shared
// guard, and the separate visit window.

#include "foundation/Utils.h"
#include "invoicing/Invoice.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "session/Session.h"
#include "storage/KuvoDatabase.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "tests/mainwindow/DialogDriver.h"
#include "tests/support/CliRunner.h"
#include "tests/support/ListViews.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"
#include "tests/support/Widgets.h"
#include "tests/visits_ui/Strokes.h"
#include "ui/MainForm.h"
#include "ui/attachments/FrameAttachments.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/history/FormVisitChanges.h"
#include "ui/main/FormBackup.h"
#include "ui/main/IdleTimer.h"
#include "ui/visits/BodyCharts.h"
#include "ui/visits/FormCopyVisitFields.h"
#include "ui/visits/VisitForm.h"
#include "ui/visits/VisitFrame.h"
#include "ui/visits/VisitPage.h"
#include "ui/visits/VisitPictures.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

const TDateTime kToday = TDateTime::FromDate(2026, 11, 24);

class VisitEditor : public ::testing::Test {
protected:
  void SetUp() override {
    TMainFormOptions options;
    options.dataFolder = m_folder.Path();
    options.chooseBackup = [this](QWidget*, const QString&) {
      return TBackupChoice{m_folder.Path() + QStringLiteral("/varmuuskopio.zip"), QString()};
    };
    m_form = std::make_unique<TFormMain>(options);
    ASSERT_FALSE(m_form->Terminating());
    m_form->resize(1280, 800);
    m_form->show();
    Settle();
  }

  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
    }
  }

  TVisitPage& Page() { return *static_cast<TVisitPage*>(m_form->PagePanel(pnVisit)); }
  TIdleTimer& Autosave() { return Child<TIdleTimer>(*m_form, "IdleTimerSave"); }
  TVisitFrame& Frame() { return *Page().Frame(); }
  TVisitPictures& Pictures() { return Child<TVisitPictures>(Frame(), "PanelImages"); }
  // The panel of field set 0, 1 or 2.
  TKuvoPanel* FieldPanel(int set) {
    return &Child<TKuvoPanel>(Frame(), QStringLiteral("PanelFields%1").arg(set + 1));
  }
  TKuvoDatabase& Database() { return *m_form->Database(); }

  int NewClient(const QString& lastName, const QString& firstNames) {
    auto client = TClient::CreateNew(Database());
    client->SetLastName(lastName);
    client->SetFirstNames(firstNames);
    client->Save();
    return client->ID();
  }

  // A saved visit of the client, filled by the caller.
  int NewVisit(int clientId, const std::function<void(TVisit&)>& fill) {
    auto visit = TVisit::CreateNew(Database(), clientId);
    fill(*visit);
    visit->Save();
    return visit->ID();
  }

  // The visit as the database holds it now.
  std::unique_ptr<TVisit> Stored(int visitId) { return TVisit::Load(Database(), visitId); }

  // The first enabled type with the given name.
  std::unique_ptr<TVisitType> TypeNamed(const QString& name) {
    TVisitTypes types(Database());
    types.Query(true);
    for (int row = 0; row < types.Count(); ++row) {
      if (types.Name(row) == name) {
        return types.VisitTypeAtRow(row);
      }
    }
    ADD_FAILURE() << "no type " << S(name);
    return nullptr;
  }

  // The field panel (0 to 2) an editor stands on, -1 when it is shown
  // nowhere.
  int SetOf(TVisitFieldType field) {
    for (int set = 0; set < 3; ++set) {
      if (Frame().FieldEditor(field)->parentWidget() == FieldPanel(set)) {
        return set;
      }
    }
    return -1;
  }

  void Open(int visitId) {
    m_form->Requests().openVisit(visitId);
    Settle();
  }

  TTempFolder m_folder;
  TScriptedInteraction m_ui;
  TClockGuard m_clock{TDateTime::FromDateTime(2026, 11, 24, 10, 30, 0)};
  std::unique_ptr<TFormMain> m_form;
};

QString Bmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return QString::fromLatin1(bytes.toBase64());
}

QImage Decoded(const QString& data, const QString& format) {
  QImage image;
  PictureFromBase64(data, format, image);
  return image;
}

/// Opening a visit shows the page, its title, the recognised type and the
/// fields of its three sets in set order; fields in no set are hidden, and
/// filling the editor leaves the visit unmodified.
TEST_F(VisitEditor, FieldsFollowTheVisitType) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const std::unique_ptr<TVisitType> type = TypeNamed(QStringLiteral("Aikuinen, jatkokäynti"));
  const int visitId = NewVisit(client, [&type](TVisit& visit) {
    ApplyVisitType(visit, *type);
    visit.SetReason(QStringLiteral("Selkäkipu"));
  });
  Open(visitId);

  EXPECT_EQ(m_form->CurrentPage(), pnVisit);
  EXPECT_EQ(S(m_form->windowTitle()), "Kuvo - Käynnin tiedot");
  EXPECT_EQ(S(Child<TKuvoComboBox>(Frame(), "ComboBoxVisitType").currentText()),
            "Aikuinen, jatkokäynti");
  EXPECT_FALSE(Frame().Visit()->Modified());
  EXPECT_EQ(m_form->focusWidget(), Frame().FieldEditor(vfVisitReason));
  // Fields1 0, 1, 2, 7, 6, 15, 19, 11, 9; Fields2 16; Fields3 20.
  const TVisitFieldSet first = type->Fields1();
  for (qsizetype i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(first[i]);
    EXPECT_EQ(SetOf(first[i]), 0);
    if (i > 0) {
      EXPECT_LT(Frame().FieldEditor(first[i - 1])->y(), Frame().FieldEditor(first[i])->y());
    }
  }
  EXPECT_EQ(SetOf(vfInfo), 1);
  EXPECT_EQ(SetOf(vfSummary), 2);
  for (TVisitFieldType hidden : {vfHistory, vfIrritants, vfAgeWeightHeight, vfDiagnosis}) {
    EXPECT_EQ(SetOf(hidden), -1) << hidden;
    EXPECT_FALSE(Frame().FieldEditor(hidden)->isVisibleTo(&Frame()));
  }
  EXPECT_EQ(S(static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason))->text()), "Selkäkipu");

  // The only field of a set fills its tab while the tabs are shown.
  Child<QTabWidget>(Frame(), "PageControlVisit").setCurrentIndex(2);
  Settle();
  auto* summary = static_cast<TKuvoMemo*>(Frame().FieldEditor(vfSummary));
  EXPECT_TRUE(summary->FillToBottom());
  EXPECT_GT(summary->height(),
            Child<QTabWidget>(Frame(), "PageControlVisit").currentWidget()->height() / 2);
}

/// Visits from older versions: without field sets they get the preset of
/// their form type (and so become modified); a visit for an overdue fee
/// shows no fields at all. A visit whose type is gone shows no type and
/// keeps its own sets.
TEST_F(VisitEditor, OlderVisitsAndUnknownTypes) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int overdue = NewVisit(client, [](TVisit& visit) { visit.SetFormType(vfOverdueFee); });
  Open(overdue);
  for (int field = 0; field < kVisitFieldTypeCount; ++field) {
    EXPECT_EQ(SetOf(static_cast<TVisitFieldType>(field)), -1) << field;
  }
  EXPECT_FALSE(Frame().Visit()->Modified());
  EXPECT_EQ(Frame().FocusControl(), &Child<TKuvoEdit>(Frame(), "EditDescription"));

  const int childVisit =
      NewVisit(client, [](TVisit& visit) { visit.SetFormType(vfChildSubsequent); });
  Open(childVisit);
  EXPECT_TRUE(Frame().Visit()->Modified());
  EXPECT_EQ(Frame().Visit()->DisplayFields1(),
            VisitFieldPresetOfFormType(vfChildSubsequent)->fields1);
  EXPECT_EQ(SetOf(vfAgeWeightHeight), 0);

  const int orphan = NewVisit(client, [](TVisit& visit) {
    visit.SetDescription(QStringLiteral("Poistunut hoitomuoto"));
    visit.SetPayment(1234);
    visit.SetDisplayFields1({vfVisitReason, vfDate});
    visit.SetDisplayFields3({vfHistory});
  });
  Open(orphan);
  EXPECT_EQ(Child<TKuvoComboBox>(Frame(), "ComboBoxVisitType").currentIndex(), -1);
  EXPECT_EQ(Frame().Visit()->DisplayFields1(), TVisitFieldSet({vfVisitReason, vfDate}));
  EXPECT_LT(Frame().FieldEditor(vfVisitReason)->y(), Frame().FieldEditor(vfDate)->y());
  EXPECT_EQ(SetOf(vfHistory), 2);
  EXPECT_FALSE(Frame().Visit()->Modified());
}

/// Choosing a type lays out its fields and takes its fee, VAT and invoice
/// text. Amounts with cents are shown and stored exactly (45,5 stays 4550),
/// so the visit is recognised as that type again when it is reopened.
TEST_F(VisitEditor, ChoosingATypeTakesItsFeeExactly) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  std::unique_ptr<TVisitType> animal = TypeNamed(QStringLiteral("Eläin, jatkokäynti"));
  animal->SetFee(4550);
  animal->SetVAT(2550);
  animal->SetDescription(QStringLiteral("Eläinhoito 45 min"));
  animal->Save();
  const std::unique_ptr<TVisitType> adult = TypeNamed(QStringLiteral("Aikuinen, jatkokäynti"));
  const int visitId = NewVisit(client, [&adult](TVisit& visit) { ApplyVisitType(visit, *adult); });
  Open(visitId);
  const int row = Child<TKuvoComboBox>(Frame(), "ComboBoxVisitType")
                      .findText(QStringLiteral("Eläin, jatkokäynti"));
  ASSERT_GE(row, 0);
  Child<TKuvoComboBox>(Frame(), "ComboBoxVisitType").setCurrentIndex(row);
  emit Child<TKuvoComboBox>(Frame(), "ComboBoxVisitType").activated(row);

  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditPayment").text()), "45,50");
  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditPaymentVAT").text()), "25,5");
  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditDescription").text()), "Eläinhoito 45 min");
  EXPECT_EQ(Frame().Visit()->Payment(), 4550);
  EXPECT_EQ(Frame().Visit()->PaymentVAT(), 2550);
  EXPECT_EQ(Frame().Visit()->DisplayFields1(), animal->Fields1());
  EXPECT_EQ(SetOf(vfPainAssessment), -1);
  EXPECT_EQ(SetOf(vfTreatment), 1);

  // Typed amounts: whole and decimal numbers; the empty field is 0; text
  // that is no amount is never written.
  const struct {
    const char* text;
    int cents;
  } amounts[] = {{"50", 5000}, {"12,34", 1234}, {"viisi", 1234}, {"0,5", 50}, {"", 0}};
  for (const auto& amount : amounts) {
    Child<TKuvoEdit>(Frame(), "EditPayment").setText(QString::fromUtf8(amount.text));
    EXPECT_EQ(Frame().Visit()->Payment(), amount.cents) << amount.text;
  }
  Child<TKuvoEdit>(Frame(), "EditPayment").setText(QStringLiteral("45,5"));

  Page().Leave(pnVisit);
  Open(visitId);
  EXPECT_EQ(S(Child<TKuvoComboBox>(Frame(), "ComboBoxVisitType").currentText()),
            "Eläin, jatkokäynti");
  EXPECT_EQ(Stored(visitId)->Payment(), 4550);
}

/// Letters in "Maksu" or "Maksettu" are refused when the edit ends: one
/// Finnish message, the visit's amount back in the field with two decimals,
/// the focus kept there; the stored amount and paid date stay.
TEST_F(VisitEditor, LettersInAmountsAreRefused) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason, vfPayment});
    visit.SetPayment(6500);
    visit.SetPaid(5550);
    visit.SetPaidDate(TDateTime::FromDate(2026, 11, 1));
  });
  Open(visitId);
  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditPayment").text()), "65,00");
  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditPaid").text()), "55,50");
  for (QLineEdit* edit :
       {&Child<QLineEdit>(Frame(), "EditPayment"), &Child<QLineEdit>(Frame(), "EditPaid")}) {
    SCOPED_TRACE(edit->objectName().toStdString());
    m_ui.messages.clear();
    edit->setFocus();
    edit->setText(QStringLiteral("abc"));
    emit edit->editingFinished();
    emit edit->editingFinished();  // the box took the focus: said once
    ASSERT_EQ(m_ui.messages.size(), 1);
    EXPECT_EQ(S(m_ui.messages.first()),
              "\"abc\" ei ole kelvollinen määrä. Kirjoita se numeroin, esimerkiksi 65,50.");
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), edit);
  }
  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditPayment").text()), "65,00");
  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditPaid").text()), "55,50");
  Frame().Save();
  const std::unique_ptr<TVisit> stored = Stored(visitId);
  EXPECT_EQ(stored->Payment(), 6500);
  EXPECT_EQ(stored->Paid(), 5550);
  EXPECT_EQ(stored->PaidDate(), TDateTime::FromDate(2026, 11, 1));
}

/// Leaving "Maksettu": an amount without a paid date dates it today, no
/// amount clears the date, and an amount with a date keeps it.
TEST_F(VisitEditor, PaidDateRule) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const TDateTime earlier = TDateTime::FromDate(2026, 10, 2);
  const struct {
    TDateTime paidDate;
    const char* typed;
    TDateTime expected;
  } cases[] = {
      {kNoDate, "50", kToday},  {earlier, "0", kNoDate}, {earlier, "", kNoDate},
      {earlier, "65", earlier}, {kNoDate, "0", kNoDate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const int visitId = NewVisit(client, [&c](TVisit& visit) { visit.SetPaidDate(c.paidDate); });
    Open(visitId);
    Child<TKuvoEdit>(Frame(), "EditPaid").setText(QString::fromUtf8(c.typed));
    emit Child<TKuvoEdit>(Frame(), "EditPaid").editingFinished();
    EXPECT_EQ(Frame().Visit()->PaidDate(), c.expected);
    EXPECT_EQ(Child<TKuvoDateEdit>(Frame(), "DateEditPaidDate").Date(), c.expected);
    Frame().Save();
    EXPECT_EQ(Stored(visitId)->PaidDate(), c.expected);
  }
}

/// Drawing with the left button marks the picture, and the save stores it
/// as PNG in its own column with the format "png"; a stroke with the right
/// button draws nothing; erasing brings the background back; "Tyhjennä"
/// before the save stores an empty column.
TEST_F(VisitEditor, DrawingAndStoringPictures) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason, vfImage});
  });
  Open(visitId);
  TBodyChartArea& body1 = *Pictures().Area(bcBody1);
  const QImage background = BodyChartBackground(bcBody1);
  EXPECT_EQ(background.size(), QSize(400, 311));
  EXPECT_EQ(BodyChartBackground(bcBody2).size(), QSize(400, 325));
  EXPECT_EQ(BodyChartBackground(bcBlank).size(), QSize(400, 311));

  Stroke(body1, {QPoint(180, 150), QPoint(200, 150), QPoint(220, 150)}, Qt::RightButton);
  EXPECT_FALSE(body1.Dirty());
  EXPECT_EQ(body1.Picture(), background);

  const QColor red(0xc6, 0x28, 0x28);
  Frame().SetDrawColor(red);
  Stroke(body1, {QPoint(180, 150), QPoint(200, 150), QPoint(220, 150)});
  EXPECT_TRUE(body1.Dirty());
  EXPECT_FALSE(body1.StrokeInProgress());
  EXPECT_EQ(QColor(body1.Picture().pixel(200, 150)), red);
  Frame().Save();
  EXPECT_FALSE(body1.Dirty());
  {
    const std::unique_ptr<TVisit> stored = Stored(visitId);
    EXPECT_EQ(S(stored->BodyImage2Format()), "png");
    const QImage saved = Decoded(stored->BodyImage2(), stored->BodyImage2Format());
    EXPECT_EQ(saved.size(), background.size());
    EXPECT_EQ(QColor(saved.pixel(200, 150)), red);
    EXPECT_TRUE(stored->BodyImage().isEmpty());
    EXPECT_TRUE(stored->Image3().isEmpty());
  }

  // The eraser puts back an 11-pixel square round the pointer.
  Pictures().RadioButtonErase()->click();
  EXPECT_EQ(body1.cursor().shape(), Qt::CrossCursor);
  EXPECT_NE(Pictures().Area(bcBlank)->cursor().shape(), Qt::CrossCursor);
  Stroke(body1, {QPoint(200, 150)});
  EXPECT_EQ(body1.Picture().pixel(200, 150), background.pixel(200, 150));
  EXPECT_EQ(body1.Picture().pixel(195, 150), background.pixel(195, 150));
  EXPECT_EQ(QColor(body1.Picture().pixel(190, 150)), red);
  Pictures().RadioButtonDraw()->click();

  // Drawing and then clearing before the next save stores nothing drawn.
  Stroke(body1, {QPoint(60, 20), QPoint(90, 40)});
  Pictures().ButtonClear(bcBody1)->click();
  Frame().Save();
  EXPECT_TRUE(Stored(visitId)->BodyImage2().isEmpty());
  EXPECT_EQ(body1.Picture(), background);
}

/// Stored pictures load whatever they were written as: a PNG, an old BMP
/// whose format column is empty; one that cannot be decoded is reported and
/// leaves its background, while the others still load. Saving without
/// drawing leaves the columns as they were.
TEST_F(VisitEditor, LoadingStoredPictures) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  QImage old = BodyChartBackground(bcBody2);
  old.setPixel(10, 10, qRgb(0, 0, 255));
  const QString bmp = Bmp(old);
  QImage drawn = BodyChartBackground(bcBlank);
  drawn.setPixel(20, 20, qRgb(0, 128, 0));
  const QString png = PictureToBase64(drawn);
  const int visitId = NewVisit(client, [&](TVisit& visit) {
    visit.SetBodyImage(bmp);
    visit.SetImage3(png);
    visit.SetImage3Format(QStringLiteral("png"));
    visit.SetBodyImage2(QStringLiteral("dGhpcyBpcyBubyBwaWN0dXJl"));
    visit.SetBodyImage2Format(QStringLiteral("png"));
    visit.SetReason(QStringLiteral("Polvi"));
  });
  Open(visitId);
  EXPECT_EQ(QColor(Pictures().Area(bcBody2)->Picture().pixel(10, 10)), QColor(Qt::blue));
  EXPECT_EQ(QColor(Pictures().Area(bcBlank)->Picture().pixel(20, 20)), QColor(0, 128, 0));
  EXPECT_EQ(Pictures().Area(bcBody1)->Picture(), BodyChartBackground(bcBody1));
  ASSERT_EQ(m_ui.errors.size(), 1);
  EXPECT_TRUE(m_ui.errors.first().startsWith(QStringLiteral("Virhe: Kuvan lataus epäonnistui (")))
      << S(m_ui.errors.first());

  static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason))->setText(QStringLiteral("Polvi 2"));
  Frame().Save();
  const std::unique_ptr<TVisit> stored = Stored(visitId);
  EXPECT_EQ(S(stored->Reason()), "Polvi 2");
  EXPECT_EQ(stored->BodyImage(), bmp);
  EXPECT_TRUE(stored->BodyImageFormat().isEmpty());
  EXPECT_EQ(stored->Image3(), png);
  EXPECT_EQ(S(stored->BodyImage2()), "dGhpcyBpcyBubyBwaWN0dXJl");
}

/// The check marks of "Kuvat" come from BodyImage1..3 once they were
/// stored, else from the older BodyImageIndex; changing one stores all
/// three. Too narrow for two pictures side by side, they stand one under
/// another, and widening the window puts them side by side again.
TEST_F(VisitEditor, ChosenPicturesAndTheirPlaces) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfDate, vfImage});
  });
  TKuvoLocalSettings& settings = m_form->LocalSettings();
  settings.SetValue(LocalKey::BodyImageIndex, 2);
  Open(visitId);
  TVisitPictures& pictures = Pictures();
  EXPECT_FALSE(pictures.Chosen(bcBody1));
  EXPECT_FALSE(pictures.Chosen(bcBody2));
  EXPECT_TRUE(pictures.Chosen(bcBlank));

  pictures.CheckBoxImage(bcBody1)->click();
  EXPECT_TRUE(settings.GetValue(LocalKey::BodyImageTicks, false));
  EXPECT_TRUE(settings.GetValue(LocalKey::BodyImage1, false));
  EXPECT_FALSE(settings.GetValue(LocalKey::BodyImage2, true));
  EXPECT_TRUE(settings.GetValue(LocalKey::BodyImage3, false));
  Settle();
  QWidget* first = pictures.Area(bcBody1)->parentWidget();
  QWidget* third = pictures.Area(bcBlank)->parentWidget();
  EXPECT_TRUE(pictures.SideBySide());
  EXPECT_EQ(first->y(), third->y());
  EXPECT_LT(first->x(), third->x());

  m_form->resize(800, 700);
  Settle();
  EXPECT_FALSE(pictures.SideBySide());
  EXPECT_EQ(first->x(), third->x());
  EXPECT_LT(first->y(), third->y());

  m_form->resize(1280, 800);
  Settle();
  EXPECT_TRUE(pictures.SideBySide());

  // The next visit opens with the stored marks.
  settings.SetValue(LocalKey::BodyImageIndex, 1);
  Open(NewVisit(client, [](TVisit& visit) { visit.SetDisplayFields1({vfImage}); }));
  EXPECT_TRUE(pictures.Chosen(bcBody1));
  EXPECT_FALSE(pictures.Chosen(bcBody2));
  EXPECT_TRUE(pictures.Chosen(bcBlank));
}

/// "Erilliset välilehdet" unchecked: one scrolling page with the three
/// panels one under another and the attachments below; the choice is stored.
TEST_F(VisitEditor, OnePageLayout) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const std::unique_ptr<TVisitType> type =
      TypeNamed(QStringLiteral("Aikuinen, ensimmäinen käynti"));
  Open(NewVisit(client, [&type](TVisit& visit) { ApplyVisitType(visit, *type); }));
  ASSERT_TRUE(Child<QCheckBox>(Frame(), "CheckBoxVisitTabs").isChecked());
  EXPECT_EQ(m_form->PagePanel(pnVisit)->CtrlTabTabs(),
            &Child<QTabWidget>(Frame(), "PageControlVisit"));

  Child<QCheckBox>(Frame(), "CheckBoxVisitTabs").click();
  Settle();
  EXPECT_FALSE(m_form->LocalSettings().GetValue(LocalKey::VisitTabs, true));
  EXPECT_TRUE(Child<QTabWidget>(Frame(), "PageControlVisit").isHidden());
  EXPECT_TRUE(Child<TKuvoScrollBox>(Frame(), "ScrollBoxVisit").isVisible());
  EXPECT_EQ(m_form->PagePanel(pnVisit)->CtrlTabTabs(), nullptr);
  for (int set = 0; set < 3; ++set) {
    EXPECT_EQ(FieldPanel(set)->parentWidget(),
              Child<TKuvoScrollBox>(Frame(), "ScrollBoxVisit").widget());
  }
  EXPECT_EQ(FieldPanel(1)->y(), FieldPanel(0)->y() + FieldPanel(0)->height());
  EXPECT_GT(Child<TFrameAttachments>(Frame(), "FrameAttachmentsVisit").y(),
            FieldPanel(2)->geometry().bottom());
  EXPECT_EQ(Child<TFrameAttachments>(Frame(), "FrameAttachmentsVisit").height(), 200);
  EXPECT_FALSE(static_cast<TKuvoMemo*>(Frame().FieldEditor(vfSummary))->FillToBottom());
  EXPECT_TRUE(Frame().FieldEditor(vfDiagnosis)->isVisible());

  Child<QCheckBox>(Frame(), "CheckBoxVisitTabs").click();
  Settle();
  EXPECT_TRUE(Child<QTabWidget>(Frame(), "PageControlVisit").isVisible());
  EXPECT_EQ(FieldPanel(0)->parentWidget()->parentWidget()->parentWidget(),
            Child<QTabWidget>(Frame(), "PageControlVisit").widget(0)->parentWidget());
}

/// "Kopioi...": the dialog offers every field but the date, payment and
/// change notes, starts from and stores its marks (also on cancel), and OK
/// saves the shown visit, creates the copy with the chosen fields, dated
/// today, and shows it in the same editor.
TEST_F(VisitEditor, CopyWithChosenFields) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int sourceId = NewVisit(client, [](TVisit& visit) {
    visit.SetDate(TDateTime::FromDate(2026, 9, 1));
    visit.SetDisplayFields1({vfVisitReason, vfAgeWeightHeight});
    visit.SetAge(QStringLiteral("8"));
    visit.SetWeight(QStringLiteral("31"));
    visit.SetHeight(QStringLiteral("130"));
    visit.SetDescription(QStringLiteral("Lapsi 30 min"));
    visit.SetPayment(4000);
  });
  Open(sourceId);
  static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason))->setText(QStringLiteral("Ryhti"));

  TFormCopyVisitFields probe(m_form->LocalSettings());
  const QStringList offered = ListColumn(Child<TKuvoListView>(probe, "CheckListBoxFields"), 0);
  EXPECT_EQ(offered.size(), 19);
  EXPECT_EQ(S(offered.value(18)), "Kuvaus (laskulla)");
  EXPECT_FALSE(TFormCopyVisitFields::OfferedFields().contains(vfDate));
  EXPECT_FALSE(TFormCopyVisitFields::OfferedFields().contains(vfPayment));
  EXPECT_FALSE(TFormCopyVisitFields::OfferedFields().contains(vfChanges));
  // Values 1 to 10 start checked, the rest and the description not.
  EXPECT_EQ(probe.CheckedFields(),
            TVisitFieldSet({vfPainAssessment, vfVisitReason, vfHistory, vfIrritants, vfMitigants,
                            vfExamination, vfInterview, vfFindings, vfImage, vfAgeWeightHeight}));
  EXPECT_FALSE(probe.DescriptionChecked());

  // Cancel stores the marks too and copies nothing.
  TDialogDriver driver;
  const auto mark = [](TFormCopyVisitFields& dialog, bool description) {
    auto& list = Child<TKuvoListView>(dialog, "CheckListBoxFields");
    for (int row = 0; row < list.RowCount(); ++row) {
      const bool keep = list.Model().Text(row, 0) == VisitFieldCaption(vfAgeWeightHeight) ||
                        (description && row == list.RowCount() - 1);
      CheckListRow(list, row, keep);
    }
  };
  driver.Then([&mark](QWidget& dialog) {
    auto& copy = static_cast<TFormCopyVisitFields&>(dialog);
    EXPECT_EQ(S(copy.windowTitle()), "Kopioitavat tiedot");
    mark(copy, true);
    Child<QPushButton>(copy, "ButtonCancel").click();
  });
  Frame().ButtonCopyVisitClick();
  EXPECT_EQ(Frame().Visit()->ID(), sourceId);
  EXPECT_FALSE(m_form->LocalSettings().GetValue(
      LocalKey::CopyVisitField(QStringLiteral("vfVisitReason")), true));
  EXPECT_TRUE(m_form->LocalSettings().GetValue(LocalKey::CopyVisitDescription, false));

  driver.Then([&mark](QWidget& dialog) {
    auto& copy = static_cast<TFormCopyVisitFields&>(dialog);
    EXPECT_TRUE(copy.DescriptionChecked());
    mark(copy, false);
    Child<QPushButton>(copy, "ButtonOk").click();
  });
  Frame().ButtonCopyVisitClick();
  ASSERT_TRUE(driver.Done());
  EXPECT_EQ(S(Stored(sourceId)->Reason()), "Ryhti");
  const TVisit& copy = *Frame().Visit();
  EXPECT_NE(copy.ID(), sourceId);
  EXPECT_FALSE(copy.Modified());
  EXPECT_EQ(copy.Date(), kToday);
  EXPECT_EQ(S(copy.Age()), "8");
  EXPECT_EQ(S(copy.Weight()), "31");
  EXPECT_EQ(S(copy.Height()), "130");
  EXPECT_TRUE(copy.Reason().isEmpty());
  EXPECT_TRUE(copy.Description().isEmpty());
  EXPECT_EQ(copy.Payment(), 0);
  EXPECT_EQ(copy.DisplayFields1(), TVisitFieldSet({vfVisitReason, vfAgeWeightHeight}));
  EXPECT_EQ(S(Child<TKuvoEdit>(Frame(), "EditAge").text()), "8");
  EXPECT_EQ(S(Stored(copy.ID())->Age()), "8");
  // "Peru muutokset" on the copy returns to the copy as made, dated.
  Child<TKuvoEdit>(Frame(), "EditAge").setText(QStringLiteral("9"));
  Child<QPushButton>(Frame(), "ButtonUndo").click();
  Frame().Save();
  EXPECT_EQ(Frame().Visit()->Date(), kToday);
  EXPECT_EQ(Stored(copy.ID())->Date(), kToday);
  EXPECT_EQ(S(Stored(copy.ID())->Age()), "8");

  // The client page's copy: the same dialog, the copy saved, its ID back.
  driver.Then([](QWidget& dialog) {
    Child<QPushButton>(static_cast<TFormCopyVisitFields&>(dialog), "ButtonCancel").click();
  });
  EXPECT_EQ(m_form->Requests().copyVisit(sourceId), 0);
  driver.Then([](QWidget& dialog) {
    Child<QPushButton>(static_cast<TFormCopyVisitFields&>(dialog), "ButtonOk").click();
  });
  const int requested = m_form->Requests().copyVisit(sourceId);
  ASSERT_GT(requested, 0);
  EXPECT_EQ(S(Stored(requested)->Age()), "8");
  EXPECT_EQ(Stored(requested)->ClientID(), client);
}

/// "Lisää käynti" on the client page opens the new visit; "Peru muutokset"
/// there returns to the visit as made, dated, and the autosave keeps it so.
TEST_F(VisitEditor, UndoOnANewVisitKeepsItsDate) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  m_form->Requests().openClient(client);
  Settle();
  Child<QPushButton>(*m_form, "ButtonAddVisit").click();
  Settle();
  ASSERT_EQ(m_form->CurrentPage(), pnVisit);
  const int visitId = Frame().Visit()->ID();
  static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason))->setText(QStringLiteral("Niska"));
  Child<QPushButton>(Frame(), "ButtonUndo").click();
  Autosave().Tick();
  EXPECT_EQ(Frame().Visit()->Date(), kToday);
  EXPECT_EQ(Stored(visitId)->Date(), kToday);
  EXPECT_TRUE(Stored(visitId)->Reason().isEmpty());
}

/// "Peru muutokset" and the main window's undo action revert the visit to
/// its state when opened; "Poista käynti" marks it deleted at once, with the
/// mark in the title until the next save.
TEST_F(VisitEditor, UndoAndDelete) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason, vfImage, vfPayment});
    visit.SetReason(QStringLiteral("Olkapää"));
    visit.SetPaidDate(TDateTime::FromDate(2026, 11, 1));
  });
  Open(visitId);
  auto* reason = static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason));
  reason->setText(QStringLiteral("Lonkka"));
  Child<TKuvoDateEdit>(Frame(), "DateEditPaidDate").Clear();
  emit Child<TKuvoDateEdit>(Frame(), "DateEditPaidDate").DateChanged();
  Stroke(*Pictures().Area(bcBody1), {QPoint(180, 150), QPoint(220, 150)});
  Child<QPushButton>(Frame(), "ButtonUndo").click();
  EXPECT_EQ(S(reason->text()), "Olkapää");
  EXPECT_EQ(Child<TKuvoDateEdit>(Frame(), "DateEditPaidDate").Date(),
            TDateTime::FromDate(2026, 11, 1));
  EXPECT_EQ(Pictures().Area(bcBody1)->Picture(), BodyChartBackground(bcBody1));
  Frame().Save();
  EXPECT_EQ(S(Stored(visitId)->Reason()), "Olkapää");
  EXPECT_TRUE(Stored(visitId)->BodyImage2().isEmpty());

  // The main window's undo on the visit page, in a new editing stretch.
  Open(visitId);
  reason->setText(QStringLiteral("Polvi"));
  m_form->Action(maUndo)->trigger();
  EXPECT_EQ(S(reason->text()), "Olkapää");

  Stroke(*Pictures().Area(bcBody1), {QPoint(180, 150), QPoint(220, 150)});
  Child<QPushButton>(Frame(), "ButtonDeleteVisit").click();
  EXPECT_TRUE(Stored(visitId)->Deleted());
  EXPECT_FALSE(Stored(visitId)->BodyImage2().isEmpty());
  EXPECT_EQ(S(Child<TTitleBar>(*m_form, "PanelTitle").Title()),
            "Käynnin tiedot (Käynti poistettu)");
  // Nothing pending: the autosave keeps the mark.
  Autosave().Tick();
  EXPECT_TRUE(Stored(visitId)->Deleted());
  reason->setText(QStringLiteral("Polvi"));
  Autosave().Tick();
  EXPECT_FALSE(Stored(visitId)->Deleted());
  EXPECT_EQ(S(Child<TTitleBar>(*m_form, "PanelTitle").Title()), "Käynnin tiedot");
}

/// "Muutokset..." (and the "Käynti" menu's "Näytä muutokset...") opens the
/// history; after a rollback the visit is shown again as restored.
TEST_F(VisitEditor, HistoryRollbackShowsTheVisitAgain) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason});
    visit.SetReason(QStringLiteral("Ensin"));
  });
  {
    // A second editing stretch, logged when released.
    std::unique_ptr<TVisit> visit = Stored(visitId);
    visit->SetReason(QStringLiteral("Sitten"));
    visit->Save();
  }
  Open(visitId);
  auto* reason = static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason));
  EXPECT_EQ(S(reason->text()), "Sitten");
  TDialogDriver driver;
  driver.Then([](QWidget& dialog) {
    auto& history = static_cast<TFormVisitChanges&>(dialog);
    auto& changes = Child<TKuvoListView>(history, "ListViewChanges");
    ASSERT_EQ(changes.RowCount(), 2);
    // The oldest entry: the visit as created.
    changes.SelectRow(1);
    history.ButtonRollback()->click();
  });
  m_form->Action(maShowVisitChanges)->trigger();
  ASSERT_TRUE(driver.Done());
  EXPECT_EQ(S(reason->text()), "Ensin");
  EXPECT_EQ(S(Stored(visitId)->Reason()), "Ensin");
}

/// Rolled back in the window to the visit as created, a visit on a paid
/// invoice keeps the payment it has from the invoice: the editor shows it,
/// the row holds it, and the user is told why.
TEST_F(VisitEditor, RollbackKeepsThePaymentOfAPaidInvoice) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason, vfPayment});
    visit.SetReason(QStringLiteral("Ensin"));
    visit.SetPayment(4000);
  });
  TSession& session = *m_form->Session();
  const int invoiceId = session.CreateInvoice(client)->ID();
  session.SetInvoiceStatus(invoiceId, isPaid, TDateTime::FromDate(2026, 3, 5));
  Open(visitId);
  auto* reason = static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason));
  reason->setText(QStringLiteral("Sitten"));
  TDialogDriver driver;
  driver.Then([](QWidget& dialog) {
    auto& history = static_cast<TFormVisitChanges&>(dialog);
    auto& changes = Child<TKuvoListView>(history, "ListViewChanges");
    changes.SelectRow(changes.RowCount() - 1);  // the visit as created: unpaid
    history.ButtonRollback()->click();
  });
  m_form->Action(maShowVisitChanges)->trigger();
  ASSERT_TRUE(driver.Done());
  EXPECT_EQ(S(reason->text()), "Ensin");
  ASSERT_FALSE(m_ui.messages.isEmpty());
  EXPECT_TRUE(m_ui.messages.last().startsWith(
      QStringLiteral("Käynti on laskulla %1, joten sen maksutiedot").arg(invoiceId)))
      << S(m_ui.messages.join('|'));
  EXPECT_EQ(Frame().Visit()->Paid(), 4000);
  EXPECT_EQ(Stored(visitId)->Paid(), 4000);
  EXPECT_EQ(Stored(visitId)->PaidDate(), TDateTime::FromDate(2026, 3, 5));
}

/// A history entry that is not a well-formed document does not keep the
/// history shut: "Muutokset..." and the menu's "Näytä muutokset..." open it
/// with the entry marked unreadable, and the editor goes on with its visit
/// and its edits (saved before the history opens).
TEST_F(VisitEditor, UnreadableHistoryIsShown) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason});
    visit.SetReason(QStringLiteral("Niska"));
  });
  Database().Exec(QStringLiteral("insert into VisitChangeLog (VisitID, Data) values (%1, '<visit')")
                      .arg(visitId));
  Open(visitId);
  auto* reason = static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason));
  reason->setText(QStringLiteral("Selkä"));
  TDialogDriver driver;
  QStringList memoTexts;
  const auto readHistory = [&memoTexts](QWidget& dialog) {
    auto& history = static_cast<TFormVisitChanges&>(dialog);
    auto& changes = Child<TKuvoListView>(history, "ListViewChanges");
    for (int row = 0; row < changes.RowCount(); ++row) {
      changes.SelectRow(row);
      memoTexts << history.MemoChanges()->toPlainText();
    }
    Child<QPushButton>(history, "ButtonClose").click();
  };
  driver.Then(readHistory);
  driver.Then(readHistory);
  Child<QPushButton>(Frame(), "ButtonShowChanges").click();
  m_form->Action(maShowVisitChanges)->trigger();
  ASSERT_TRUE(driver.Done());
  EXPECT_EQ(memoTexts.filter(QStringLiteral("Tätä muutosmerkintää ei voi lukea (")).size(), 2)
      << S(memoTexts.join('|'));
  EXPECT_TRUE(m_ui.errors.isEmpty()) << S(m_ui.errors.join('|'));
  ASSERT_NE(Frame().Visit(), nullptr);
  EXPECT_EQ(Frame().Visit()->ID(), visitId);
  EXPECT_EQ(S(Stored(visitId)->Reason()), "Selkä");
  EXPECT_EQ(m_form->CurrentPage(), pnVisit);
}

/// The window's autosave (every 5000 ms) saves the open visits through the
/// session: nothing while its tick's guard is busy or a stroke is being
/// drawn, and the visit with its drawing once the stroke has ended.
TEST_F(VisitEditor, AutosaveWaitsForTheGuardAndTheStroke) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason, vfImage});
  });
  Open(visitId);
  TIdleTimer& timer = Autosave();
  EXPECT_EQ(timer.interval(), 5000);
  EXPECT_TRUE(timer.isActive());

  static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason))->setText(QStringLiteral("Niska"));
  *timer.Guard() = true;
  EXPECT_FALSE(timer.Tick());
  *timer.Guard() = false;
  EXPECT_TRUE(Frame().Visit()->Modified());

  TBodyChartArea& area = *Pictures().Area(bcBody1);
  const auto send = [&area](QEvent::Type type, const QPoint& point, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(point), area.mapToGlobal(QPointF(point)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&area, &event);
  };
  send(QEvent::MouseButtonPress, QPoint(180, 150), Qt::LeftButton);
  send(QEvent::MouseMove, QPoint(200, 150), Qt::LeftButton);
  EXPECT_TRUE(area.StrokeInProgress());
  EXPECT_TRUE(timer.Tick());
  EXPECT_TRUE(Frame().Visit()->Modified());
  EXPECT_TRUE(Stored(visitId)->Reason().isEmpty());
  send(QEvent::MouseButtonRelease, QPoint(220, 150), Qt::NoButton);
  EXPECT_TRUE(timer.Tick());
  EXPECT_FALSE(Frame().Visit()->Modified());
  EXPECT_EQ(S(Stored(visitId)->Reason()), "Niska");
  EXPECT_FALSE(Stored(visitId)->BodyImage2().isEmpty());
}

/// Where a separate window opens, from the stored VisitWindow* values.
TEST(VisitWindowPlacement, KeptOnScreen) {
  TTempFolder folder;
  const QSize screen(1920, 1080);
  const struct {
    int state, left, top, width, height;
    TWindowPlacement expected;
  } cases[] = {
      {-1, 0, 0, 0, 0, {wsvNormal, QRect(585, 190, 750, 700)}},
      {0, 100, 80, 900, 640, {wsvNormal, QRect(100, 80, 900, 640)}},
      {0, 5000, 3000, 750, 700, {wsvNormal, QRect(1870, 1030, 750, 700)}},
      {0, -800, -20, 750, 700, {wsvNormal, QRect(0, 0, 750, 700)}},
      {0, -100, 50, 750, 700, {wsvNormal, QRect(-100, 50, 750, 700)}},
      {1, 40, 50, 600, 500, {wsvNormal, QRect(40, 50, 600, 500)}},
      {2, 40, 50, 600, 500, {wsvMaximised, QRect(40, 50, 600, 500)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left);
    TKuvoLocalSettings settings(folder.Path(QStringLiteral("settings.xml")));
    if (c.state != -1) {
      settings.SetValue(LocalKey::VisitWindowState, c.state);
      settings.SetValue(LocalKey::VisitWindowLeft, c.left);
      settings.SetValue(LocalKey::VisitWindowTop, c.top);
      settings.SetValue(LocalKey::VisitWindowWidth, c.width);
      settings.SetValue(LocalKey::VisitWindowHeight, c.height);
    } else {
      settings.DeleteValue(LocalKey::VisitWindowState);
    }
    EXPECT_EQ(VisitWindowPlacement(settings, screen), c.expected);
  }
}

/// A separate window shows the visit with its caption and the main
/// editor's pen colour; closing it stores its place and saves the visit,
/// which the client page's visit list then shows when the visit is the
/// shown client's.
TEST_F(VisitEditor, SeparateWindowSavesAndRefreshesOnClose) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int other = NewClient(QStringLiteral("Laine"), QStringLiteral("Pekka"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDate(TDateTime::FromDate(2026, 11, 20));
    visit.SetDisplayFields1({vfVisitReason, vfImage});
  });
  const int otherVisit =
      NewVisit(other, [](TVisit& visit) { visit.SetDisplayFields1({vfVisitReason}); });
  m_form->Requests().openClient(client);
  auto& visitList = Child<TKuvoListView>(*m_form, "ListViewVisits");
  Frame().SetDrawColor(QColor(0, 0, 200));

  TVisitForm* window = Page().OpenVisitInWindow(visitId);
  Settle();
  EXPECT_EQ(S(window->windowTitle()), "Käynti - Virtanen, Maija - 20.11.2026");
  EXPECT_EQ(window->Frame()->DrawColor(), QColor(0, 0, 200));
  // A colour chosen in the window stays there; the main editor's is the
  // one the main window keeps (VisitDrawColor, red in the lowest byte).
  window->Frame()->SetChooseColor([](QWidget*, QColor& colour) {
    colour = QColor(0, 160, 0);
    return true;
  });
  Child<TVisitPictures>(*window->Frame(), "PanelImages").ButtonDrawColor()->click();
  EXPECT_EQ(Child<TVisitPictures>(*window->Frame(), "PanelImages").Area(bcBody1)->PenColor(),
            QColor(0, 160, 0));
  EXPECT_EQ(Frame().DrawColor(), QColor(0, 0, 200));
  Frame().SetChooseColor([](QWidget*, QColor& colour) {
    colour = QColor(0x12, 0x34, 0x56);
    return true;
  });
  Pictures().ButtonDrawColor()->click();
  EXPECT_EQ(DrawColorToSetting(Frame().DrawColor()), 0x563412);
  // Ctrl+Tab walks the window's tabs.
  QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
  QApplication::sendEvent(window->Frame()->FieldEditor(vfVisitReason), &ctrlTab);
  EXPECT_EQ(Child<QTabWidget>(*window->Frame(), "PageControlVisit").currentIndex(), 1);
  EXPECT_TRUE(Child<QPushButton>(*window->Frame(), "ButtonClose").isVisible());
  EXPECT_TRUE(window->isVisible());
  window->move(120, 90);
  window->resize(820, 640);
  static_cast<TKuvoEdit*>(window->Frame()->FieldEditor(vfVisitReason))
      ->setText(QStringLiteral("Ikkunassa"));
  Child<QPushButton>(*window->Frame(), "ButtonClose").click();
  Settle();
  EXPECT_EQ(S(ListColumn(visitList, 3).value(0)), "Ikkunassa");
  EXPECT_EQ(S(Stored(visitId)->Reason()), "Ikkunassa");
  EXPECT_TRUE(Page().VisitWindows().isEmpty());
  const TKuvoLocalSettings& settings = m_form->LocalSettings();
  EXPECT_EQ(settings.GetValue(LocalKey::VisitWindowState, -1), 0);
  EXPECT_EQ(settings.GetValue(LocalKey::VisitWindowWidth, 0), 820);
  EXPECT_EQ(settings.GetValue(LocalKey::VisitWindowHeight, 0), 640);

  // Another client's visit: saved, no refresh; the next window opens where
  // the last one was.
  TVisitForm* second = Page().OpenVisitInWindow(otherVisit);
  Settle();
  EXPECT_EQ(S(second->windowTitle()), "Käynti - Laine, Pekka - 24.11.2026");
  EXPECT_EQ(second->size(), QSize(820, 640));
  static_cast<TKuvoEdit*>(second->Frame()->FieldEditor(vfVisitReason))
      ->setText(QStringLiteral("Toinen"));
  second->close();
  Settle();
  EXPECT_EQ(visitList.RowCount(), 1);
  EXPECT_EQ(S(Stored(otherVisit)->Reason()), "Toinen");

  // Windows still open when the main window closes save their visits.
  TVisitForm* third = Page().OpenVisitInWindow(otherVisit);
  static_cast<TKuvoEdit*>(third->Frame()->FieldEditor(vfVisitReason))
      ->setText(QStringLiteral("Lopuksi"));
  const QString databaseFile = Database().FileName();
  m_form.reset();
  TKuvoDatabase database(databaseFile);
  EXPECT_EQ(S(TVisit::Load(database, otherVisit)->Reason()), "Lopuksi");
  // The main editor's colour is kept for the next start.
  TKuvoLocalSettings settingsFile(m_folder.Path(QStringLiteral("settings.xml")));
  EXPECT_EQ(settingsFile.GetValue(LocalKey::VisitDrawColor, 0), 0x563412);
}

}  // namespace

/// A backup saves the changes of the visit page and of the separate visit
/// windows first, so the archive holds what the practitioner sees.
TEST_F(VisitEditor, BackupSavesTheOpenVisitsFirst) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int shown =
      NewVisit(client, [](TVisit& visit) { visit.SetDisplayFields1({vfVisitReason}); });
  const int inWindow =
      NewVisit(client, [](TVisit& visit) { visit.SetDisplayFields1({vfVisitReason}); });
  m_form->Session()->TakeClient(TClient::Load(Database(), client));
  Open(shown);
  static_cast<TKuvoEdit*>(Frame().FieldEditor(vfVisitReason))->setText(QStringLiteral("Selkä"));
  TVisitForm* window = Page().OpenVisitInWindow(inWindow);
  Settle();
  static_cast<TKuvoEdit*>(window->Frame()->FieldEditor(vfVisitReason))
      ->setText(QStringLiteral("Polvi"));
  ASSERT_TRUE(Frame().Visit()->Modified());
  ASSERT_TRUE(window->Frame()->Visit()->Modified());

  m_form->Action(maCreateBackup)->trigger();
  EXPECT_TRUE(m_ui.messages.contains(QStringLiteral("Varmuuskopio luotu")));
  EXPECT_TRUE(QFileInfo::exists(m_folder.Path() + QStringLiteral("/varmuuskopio.zip")));
  EXPECT_FALSE(Frame().Visit()->Modified());
  EXPECT_FALSE(window->Frame()->Visit()->Modified());
  EXPECT_EQ(S(TVisit::Load(Database(), shown)->Reason()), "Selkä");
  EXPECT_EQ(S(TVisit::Load(Database(), inWindow)->Reason()), "Polvi");
}

/// Every editor of a visit edits the one record of it: when one editor
/// saves, the others show what is stored, and a save writes the edits made
/// in any of them, so no editor writes back an older state.
TEST_F(VisitEditor, EditorsOfTheSameVisitShareItsRecord) {
  const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
  const int visitId = NewVisit(client, [](TVisit& visit) {
    visit.SetDisplayFields1({vfVisitReason, vfPainAssessment});
    visit.SetReason(QStringLiteral("Niska"));
  });
  m_form->Session()->TakeClient(TClient::Load(Database(), client));
  Open(visitId);
  TVisitForm* window = Page().OpenVisitInWindow(visitId);
  Settle();
  EXPECT_EQ(window->Frame()->Visit(), Frame().Visit());
  EXPECT_EQ(m_form->Session()->VisitUsers(visitId), 2);
  auto reasonIn = [](TVisitFrame& frame) {
    return static_cast<TKuvoEdit*>(frame.FieldEditor(vfVisitReason));
  };
  auto painIn = [](TVisitFrame& frame) {
    return static_cast<TKuvoEdit*>(frame.FieldEditor(vfPainAssessment));
  };

  reasonIn(*window->Frame())->setText(QStringLiteral("Niska ja hartiat"));
  window->Frame()->Save();
  EXPECT_EQ(S(reasonIn(Frame())->text()), "Niska ja hartiat");
  EXPECT_FALSE(Frame().HasUnsavedChanges());
  painIn(Frame())->setText(QStringLiteral("VAS 4"));
  Frame().Save();
  std::unique_ptr<TVisit> stored = TVisit::Load(Database(), visitId);
  EXPECT_EQ(S(stored->Reason()), "Niska ja hartiat");
  EXPECT_EQ(S(stored->PainAssessment()), "VAS 4");
  EXPECT_EQ(S(reasonIn(*window->Frame())->text()), "Niska ja hartiat");
  EXPECT_EQ(S(painIn(*window->Frame())->text()), "VAS 4");

  // Edits of both editors go with either one's save.
  painIn(Frame())->setText(QStringLiteral("VAS 2"));
  reasonIn(*window->Frame())->setText(QStringLiteral("Polvi"));
  window->Frame()->Save();
  stored = TVisit::Load(Database(), visitId);
  EXPECT_EQ(S(stored->Reason()), "Polvi");
  EXPECT_EQ(S(stored->PainAssessment()), "VAS 2");
  EXPECT_EQ(S(reasonIn(Frame())->text()), "Polvi");
  EXPECT_FALSE(Frame().HasUnsavedChanges());

  // The record stays open while one editor still shows it.
  window->close();
  Settle();
  EXPECT_EQ(m_form->Session()->VisitUsers(visitId), 1);
  ASSERT_NE(Frame().Visit(), nullptr);
  reasonIn(Frame())->setText(QStringLiteral("Selkä"));
  Autosave().Tick();
  EXPECT_EQ(S(TVisit::Load(Database(), visitId)->Reason()), "Selkä");
}

namespace {

/// A visit open in an editor whose invoice is marked paid elsewhere: by the
/// invoice page's status selector in this program, or by another program
/// (kuvo-cli). An editor without edits of its own shows the paid visit and
/// writes nothing back; one with unsaved edits keeps them and its save
/// writes only them, never the Paid and PaidDate it read before.
TEST_F(VisitEditor, PaidElsewhereIsNotWrittenBack) {
  struct Case {
    const char* name;
    bool otherProgram;
    bool ownEdit;
  } cases[] = {
      {"status selector, no edits", false, false},
      {"status selector, own edit", false, true},
      {"kuvo-cli, no edits", true, false},
      {"kuvo-cli, own edit", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int client = NewClient(QStringLiteral("Virtanen"), QStringLiteral("Maija"));
    const int visitId = NewVisit(client, [](TVisit& visit) {
      visit.SetDisplayFields1({vfVisitReason});
      visit.SetReason(QStringLiteral("Niska"));
      visit.SetPayment(4550);
    });
    int invoiceId = 0;
    {
      auto invoice =
          TInvoice::CreateNew(Database(), TClient::Load(Database(), client).get(), {visitId});
      invoice->SetStatus(isSent);
      invoice->Save();
      invoiceId = invoice->ID();
    }
    TVisitForm* window = Page().OpenVisitInWindow(visitId);
    Settle();
    TVisitFrame& editor = *window->Frame();
    auto* reason = static_cast<TKuvoEdit*>(editor.FieldEditor(vfVisitReason));
    if (c.ownEdit) {
      reason->setText(QStringLiteral("Niska ja hartiat"));
    }

    if (c.otherProgram) {
      const TCliRun run = RunKuvoCli(QStringList{
          QStringLiteral("invoice-status"), QStringLiteral("--db"), Database().FileName(),
          QStringLiteral("--settings"), m_form->Practice().SettingsFile(),
          QString::number(invoiceId), QStringLiteral("paid")});
      ASSERT_EQ(run.code, 0) << S(run.err);
    } else {
      m_form->Requests().openInvoice(invoiceId, false);
      Settle();
      Child<TKuvoComboBox>(*m_form->PagePanel(pnInvoiceData), "ComboBoxInvoiceStatus")
          .setCurrentIndex(isPaid);
      Settle();
      // This program's own change is shown at once.
      EXPECT_EQ(S(Child<TKuvoEdit>(editor, "EditPaid").text()), "45,50");
    }
    ASSERT_EQ(Stored(visitId)->Paid(), 4550);
    const TDateTime paidDate = Stored(visitId)->PaidDate();

    window->Frame()->Save();
    window->close();
    Settle();
    const std::unique_ptr<TVisit> stored = Stored(visitId);
    EXPECT_EQ(stored->Paid(), 4550);
    EXPECT_EQ(stored->PaidDate(), paidDate);
    EXPECT_EQ(S(stored->Reason()), c.ownEdit ? "Niska ja hartiat" : "Niska");
    m_form->ShowPage(pnFrontPage);
    Settle();
  }
}

}  // namespace
