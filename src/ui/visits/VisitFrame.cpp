/*
 * Edits one visit acquired from the session: its type, invoice text, text fields, date, age,
 * weight and height, payment and pictures. The fields are spread over three panels, shown either
 * as tabs with attachments as a fourth tab, or stacked on one scrolling page. Editor change
 * signals go through Edit, which writes to the acquired TVisit unless m_loading is set, so filling
 * the editors never writes back. Drawings reach the record only through SaveDrawings, which is
 * registered with the session. m_saving counts this frame's own saves and announcements, so their
 * Saved and Changed signals do not refill it. Release and TakeVisit save the visit and give the
 * acquisition back.
 */
#include "ui/visits/VisitFrame.h"

#include "foundation/Clock.h"
#include "foundation/DecimalNumber.h"
#include "foundation/Guarded.h"
#include "foundation/KuvoError.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "session/Session.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "ui/attachments/FrameAttachments.h"
#include "ui/controls/AmountField.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/history/FormVisitChanges.h"
#include "ui/main/KuvoStyle.h"
#include "ui/visits/FormCopyVisitFields.h"
#include "ui/visits/VisitPictures.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// The text fields of the visit: single-line for the pain assessment and the
// reason, multi-line for the others.
struct TTextFieldDef {
  // The field's editor is looked up in m_editors by this value.
  TVisitFieldType field;
  const char* name;
  // A getter and setter pair that FillEditors and ConnectEditors call through member pointers.
  const QString& (TVisit::*get)() const;
  void (TVisit::*set)(const QString&);
};

// Editors are built, filled and connected in this order. Relayout also sizes the label column from
// these labels alone.
const TTextFieldDef kTextFields[] = {
    {vfPainAssessment, "EditPainAssessment", &TVisit::PainAssessment, &TVisit::SetPainAssessment},
    {vfVisitReason, "EditReason", &TVisit::Reason, &TVisit::SetReason},
    {vfHistory, "MemoHistory", &TVisit::History, &TVisit::SetHistory},
    {vfIrritants, "MemoIrritatingFactors", &TVisit::IrritatingFactors,
     &TVisit::SetIrritatingFactors},
    {vfMitigants, "MemoMitigatingFactors", &TVisit::MitigatingFactors,
     &TVisit::SetMitigatingFactors},
    {vfExamination, "MemoExamination", &TVisit::Examination, &TVisit::SetExamination},
    {vfInterview, "MemoInterview", &TVisit::Interview, &TVisit::SetInterview},
    {vfFindings, "MemoSignificantFindings", &TVisit::SignificantFindings,
     &TVisit::SetSignificantFindings},
    {vfDiagnosis, "MemoDiagnosis", &TVisit::Diagnosis, &TVisit::SetDiagnosis},
    {vfPrognosis, "MemoPrognosis", &TVisit::Prognosis, &TVisit::SetPrognosis},
    {vfPlan, "MemoPlan", &TVisit::Plan, &TVisit::SetPlan},
    {vfTreatment, "MemoTreatment", &TVisit::Treatment, &TVisit::SetTreatment},
    {vfInfo, "MemoAdditionalInfo", &TVisit::AdditionalInfo, &TVisit::SetAdditionalInfo},
    {vfConsiderations, "MemoSpecialConsiderations", &TVisit::SpecialConsiderations,
     &TVisit::SetSpecialConsiderations},
    {vfEtiology, "MemoEtiology", &TVisit::Etiology, &TVisit::SetEtiology},
    {vfChanges, "MemoChanges", &TVisit::Changes, &TVisit::SetChanges},
    {vfSummary, "MemoSummary", &TVisit::Summary, &TVisit::SetSummary},
};

// These two get a TKuvoEdit and every other text field gets a TKuvoMemo. Later code tells them
// apart by whether editor.memo is null.
bool IsSingleLine(TVisitFieldType field) {
  return field == vfPainAssessment || field == vfVisitReason;
}

// The pictures in the order of the check items, with the columns they are
// stored in.
struct TPictureColumns {
  const QString& (TVisit::*get)() const;
  const QString& (TVisit::*getFormat)() const;
  void (TVisit::*set)(const QString&);
  void (TVisit::*setFormat)(const QString&);
};

// Indexed by TBodyChart, so the entries must keep the enum's order.
const TPictureColumns kPictureColumns[kBodyChartCount] = {
    {&TVisit::BodyImage2, &TVisit::BodyImage2Format, &TVisit::SetBodyImage2,
     &TVisit::SetBodyImage2Format},
    {&TVisit::BodyImage, &TVisit::BodyImageFormat, &TVisit::SetBodyImage,
     &TVisit::SetBodyImageFormat},
    {&TVisit::Image3, &TVisit::Image3Format, &TVisit::SetImage3, &TVisit::SetImage3Format},
};

constexpr int kMargin = 8;  // panels' edges and the gap after a field
// The invoice text of the visit ("Kuvaus (laskulla)") is never narrower.
constexpr int kDescriptionWidth = 340;
constexpr int kLabelDrop = 3;  // a label sits this much lower than its field
constexpr int kMinimumEditorWidth = 240;
constexpr int kMaximumEditorWidth = 900;
// The least height of a tab panel whose only field is a memo that fills it.
constexpr int kFilledPanelMinimum = 65;
constexpr int kAttachmentsHeight = 200;
constexpr int kTitleBarHeight = 26;
constexpr int kShortEditWidth = 80;
constexpr int kDateEditWidth = 130;

QLabel* NewLabel(const QString& text, QWidget* parent, const QString& name = QString()) {
  auto* label = new QLabel(text, parent);
  if (!name.isEmpty()) {
    label->setObjectName(name);
  }
  // The label is sized now, because PlaceFieldSet reads label widths before any layout runs.
  label->adjustSize();
  return label;
}

TKuvoEdit* NewEdit(QWidget* parent, const char* name, int width = 0) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  // A width of 0 keeps the size hint's width.
  edit->resize(width > 0 ? width : edit->sizeHint().width(), edit->sizeHint().height());
  return edit;
}

QPushButton* NewButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new TKuvoButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // With auto-default off, Enter in a field does not press these buttons.
  button->setAutoDefault(false);
  button->setMinimumHeight(30);
  button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 32);
  return button;
}

int LineEditHeight() {
  // Measured once from a temporary edit and used for every single-line height.
  static const int height = TKuvoEdit().sizeHint().height();
  return height;
}

// The lines a multi-line field is high (VisitFieldHeight<n>, 1 to 100).
int FieldLines(const TKuvoLocalSettings& settings, TVisitFieldType field) {
  // For example, a stored 0 becomes 1 and a stored 250 becomes 100.
  return std::clamp(
      settings.GetValue(LocalKey::VisitFieldHeight(field), LocalDefault::VisitFieldHeight), 1, 100);
}

int MemoHeight(const TKuvoMemo& memo, int lines) {
  // The lines plus the frame and document margins on both sides. For example, 3 lines of 16
  // pixels, a frame of 1 and a margin of 4 give 48 + 2 + 2 + 8 = 60.
  return lines * memo.LineHeight() + 2 + 2 * memo.frameWidth() +
         2 * qRound(memo.document()->documentMargin());
}

}  // namespace

QString VisitAmountText(int hundredths) {
  return HundredthsToDecimalText(hundredths);
}

QWidget* ScrollingVisitFrame(TVisitFrame* frame, QWidget* parent) {
  auto* scroller = new QScrollArea(parent);
  scroller->setObjectName(QStringLiteral("ScrollBoxVisitFrame"));
  scroller->setFrameShape(QFrame::NoFrame);
  // Resizable content follows the viewport but not below the frame's minimum size, so a smaller
  // window gets scroll bars.
  scroller->setWidgetResizable(true);
  scroller->viewport()->setAutoFillBackground(false);
  scroller->setWidget(frame);
  frame->setAutoFillBackground(false);
  return scroller;
}

// --- Building ------------------------------------------------------------------

TVisitFrame::TVisitFrame(TPractice& practice, TSession& session, bool separateWindow,
                         QWidget* parent)
    : QWidget(parent),
      m_practice(practice),
      m_session(session),
      m_separateWindow(separateWindow),
      m_chooseColor([](QWidget* owner, QColor& colour) {
        const QColor chosen = QColorDialog::getColor(colour, owner);
        // An invalid colour means the dialog was cancelled. Then colour is left as it was and the
        // result is false.
        if (!chosen.isValid()) {
          return false;
        }
        colour = chosen;
        return true;
      }) {
  setObjectName(QStringLiteral("VisitFrame"));
  BuildControls();
  ConnectEditors();
  // ApplyTabsMode needs the panels, scroll boxes and editors that BuildControls creates, so it
  // runs last.
  ApplyTabsMode();

  // The drawings reach the record only when it is saved; a stroke being
  // drawn holds the periodic save back.
  m_session.AddEditor(
      this, {[this] { SaveDrawings(); }, [this] { return m_pictures->StrokeInProgress(); }});
  // Every editor of a visit edits the one record: when it is written, the
  // others show what it holds now.
  const auto written = [this](const TRecordChange& change) {
    // Only writes of the shown visit that this frame did not make itself (m_saving 0) refill it.
    if (change.kind == rkVisit && m_visit && change.id == m_visit->ID() && m_saving == 0) {
      ShowWrittenVisit();
    }
  };
  // Saved and Changed are handled the same way.
  connect(&m_session, &TSession::Saved, this, Guarded(written));
  connect(&m_session, &TSession::Changed, this, Guarded(written));
}

TVisitFrame::~TVisitFrame() {
  m_session.RemoveEditor(this);
  // Release has already emptied m_visit in the normal case, so this runs only when the frame goes
  // with a visit still held.
  if (m_visit) {
    // The owner releases the visit first (Release); this is the last
    // resort of a frame destroyed with its visit still open.
    CallShowingErrors([this] { m_session.ReleaseVisit(*std::exchange(m_visit, nullptr)); });
  }
}

void TVisitFrame::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FitTopRow();
}

// Moves the description row below the type row when the width is too small. For example, labels of
// 40 and 110, a type row of 330, and 24 + 340 + 24 make 868 needed; a width of 800 then puts the
// description below.
void TVisitFrame::FitTopRow() {
  const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
  const int beside = m_topRow->itemAtPosition(0, 0)->sizeHint().width() +
                     m_topRow->itemAtPosition(0, 1)->sizeHint().width() + 24 +
                     m_labelDescription->sizeHint().width() + kDescriptionWidth + 3 * kMargin;
  const int below = width() - margins.left() - margins.right() < beside ? 1 : 0;
  // The grid is rebuilt only when the placement changes, so resizes within one placement cost
  // nothing.
  if (below == m_descriptionBelow) {
    return;
  }
  m_descriptionBelow = below;
  m_topRow->removeWidget(m_labelDescription);
  m_topRow->removeWidget(m_editDescription);
  if (below) {
    m_topRow->addWidget(m_labelDescription, 1, 0);
    // Below, the description spans columns 1 and 2, under the type row.
    m_topRow->addWidget(m_editDescription, 1, 1, 1, 2);
    m_topRow->setColumnMinimumWidth(2, 0);
  } else {
    m_topRow->addWidget(m_labelDescription, 0, 2);
    m_topRow->addWidget(m_editDescription, 0, 3);
  }
  // Whichever column holds the description edit gets the stretch.
  m_topRow->setColumnStretch(1, below ? 1 : 0);
  m_topRow->setColumnStretch(3, below ? 0 : 1);
}

void TVisitFrame::BuildControls() {
  // Top row: the visit type, the layout choice and the invoice text.
  m_comboBoxVisitType = new TKuvoComboBox(this);
  m_comboBoxVisitType->setObjectName(QStringLiteral("ComboBoxVisitType"));
  m_comboBoxVisitType->setMinimumWidth(200);
  m_comboBoxVisitType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  m_checkBoxVisitTabs = new QCheckBox(tr("Erilliset välilehdet"), this);
  m_checkBoxVisitTabs->setObjectName(QStringLiteral("CheckBoxVisitTabs"));
  m_editDescription = NewEdit(this, "EditDescription");
  m_editDescription->setMinimumWidth(kDescriptionWidth);
  m_labelDescription =
      NewLabel(Msg("rsvisitdescription"), this, QStringLiteral("LabelDescription"));
  m_topRow = new QGridLayout;
  m_topRow->setHorizontalSpacing(kMargin);
  m_topRow->setVerticalSpacing(kMargin);
  auto* typeRow = new QHBoxLayout;
  typeRow->setSpacing(kMargin);
  typeRow->addWidget(m_comboBoxVisitType);
  typeRow->addSpacing(12);
  typeRow->addWidget(m_checkBoxVisitTabs);
  typeRow->addStretch(1);
  m_topRow->addWidget(NewLabel(tr("Tyyppi"), this, QStringLiteral("LabelVisitType")), 0, 0);
  m_topRow->addLayout(typeRow, 0, 1);

  // The three field panels and where they stand.
  m_unusedEditors = new QWidget(this);
  m_unusedEditors->setObjectName(QStringLiteral("PanelUnusedFields"));
  m_unusedEditors->hide();
  m_pageControl = new QTabWidget(this);
  m_pageControl->setObjectName(QStringLiteral("PageControlVisit"));
  m_pageControl->setDocumentMode(false);
  const QString tabNames[3] = {tr("Perustiedot"), tr("Lisätiedot"), tr("Yhteenveto")};
  for (int i = 0; i < 3; ++i) {
    m_panels[i] = new TKuvoPanel(this);
    m_panels[i]->setObjectName(QStringLiteral("PanelFields%1").arg(i + 1));
    m_scrollBoxes[i] = new TKuvoScrollBox(m_pageControl);
    m_scrollBoxes[i]->setObjectName(QStringLiteral("ScrollBoxFields%1").arg(i + 1));
    m_scrollBoxes[i]->setFrameShape(QFrame::NoFrame);
    // The scroll boxes keep the size PlaceFieldSet gives each panel instead of stretching them.
    // The event filter turns their resizes into a relayout.
    m_scrollBoxes[i]->setWidgetResizable(false);
    m_scrollBoxes[i]->installEventFilter(this);
    m_pageControl->addTab(m_scrollBoxes[i], tabNames[i]);
  }
  // The attachments tab is index 3. Indexes 0 to 2 match m_panels and m_scrollBoxes.
  m_attachmentsTab = new QWidget(m_pageControl);
  m_attachmentsTab->setObjectName(QStringLiteral("TabSheetVisitAttachments"));
  auto* attachmentsLayout = new QVBoxLayout(m_attachmentsTab);
  attachmentsLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  m_attachments = new TFrameAttachments(m_attachmentsTab);
  m_attachments->setObjectName(QStringLiteral("FrameAttachmentsVisit"));
  attachmentsLayout->addWidget(m_attachments);
  m_pageControl->addTab(m_attachmentsTab, tr("Liitetiedostot"));
  connect(m_pageControl, &QTabWidget::currentChanged, this, Guarded([this](int index) {
            // Switching to the second or third tab refits a memo that fills its tab.
            if (index == 1 || index == 2) {
              FitFilledFields();
            }
          }));

  // The single scrolling page used when tabs are off. It holds m_pageContainer, where Relayout
  // stacks the panels and the attachments.
  m_scrollBoxPage = new TKuvoScrollBox(this);
  m_scrollBoxPage->setObjectName(QStringLiteral("ScrollBoxVisit"));
  m_scrollBoxPage->setWidgetResizable(false);
  m_scrollBoxPage->installEventFilter(this);
  m_pageContainer = new QWidget;
  m_pageContainer->setObjectName(QStringLiteral("PanelVisitPage"));
  m_scrollBoxPage->setWidget(m_pageContainer);
  m_attachmentsTitle = new QLabel(tr("Liitetiedostot"), m_pageContainer);
  m_attachmentsTitle->setObjectName(QStringLiteral("LabelAttachmentsTitle"));
  QFont titleFont = m_attachmentsTitle->font();
  titleFont.setBold(true);
  m_attachmentsTitle->setFont(titleFont);
  m_attachmentsTitle->setStyleSheet(
      QStringLiteral("#LabelAttachmentsTitle { background: %1; color: white; border-radius: 3px; "
                     "padding-left: 8px; }")
          .arg(KuvoStyle::Accent().name()));

  BuildTextEditors();
  BuildDatePanel();
  BuildAgeWeightHeightPanel();
  BuildPaymentPanel();
  // Every editor starts on the hidden parking widget; Relayout moves the shown ones onto panels.
  m_pictures = new TVisitPictures(m_unusedEditors);
  m_editors[vfImage].widget = m_pictures;
  for (int i = 0; i < kBodyChartCount; ++i) {
    // Tab goes through the three choice boxes, the colour button, draw and erase, then the three
    // clear buttons.
    m_editors[vfImage].focusChain << m_pictures->CheckBoxImage(static_cast<TBodyChart>(i));
  }
  m_editors[vfImage].focusChain << m_pictures->ButtonDrawColor() << m_pictures->RadioButtonDraw()
                                << m_pictures->RadioButtonErase();
  for (int i = 0; i < kBodyChartCount; ++i) {
    m_editors[vfImage].focusChain << m_pictures->ButtonClear(static_cast<TBodyChart>(i));
  }

  // Bottom row.
  m_buttonDeleteVisit = NewButton(tr("Poista käynti"), "ButtonDeleteVisit", this);
  m_buttonShowChanges = NewButton(tr("Muutokset..."), "ButtonShowChanges", this);
  m_buttonUndo = NewButton(tr("Peru muutokset"), "ButtonUndo", this);
  m_buttonCopyVisit = NewButton(tr("Kopioi..."), "ButtonCopyVisit", this);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(kMargin);
  bottom->addWidget(m_buttonDeleteVisit);
  bottom->addWidget(m_buttonShowChanges);
  bottom->addWidget(m_buttonUndo);
  bottom->addWidget(m_buttonCopyVisit);
  bottom->addStretch();
  // The close button exists only in a separate window; UpdateTabOrder appends it when it is there.
  if (m_separateWindow) {
    m_buttonClose = NewButton(tr("Sulje"), "ButtonClose", this);
    bottom->addWidget(m_buttonClose);
    connect(m_buttonClose, &QPushButton::clicked, this, &TVisitFrame::CloseRequested);
  }

  // Below this the page scrolls (ScrollingVisitFrame).
  setMinimumSize(kMinimumSize);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(10);
  layout->addLayout(m_topRow);
  // Places the description for the current width before the field pages are added below the top
  // row.
  FitTopRow();
  layout->addWidget(m_pageControl, 1);
  layout->addWidget(m_scrollBoxPage, 1);
  layout->addLayout(bottom);
}

void TVisitFrame::BuildTextEditors() {
  for (const TTextFieldDef& def : kTextFields) {
    TEditor& editor = m_editors[def.field];
    if (IsSingleLine(def.field)) {
      editor.widget = NewEdit(m_unusedEditors, def.name);
    } else {
      editor.memo = new TKuvoMemo(m_unusedEditors);
      editor.memo->setObjectName(QString::fromLatin1(def.name));
      editor.memo->setTabChangesFocus(true);
      editor.widget = editor.memo;
    }
    editor.label = NewLabel(VisitFieldCaption(def.field), m_unusedEditors,
                            QStringLiteral("Label") + QString::fromLatin1(def.name).mid(4));
    editor.focusChain << editor.widget;
  }
}

void TVisitFrame::BuildDatePanel() {
  auto* panel = new TKuvoPanel(m_unusedEditors);
  panel->setObjectName(QStringLiteral("PanelDate"));
  NewLabel(VisitFieldCaption(vfDate), panel, QStringLiteral("LabelDate"));
  m_dateEditDate = new TKuvoDateEdit(panel);
  m_dateEditDate->setObjectName(QStringLiteral("DateEditDate"));
  // The editor widget is the whole panel. PlaceFieldSet finds its label by the name "LabelDate",
  // and keyboard focus goes to the date's line edit.
  m_editors[vfDate].widget = panel;
  m_editors[vfDate].focusChain << m_dateEditDate->LineEdit();
}

void TVisitFrame::BuildAgeWeightHeightPanel() {
  auto* panel = new TKuvoPanel(m_unusedEditors);
  panel->setObjectName(QStringLiteral("PanelAgeWeightHeight"));
  NewLabel(tr("Ikä"), panel, QStringLiteral("LabelAge"));
  NewLabel(tr("Paino (kg)"), panel, QStringLiteral("LabelWeight"));
  NewLabel(tr("Pituus (cm)"), panel, QStringLiteral("LabelHeight"));
  m_editAge = NewEdit(panel, "EditAge", kShortEditWidth);
  m_editWeight = NewEdit(panel, "EditWeight", kShortEditWidth);
  m_editHeight = NewEdit(panel, "EditHeight", kShortEditWidth);
  m_editors[vfAgeWeightHeight].widget = panel;
  m_editors[vfAgeWeightHeight].focusChain << m_editAge << m_editWeight << m_editHeight;
}

void TVisitFrame::BuildPaymentPanel() {
  auto* panel = new TKuvoPanel(m_unusedEditors);
  panel->setObjectName(QStringLiteral("PanelPayment"));
  NewLabel(tr("Maksu"), panel, QStringLiteral("LabelPayment"));
  NewLabel(tr("ALV"), panel, QStringLiteral("LabelPaymentVAT"));
  NewLabel(tr("Maksettu"), panel, QStringLiteral("LabelPaid"));
  NewLabel(tr("Maksupäivä"), panel, QStringLiteral("LabelPaidDate"));
  m_editPayment = NewEdit(panel, "EditPayment", kShortEditWidth);
  m_editPaymentVAT = NewEdit(panel, "EditPaymentVAT", kShortEditWidth);
  m_editPaid = NewEdit(panel, "EditPaid", kShortEditWidth);
  for (TKuvoEdit* edit : {m_editPayment, m_editPaymentVAT, m_editPaid}) {
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  m_dateEditPaidDate = new TKuvoDateEdit(panel);
  m_dateEditPaidDate->setObjectName(QStringLiteral("DateEditPaidDate"));
  m_editors[vfPayment].widget = panel;
  m_editors[vfPayment].focusChain << m_editPayment << m_editPaymentVAT << m_editPaid
                                  << m_dateEditPaidDate->LineEdit();
}

void TVisitFrame::ConnectEditors() {
  for (const TTextFieldDef& def : kTextFields) {
    const TEditor& editor = m_editors[def.field];
    const auto set = def.set;
    if (editor.memo) {
      TKuvoMemo* memo = editor.memo;
      // set is copied into the lambda, because def lives only for this loop step.
      connect(memo, &TKuvoMemo::textChanged, this, Guarded([this, memo, set] {
                Edit([&](TVisit& visit) { (visit.*set)(memo->toPlainText()); });
              }));
    } else {
      auto* edit = static_cast<TKuvoEdit*>(editor.widget);
      connect(edit, &TKuvoEdit::textChanged, this, Guarded([this, edit, set] {
                Edit([&](TVisit& visit) { (visit.*set)(edit->text()); });
              }));
    }
  }
  connect(m_editDescription, &TKuvoEdit::textChanged, this, Guarded([this](const QString& text) {
            Edit([&](TVisit& visit) { visit.SetDescription(text); });
          }));
  connect(m_editAge, &TKuvoEdit::textChanged, this, Guarded([this](const QString& text) {
            Edit([&](TVisit& visit) { visit.SetAge(text); });
          }));
  connect(m_editWeight, &TKuvoEdit::textChanged, this, Guarded([this](const QString& text) {
            Edit([&](TVisit& visit) { visit.SetWeight(text); });
          }));
  connect(m_editHeight, &TKuvoEdit::textChanged, this, Guarded([this](const QString& text) {
            Edit([&](TVisit& visit) { visit.SetHeight(text); });
          }));
  // Text that is not an amount is never written ("abc" would be a 0 € visit
  // that is never invoiced); the field refuses it when its edit ends.
  const auto amount = [this](TKuvoEdit* edit, void (TVisit::*set)(int), int (TVisit::*get)() const,
                             QString (*text)(int)) {
    connect(edit, &TKuvoEdit::textChanged, this, Guarded([this, set](const QString& shown) {
              if (const std::optional<int> cents = AmountFieldValue(shown)) {
                Edit([&](TVisit& visit) { (visit.*set)(*cents); });
              }
            }));
    RefuseNonAmounts(edit,
                     [this, get, text] { return m_visit ? text((m_visit->*get)()) : QString(); });
  };
  // Payment and paid are shown with AmountFieldText and VAT with VisitAmountText, both when
  // refused and in FillEditors.
  amount(m_editPayment, &TVisit::SetPayment, &TVisit::Payment, AmountFieldText);
  amount(m_editPaymentVAT, &TVisit::SetPaymentVAT, &TVisit::PaymentVAT, VisitAmountText);
  amount(m_editPaid, &TVisit::SetPaid, &TVisit::Paid, AmountFieldText);
  // Typing changes the amount; the paid date is settled only when the edit ends.
  connect(m_editPaid, &TKuvoEdit::editingFinished, this,
          Guarded([this] { EditPaidEditingDone(); }));
  // The visit date cannot be emptied: only a date is written, and an
  // emptied field gets the visit's date back when the edit ends.
  connect(m_dateEditDate, &TKuvoDateEdit::DateChanged, this, Guarded([this] {
            if (!m_dateEditDate->IsEmpty()) {
              Edit([this](TVisit& visit) { visit.SetDate(m_dateEditDate->Date()); });
            }
          }));
  connect(m_dateEditDate, &TKuvoDateEdit::EditingFinished, this, Guarded([this] {
            if (m_visit && m_dateEditDate->IsEmpty()) {
              // m_loading is set, so restoring the date does not write it back through
              // DateChanged.
              const QScopedValueRollback loading(m_loading, true);
              m_dateEditDate->SetDate(m_visit->Date());
            }
          }));
  // Unlike the visit date, the paid date writes whatever Date() gives, even when the field is
  // emptied.
  connect(m_dateEditPaidDate, &TKuvoDateEdit::DateChanged, this, Guarded([this] {
            Edit([this](TVisit& visit) { visit.SetPaidDate(m_dateEditPaidDate->Date()); });
          }));

  // The commands read and write the database: an error they raise is shown
  // in the error box and the editor goes on with its visit.
  connect(m_comboBoxVisitType, &TKuvoComboBox::activated, this,
          Guarded([this](int row) { ComboBoxVisitTypeChange(row); }));
  connect(m_checkBoxVisitTabs, &QCheckBox::clicked, this,
          Guarded([this](bool checked) { CheckBoxVisitTabsClick(checked); }));
  connect(m_pictures, &TVisitPictures::ChoiceChanged, this,
          Guarded([this] { PicturesChoiceChange(); }));
  connect(m_pictures, &TVisitPictures::DrawColorClicked, this,
          Guarded([this] { ButtonDrawColorClick(); }));
  connect(m_buttonDeleteVisit, &QPushButton::clicked, this,
          Guarded([this] { ButtonDeleteVisitClick(); }));
  connect(m_buttonShowChanges, &QPushButton::clicked, this,
          Guarded([this] { ButtonShowChangesClick(); }));
  connect(m_buttonUndo, &QPushButton::clicked, this, Guarded([this] { ButtonUndoClick(); }));
  connect(m_buttonCopyVisit, &QPushButton::clicked, this,
          Guarded([this] { ButtonCopyVisitClick(); }));
}

void TVisitFrame::Edit(const std::function<void(TVisit&)>& change) {
  // This is the one place where editor changes reach the record. Signals raised while loading, or
  // with no visit, are dropped.
  if (!m_loading && m_visit) {
    change(*m_visit);
  }
}

// --- Showing a visit ---------------------------------------------------------

void TVisitFrame::OpenVisit(int visitId) {
  // When this frame is the only holder, Release saves the visit and lets it go, so acquiring it
  // again reads it afresh. With other holders the record stays, and ShowVisit drops the extra
  // acquisition.
  if (m_visit && m_visit->ID() == visitId && m_session.VisitUsers(visitId) == 1) {
    // Opened again from a list: a new editing stretch, as for any other
    // visit (the one shown is saved and logged, and read again).
    Release();
  }
  TVisit& visit = m_session.AcquireVisit(visitId);
  OpenAcquired(visit);
}

void TVisitFrame::OpenVisit(std::unique_ptr<TVisit> visit) {
  // The session takes ownership of the new record and hands back the acquired one.
  TVisit& acquired = m_session.AcquireVisit(std::move(visit));
  OpenAcquired(acquired);
}

void TVisitFrame::OpenAcquired(TVisit& visit) {
  // If querying the types or filling the combo throws, the guard releases the acquisition just
  // made. Once the block is done, ShowVisit takes over.
  auto release = qScopeGuard([this, &visit] { m_session.ReleaseVisit(visit); });
  {
    const QScopedValueRollback loading(m_loading, true);
    m_pageControl->setCurrentIndex(0);
    if (!m_types) {
      m_types = std::make_unique<TVisitTypes>(m_practice.Database());
    }
    // The types are read again on every open, so type changes made in the settings show in the
    // combo.
    m_types->Query(true);
    const QSignalBlocker blocker(m_comboBoxVisitType);
    m_comboBoxVisitType->clear();
    for (int row = 0; row < m_types->Count(); ++row) {
      m_comboBoxVisitType->addItem(m_types->Name(row), m_types->ID(row));
    }
    SetPicturesChosenFromSettings();
  }
  release.dismiss();
  ShowVisit(visit);
}

void TVisitFrame::SetPicturesChosenFromSettings() {
  const TKuvoLocalSettings& settings = m_practice.LocalSettings();
  std::array<bool, kBodyChartCount> chosen{};
  // With ticks, the three charts are chosen independently. Otherwise only the one at
  // BodyImageIndex is chosen; for example, index 1 gives {false, true, false}.
  if (settings.GetValue(LocalKey::BodyImageTicks, LocalDefault::BodyImageTicks)) {
    chosen = {settings.GetValue(LocalKey::BodyImage1, LocalDefault::BodyImage1),
              settings.GetValue(LocalKey::BodyImage2, LocalDefault::BodyImage2),
              settings.GetValue(LocalKey::BodyImage3, LocalDefault::BodyImage3)};
  } else {
    const int index = settings.GetValue(LocalKey::BodyImageIndex, LocalDefault::BodyImageIndex);
    for (int i = 0; i < kBodyChartCount; ++i) {
      chosen[i] = i == index;
    }
  }
  m_pictures->SetChosen(chosen);
}

void TVisitFrame::ShowVisit(TVisit& visit) {
  // The frame holds one acquisition of the visit from here on.
  if (m_saving > 0 && &visit != m_visit) {
    // A save lets pending events run (the status line repaints); a request
    // to show another visit that arrives then waits until the save is over.
    QTimer::singleShot(0, this, Guarded([this, &visit] { ShowVisit(visit); }));
    return;
  }
  {
    const QScopedValueRollback loading(m_loading, true);
    // A different visit replaces the shown one. The same visit arriving again is released once, so
    // the frame never holds it twice.
    if (&visit != m_visit) {
      TakeVisit(visit);
    } else {
      m_session.ReleaseVisit(visit);  // the shown one again: held once
    }
  }
  ShowShownVisit();
}

void TVisitFrame::TakeVisit(TVisit& visit) {
  if (m_visit) {
    TVisit& shown = *m_visit;
    // The old visit is let go even when its save throws. m_visit is null before the new visit is
    // set.
    const auto letGo = qScopeGuard([this, &shown] {
      m_attachments->Clear();
      m_visit = nullptr;
      m_session.ReleaseVisit(shown);
    });
    Save();
  }
  m_visit = &visit;
}

void TVisitFrame::ShowWrittenVisit() {
  // A change of field sets needs the full layout; otherwise only the editors whose text differs
  // are touched.
  if (ShownFieldSets() != m_laidOutSets) {
    ShowShownVisit();
    return;
  }
  {
    // Only what differs is set: the field being typed in keeps its caret.
    const QScopedValueRollback loading(m_loading, true);
    FillEditors();
    // With false, pictures drawn here and not yet stored are kept over the written ones.
    LoadPictures(false);
  }
  emit TitleChanged();
}

void TVisitFrame::ShowShownVisit() {
  if (!m_visit) {
    emit TitleChanged();
    return;
  }
  {
    const QScopedValueRollback loading(m_loading, true);
    // The order matters: the legacy sets, then the type's sets, are settled before ApplyTabsMode
    // lays out the fields, and the editors are filled after that.
    GiveLegacyFieldSets();
    {
      const QSignalBlocker blocker(m_checkBoxVisitTabs);
      m_checkBoxVisitTabs->setChecked(
          m_practice.LocalSettings().GetValue(LocalKey::VisitTabs, LocalDefault::VisitTabs));
    }
    RecogniseVisitType();
    ApplyTabsMode();
    FillEditors();
    LoadPictures(true);
    m_attachments->LoadVisit(*m_visit, m_practice.Database());
  }
  emit TitleChanged();
}

void TVisitFrame::GiveLegacyFieldSets() {
  TVisit& visit = *m_visit;
  // Only a visit with all three display-field texts empty gets the preset of its form type.
  // Without a preset, the sets stay empty.
  if (!visit.DisplayFields1Text().isEmpty() || !visit.DisplayFields2Text().isEmpty() ||
      !visit.DisplayFields3Text().isEmpty()) {
    return;
  }
  if (const TVisitFieldPreset* preset = VisitFieldPresetOfFormType(visit.FormType())) {
    visit.SetDisplayFields1(preset->fields1);
    visit.SetDisplayFields2(preset->fields2);
    visit.SetDisplayFields3(preset->fields3);
  }
}

void TVisitFrame::RecogniseVisitType() {
  const QSignalBlocker blocker(m_comboBoxVisitType);
  const int id = m_types ? m_types->FindTypeOfVisit(*m_visit, false) : -1;
  const int row = id >= 0 && m_types ? m_types->RowOfID(id) : -1;
  // Index -1 leaves the combo with no selection when no type matches.
  m_comboBoxVisitType->setCurrentIndex(row);
  // A recognised type's field sets replace those stored in the visit.
  if (id >= 0) {
    const TVisitType type(m_practice.Database(), id);
    m_visit->SetDisplayFields1(type.Fields1());
    m_visit->SetDisplayFields2(type.Fields2());
    m_visit->SetDisplayFields3(type.Fields3());
  }
}

void TVisitFrame::FillEditors() {
  const TVisit& visit = *m_visit;
  const auto setText = [](QLineEdit* edit, const QString& text) {
    // Setting equal text is skipped, so the caret stays and no textChanged fires.
    if (edit->text() != text) {
      edit->setText(text);
    }
  };
  setText(m_editDescription, visit.Description());
  if (m_dateEditDate->Date() != visit.Date()) {
    m_dateEditDate->SetDate(visit.Date());
  }
  for (const TTextFieldDef& def : kTextFields) {
    const TEditor& editor = m_editors[def.field];
    const QString& text = (visit.*def.get)();
    if (editor.memo) {
      if (editor.memo->toPlainText() != text) {
        editor.memo->setPlainText(text);
      }
    } else {
      setText(static_cast<TKuvoEdit*>(editor.widget), text);
    }
  }
  setText(m_editAge, visit.Age());
  setText(m_editHeight, visit.Height());
  setText(m_editWeight, visit.Weight());
  // An amount typed differently but worth the same ("45,50") stays as typed.
  const auto setAmount = [](QLineEdit* edit, int hundredths, QString (*text)(int)) {
    // An empty field is refilled even when its value matches.
    if (AmountFieldValue(edit->text()) != hundredths || edit->text().isEmpty()) {
      edit->setText(text(hundredths));
    }
  };
  setAmount(m_editPaid, visit.Paid(), AmountFieldText);
  setAmount(m_editPayment, visit.Payment(), AmountFieldText);
  setAmount(m_editPaymentVAT, visit.PaymentVAT(), VisitAmountText);
  if (m_dateEditPaidDate->Date() != visit.PaidDate()) {
    m_dateEditPaidDate->SetDate(visit.PaidDate());
  }
}

void TVisitFrame::LoadPictures(bool replaceDrawn) {
  for (int i = 0; i < kBodyChartCount; ++i) {
    const auto chart = static_cast<TBodyChart>(i);
    TBodyChartArea* area = m_pictures->Area(chart);
    const TPictureColumns& columns = kPictureColumns[i];
    const QString& data = (m_visit->*columns.get)();
    // With replaceDrawn false, an area is skipped when it has drawing not yet stored, a stroke
    // running, or data equal to what it last showed (m_loadedPictures).
    if (!replaceDrawn &&
        (area->Dirty() || area->StrokeInProgress() || data == m_loadedPictures[i])) {
      continue;  // drawn here and not yet stored, or shown as it is
    }
    m_loadedPictures[i] = data;
    QImage picture = BodyChartBackground(chart);
    if (!data.isEmpty()) {
      try {
        PictureFromBase64(data, (m_visit->*columns.getFormat)(), picture);
      } catch (const std::exception& e) {
        picture = BodyChartBackground(chart);
        ShowError(Msg("rsimageloadfailed"), ExceptionText(e));
      }
    }
    area->SetPicture(picture);
    // What was just loaded is no drawing to store.
    area->SetDirty(false);
  }
}

QString TVisitFrame::Title() const {
  QString title = Msg("rsvisittitle");
  if (m_visit && m_visit->Deleted()) {
    title += QStringLiteral(" (") + Msg("rsvisitdeleted") + QStringLiteral(")");
  }
  return title;
}

QWidget* TVisitFrame::FocusControl() const {
  QWidget* reason = m_editors[vfVisitReason].widget;
  // The reason field gets focus only when it is placed on a panel and would be visible in the
  // window; otherwise the invoice text gets it.
  if (reason->parentWidget() != m_unusedEditors && reason->isVisibleTo(window())) {
    return reason;
  }
  return m_editDescription;
}

QTabWidget* TVisitFrame::VisibleTabs() const {
  // Null in one-page mode, which makes the separate window ignore Ctrl+Tab.
  return m_checkBoxVisitTabs->isChecked() ? m_pageControl : nullptr;
}

// --- Saving ------------------------------------------------------------------

void TVisitFrame::SaveDrawings() {
  if (!m_visit) {
    return;
  }
  bool shown = false;
  for (int i = 0; i < kBodyChartCount; ++i) {
    TBodyChartArea* area = m_pictures->Area(static_cast<TBodyChart>(i));
    if (!area->Dirty()) {
      continue;
    }
    // The saving status appears once, and only when at least one area is dirty.
    if (!shown) {
      m_session.ShowStatus(Msg("rssaving"));
      shown = true;
    }
    // Each dirty area is cleared before encoding.
    area->SetDirty(false);
    const TPictureColumns& columns = kPictureColumns[i];
    const QString encoded = PictureToBase64(area->Picture());
    // An area equal to its bare background stores an empty column, so an untouched chart keeps
    // nothing. The format is written only with real data.
    if (encoded == BodyChartBackgroundBase64(area->Chart())) {
      (m_visit->*columns.set)(QString());
    } else {
      (m_visit->*columns.set)(encoded);
      (m_visit->*columns.setFormat)(QStringLiteral("png"));
    }
    // The stored text is remembered, so LoadPictures(false) treats it as already shown.
    m_loadedPictures[i] = (m_visit->*columns.get)();
  }
  if (shown) {
    m_session.ShowStatus(QString());
  }
}

void TVisitFrame::Save() {
  if (!m_visit) {
    return;
  }
  // The rollback restores the count even when SaveVisit throws. While it is raised, this frame
  // ignores the Saved signal it causes.
  const QScopedValueRollback saving(m_saving, m_saving + 1);
  if (m_session.SaveVisit(*m_visit)) {
    emit TitleChanged();
  }
}

bool TVisitFrame::HasUnsavedChanges() const {
  if (!m_visit) {
    return false;
  }
  // A stroke in progress counts as a change even before any area is dirty.
  if (m_visit->Modified() || m_pictures->StrokeInProgress()) {
    return true;
  }
  for (int i = 0; i < kBodyChartCount; ++i) {
    if (m_pictures->Area(static_cast<TBodyChart>(i))->Dirty()) {
      return true;
    }
  }
  return false;
}

void TVisitFrame::Release() {
  if (!m_visit) {
    return;
  }
  // The visit goes even when its save fails: the session frees the record,
  // which tries the save and the log once more.
  TVisit& shown = *m_visit;
  // The guard runs whether Save returns or throws.
  const auto letGo = qScopeGuard([this, &shown] {
    m_attachments->Clear();
    m_visit = nullptr;
    m_session.ReleaseVisit(shown);
  });
  Save();
}

// --- Layout ------------------------------------------------------------------

std::array<TVisitFieldSet, 3> TVisitFrame::ShownFieldSets() const {
  // Without a visit, three empty sets. For example, stored sets {A, B}, {B, C} and {A} give {A,
  // B}, {C} and {}.
  std::array<TVisitFieldSet, 3> sets;
  if (!m_visit) {
    return sets;
  }
  const TVisitFieldSet stored[3] = {m_visit->DisplayFields1(), m_visit->DisplayFields2(),
                                    m_visit->DisplayFields3()};
  // A field has one editor: where a set repeats a field, its first place
  // counts.
  std::array<bool, kVisitFieldTypeCount> placed{};
  for (int set = 0; set < 3; ++set) {
    for (const TVisitFieldType field : stored[set]) {
      if (!placed[field]) {
        placed[field] = true;
        sets[set].append(field);
      }
    }
  }
  return sets;
}

void TVisitFrame::ApplyTabsMode() {
  const bool tabs = m_checkBoxVisitTabs->isChecked();
  if (tabs) {
    // Reparenting hides a widget in Qt, so every move here is followed by show().
    if (m_attachments->parentWidget() != m_attachmentsTab) {
      m_attachments->setParent(m_attachmentsTab);
      m_attachmentsTab->layout()->addWidget(m_attachments);
      m_attachments->show();
    }
    for (int i = 0; i < 3; ++i) {
      if (m_scrollBoxes[i]->widget() != m_panels[i]) {
        m_scrollBoxes[i]->setWidget(m_panels[i]);
        m_panels[i]->show();
      }
    }
    m_scrollBoxPage->hide();
    m_pageControl->show();
  } else {
    for (int i = 0; i < 3; ++i) {
      if (m_scrollBoxes[i]->widget() == m_panels[i]) {
        // takeWidget detaches the panel without deleting it, so it can move to the page container.
        m_scrollBoxes[i]->takeWidget();
      }
      if (m_panels[i]->parentWidget() != m_pageContainer) {
        m_panels[i]->setParent(m_pageContainer);
        m_panels[i]->show();
      }
    }
    if (m_attachments->parentWidget() != m_pageContainer) {
      m_attachments->setParent(m_pageContainer);
      m_attachments->show();
    }
    m_pageControl->hide();
    m_scrollBoxPage->show();
  }
  Relayout();
}

int TVisitFrame::VisibleWidth() const {
  const TKuvoScrollBox* box =
      m_checkBoxVisitTabs->isChecked()
          ? m_scrollBoxes[m_pageControl->currentIndex() < 3 ? m_pageControl->currentIndex() : 0]
          : m_scrollBoxPage;
  // The room beside a vertical scroll bar, so that the bar coming and going
  // does not move the fields.
  return box->maximumViewportSize().width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}

void TVisitFrame::Relayout() {
  // A nested call made while laying out returns at once.
  if (m_relayingOut) {
    return;
  }
  const QScopedValueRollback relayingOut(m_relayingOut, true);
  const std::array<TVisitFieldSet, 3> sets = ShownFieldSets();
  // Recorded so that ShowWrittenVisit can tell whether the layout must change.
  m_laidOutSets = sets;
  const int visibleWidth = VisibleWidth();

  // The fields of no set wait out of sight. An editor that stays on its
  // panel is not moved away and back, so it keeps the keyboard focus.
  std::array<bool, kVisitFieldTypeCount> shown{};
  for (const TVisitFieldSet& set : sets) {
    for (const TVisitFieldType field : set) {
      shown[field] = true;
    }
  }
  for (int field = 0; field < kVisitFieldTypeCount; ++field) {
    TEditor& editor = m_editors[field];
    // Only editors that left every set are parked. An editor still in a set stays where it is
    // until PlaceFieldSet moves it.
    if (!shown[field] && editor.widget->parentWidget() != m_unusedEditors) {
      editor.widget->setParent(m_unusedEditors);
      if (editor.label) {
        editor.label->setParent(m_unusedEditors);
      }
    }
    if (editor.memo) {
      // Filling to the bottom is reset for every memo; FitFilledFields turns it on again for a
      // memo that is alone in its tab.
      editor.memo->SetFillToBottom(false);
    }
  }
  m_pictures->Arrange(m_pictures->FitsSideBySide(visibleWidth));

  int labelWidth = 0;
  for (const TTextFieldDef& def : kTextFields) {
    labelWidth = std::max(labelWidth, m_editors[def.field].label->sizeHint().width());
  }
  const int editorLeft = kMargin + labelWidth + 12;
  // For example, a visible width of 700 and labels 150 wide give a left of 170 and a width of 514.
  // A visible width of 300 would give 114, which is raised to 240.
  const int editorWidth =
      std::clamp(visibleWidth - editorLeft - 2 * kMargin, kMinimumEditorWidth, kMaximumEditorWidth);
  for (int set = 0; set < 3; ++set) {
    PlaceFieldSet(set, sets[set], editorLeft, editorWidth);
  }

  if (!m_checkBoxVisitTabs->isChecked()) {
    // One page: the panels one under another, then the attachments.
    int y = 0;
    int width = 0;
    for (TKuvoPanel* panel : m_panels) {
      panel->move(0, y);
      y += panel->height();
      width = std::max(width, panel->width());
    }
    // The attachments are at least as wide as the third panel and the editor column.
    const int attachmentsWidth = std::max(m_panels[2]->width(), editorLeft + editorWidth + kMargin);
    m_attachmentsTitle->setGeometry(kMargin, y + 3, attachmentsWidth - 2 * kMargin,
                                    kTitleBarHeight);
    // QRect's bottom is inclusive, so +1 is the first free row.
    y = m_attachmentsTitle->geometry().bottom() + 1;
    m_attachments->setGeometry(0, y + 3, attachmentsWidth, kAttachmentsHeight);
    y = m_attachments->geometry().bottom() + 1;
    m_pageContainer->resize(std::max(width, attachmentsWidth), y + kMargin);
  }
  FitFilledFields();
  UpdateTabOrder(sets);
}

// Fields go top to bottom in set order, and the panel is sized to what they cover. innerLeft lines
// up the inner columns of the composite panels, which sit at kMargin, with editorLeft. For
// example, editorLeft 170 gives innerLeft 162, so an edit lands at 170.
int TVisitFrame::PlaceFieldSet(int set, const TVisitFieldSet& fields, int editorLeft,
                               int editorWidth) {
  TKuvoPanel* panel = m_panels[set];
  const TKuvoLocalSettings& settings = m_practice.LocalSettings();
  const int innerLeft = editorLeft - kMargin;  // the field column inside a panel
  int top = kMargin;
  int right = 0;
  int bottom = 0;
  for (const TVisitFieldType field : fields) {
    TEditor& editor = m_editors[field];
    QWidget* widget = editor.widget;
    if (widget->parentWidget() != panel) {
      widget->setParent(panel);
    }
    switch (field) {
      case vfDate: {
        m_dateEditDate->setGeometry(innerLeft, 0, kDateEditWidth, LineEditHeight());
        widget->findChild<QLabel*>(QStringLiteral("LabelDate"))->move(0, kLabelDrop);
        widget->setFixedSize(innerLeft + kDateEditWidth, LineEditHeight());
        widget->move(kMargin, top);
        top += widget->height() + kMargin;
        break;
      }
      case vfImage:
        widget->move(kMargin, top);
        top += widget->height() + kMargin;
        break;
      case vfAgeWeightHeight: {
        // The edits sit kLabelDrop down inside the panel and their labels another kLabelDrop.
        // Moving the panel up by kLabelDrop lines the edits up with the current top. A 5-pixel gap
        // follows instead of kMargin.
        const int y = kLabelDrop;
        int x = innerLeft;
        widget->findChild<QLabel*>(QStringLiteral("LabelAge"))->move(0, y + kLabelDrop);
        for (auto [edit, labelName] :
             {std::pair{m_editAge, "LabelWeight"}, std::pair{m_editWeight, "LabelHeight"},
              std::pair{m_editHeight, static_cast<const char*>(nullptr)}}) {
          edit->setGeometry(x, y, kShortEditWidth, LineEditHeight());
          // Each edit takes 80 pixels plus a 20-pixel gap, then the next label's width plus
          // kMargin. For example, from 162 the age edit ends at 242 and the weight label starts at
          // 262.
          x += kShortEditWidth + 20;
          if (labelName) {
            QLabel* label = widget->findChild<QLabel*>(QString::fromLatin1(labelName));
            label->move(x, y + kLabelDrop);
            x += label->width() + kMargin;
          }
        }
        widget->setFixedSize(x, y + LineEditHeight() + kLabelDrop);
        top -= kLabelDrop;
        widget->move(kMargin, top);
        top += widget->height() + 5;
        break;
      }
      case vfPayment: {
        const int row1 = kLabelDrop;
        const int row2 = row1 + LineEditHeight() + kMargin;
        QLabel* vatLabel = widget->findChild<QLabel*>(QStringLiteral("LabelPaymentVAT"));
        QLabel* paidDateLabel = widget->findChild<QLabel*>(QStringLiteral("LabelPaidDate"));
        // The second column starts after the wider of the VAT and paid-date labels, so both its
        // edits line up.
        const int secondLabels = innerLeft + kShortEditWidth + 20;
        const int secondEdits =
            secondLabels + std::max(vatLabel->width(), paidDateLabel->width()) + kMargin;
        widget->findChild<QLabel*>(QStringLiteral("LabelPayment"))->move(0, row1 + kLabelDrop);
        m_editPayment->setGeometry(innerLeft, row1, kShortEditWidth, LineEditHeight());
        vatLabel->move(secondLabels, row1 + kLabelDrop);
        m_editPaymentVAT->setGeometry(secondEdits, row1, kShortEditWidth, LineEditHeight());
        widget->findChild<QLabel*>(QStringLiteral("LabelPaid"))->move(0, row2 + kLabelDrop);
        m_editPaid->setGeometry(innerLeft, row2, kShortEditWidth, LineEditHeight());
        paidDateLabel->move(secondLabels, row2 + kLabelDrop);
        m_dateEditPaidDate->setGeometry(secondEdits, row2, kDateEditWidth, LineEditHeight());
        widget->setFixedSize(secondEdits + kDateEditWidth, row2 + LineEditHeight() + kMargin);
        top -= kLabelDrop;
        widget->move(kMargin, top);
        top += widget->height() + 5;
        break;
      }
      default: {
        const int height =
            editor.memo ? MemoHeight(*editor.memo, FieldLines(settings, field)) : LineEditHeight();
        widget->setGeometry(editorLeft, top, editorWidth, height);
        if (editor.label->parentWidget() != panel) {
          editor.label->setParent(panel);
        }
        editor.label->move(kMargin, top + kLabelDrop);
        editor.label->show();
        top += height + kMargin;
        break;
      }
    }
    widget->show();
    right = std::max(right, widget->geometry().right() + 1);
    bottom = std::max(bottom, widget->geometry().bottom() + 1);
  }
  // The panel's size comes from the fields placed on it; a set with no fields makes a panel of
  // kMargin by 3.
  panel->resize(right + kMargin, bottom + 3);
  return top;
}

void TVisitFrame::FitFilledFields() {
  // Filling applies only in tabs mode; on one page the panels keep their placed heights.
  if (!m_visit || !m_checkBoxVisitTabs->isChecked()) {
    return;
  }
  const std::array<TVisitFieldSet, 3> sets = ShownFieldSets();
  for (int set = 0; set < 3; ++set) {
    // Only a set whose sole field is a memo fills its tab.
    if (sets[set].size() != 1 || !m_editors[sets[set].first()].memo) {
      continue;
    }
    TKuvoMemo* memo = m_editors[sets[set].first()].memo;
    TKuvoPanel* panel = m_panels[set];
    const QSize room = m_scrollBoxes[set]->maximumViewportSize();
    // When the panel is wider than the room, a horizontal scroll bar takes height, so the panel is
    // made that much shorter.
    const int barHeight =
        panel->width() > room.width() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    panel->resize(panel->width(), std::max(kFilledPanelMinimum, room.height() - barHeight));
    memo->SetFillToBottom(true);
    memo->FitToBottom();
  }
}

void TVisitFrame::UpdateTabOrder(const std::array<TVisitFieldSet, 3>& sets) {
  // Tab order: the top row, then every field's focus chain in set order, then the buttons.
  QList<QWidget*> chain{m_comboBoxVisitType, m_checkBoxVisitTabs, m_editDescription};
  for (const TVisitFieldSet& set : sets) {
    for (const TVisitFieldType field : set) {
      chain << m_editors[field].focusChain;
    }
  }
  chain << m_buttonDeleteVisit << m_buttonShowChanges << m_buttonUndo << m_buttonCopyVisit;
  if (m_buttonClose) {
    chain << m_buttonClose;
  }
  for (qsizetype i = 1; i < chain.size(); ++i) {
    QWidget::setTabOrder(chain[i - 1], chain[i]);
  }
}

bool TVisitFrame::eventFilter(QObject* watched, QEvent* event) {
  // A resized scroll box relays out later, once the resize has settled; the event itself still
  // goes on to the box.
  if (event->type() == QEvent::Resize &&
      (watched == m_scrollBoxPage ||
       std::find(m_scrollBoxes.begin(), m_scrollBoxes.end(), watched) != m_scrollBoxes.end())) {
    // Only the shown place matters; the others follow when shown.
    QTimer::singleShot(0, this, Guarded([this] { Relayout(); }));
  }
  return QWidget::eventFilter(watched, event);
}

// --- Choices -----------------------------------------------------------------

void TVisitFrame::ComboBoxVisitTypeChange(int row) {
  // Signals raised while loading, and rows outside the types list, are ignored.
  if (m_loading || !m_visit || !m_types || row < 0 || row >= m_types->Count()) {
    return;
  }
  const TVisitType type(m_practice.Database(), m_types->ID(row));
  m_visit->SetDisplayFields1(type.Fields1());
  m_visit->SetDisplayFields2(type.Fields2());
  m_visit->SetDisplayFields3(type.Fields3());
  Relayout();
  // The fee, VAT and description go to the visit through their fields.
  m_editPayment->setText(AmountFieldText(type.Fee()));
  m_editPaymentVAT->setText(VisitAmountText(type.VAT()));
  m_editDescription->setText(type.Description());
}

void TVisitFrame::CheckBoxVisitTabsClick(bool checked) {
  // The choice is kept for the next visit opened in any frame.
  m_practice.LocalSettings().SetValue(LocalKey::VisitTabs, checked);
  ApplyTabsMode();
}

void TVisitFrame::PicturesChoiceChange() {
  if (m_loading) {
    return;
  }
  // The visit is saved before the layout changes.
  Save();
  TKuvoLocalSettings& settings = m_practice.LocalSettings();
  settings.SetValue(LocalKey::BodyImage1, m_pictures->Chosen(bcBody1));
  settings.SetValue(LocalKey::BodyImage2, m_pictures->Chosen(bcBody2));
  settings.SetValue(LocalKey::BodyImage3, m_pictures->Chosen(bcBlank));
  // The chosen charts are always stored as ticks, so later opens read the three flags and no
  // longer use BodyImageIndex.
  settings.SetValue(LocalKey::BodyImageTicks, true);
  Relayout();
}

void TVisitFrame::EditPaidEditingDone() {
  if (m_loading || !m_visit) {
    return;
  }
  // Nothing paid clears the paid date; a first payment is dated today.
  if (AmountFieldValue(m_editPaid->text()) == 0) {
    m_dateEditPaidDate->Clear();
    m_visit->SetPaidDate(kNoDate);
  } else if (m_dateEditPaidDate->IsEmpty()) {
    m_dateEditPaidDate->SetDate(KuvoClock::Today());
    m_visit->SetPaidDate(KuvoClock::Today());
  }
}

QColor TVisitFrame::DrawColor() const {
  return m_pictures->PenColor();
}

void TVisitFrame::SetDrawColor(const QColor& colour) {
  m_pictures->SetPenColor(colour);
}

void TVisitFrame::ButtonDrawColorClick() {
  QColor colour = DrawColor();
  // Cancel leaves the pen colour as it was.
  if (!m_chooseColor(this, colour)) {
    return;
  }
  SetDrawColor(colour);
}

// --- Buttons -----------------------------------------------------------------

void TVisitFrame::ButtonDeleteVisitClick() {
  if (!m_visit) {
    return;
  }
  // The drawings go into the record first: storing them later would save
  // the visit again and so take the deleted mark away.
  SaveDrawings();
  {
    // Raised so that the session's announcement of the deletion does not refill this frame.
    // TitleChanged then shows the deleted mark.
    const QScopedValueRollback announcing(m_saving, m_saving + 1);
    m_session.DeleteVisit(*m_visit);
  }
  emit TitleChanged();
}

void TVisitFrame::ButtonUndoClick() {
  if (!m_visit) {
    return;
  }
  SaveDrawings();
  {
    // The other editors of the record show it again; this one does itself.
    const QScopedValueRollback announcing(m_saving, m_saving + 1);
    // The visit is shown again below, so this frame's own signal is ignored.
    m_session.UndoVisit(*m_visit);
  }
  ShowShownVisit();
}

void TVisitFrame::ButtonShowChangesClick() {
  if (!m_visit) {
    return;
  }
  // The visit is saved before its change history is shown.
  Save();
  TFormVisitChanges changes(window());
  const bool restored = changes.ShowChanges(*m_visit, [this](int row) {
    const QScopedValueRollback announcing(m_saving, m_saving + 1);
    // Every restore made from the history is guarded the same way, and the visit is shown again
    // once the dialog reports a restore.
    return m_visit && m_session.RestoreVisit(*m_visit, row);
  });
  if (restored) {
    ShowShownVisit();
  }
}

void TVisitFrame::ButtonCopyVisitClick() {
  if (!m_visit) {
    return;
  }
  TVisitFieldSet fields;
  bool copyDescription = false;
  // Cancelling the dialog leaves the shown visit as it is, unsaved.
  if (!TFormCopyVisitFields::Choose(window(), m_practice.LocalSettings(), fields,
                                    copyDescription)) {
    return;
  }
  Save();
  // The copy becomes the shown visit. ShowVisit, through TakeVisit, saves and lets go of the
  // original.
  ShowVisit(m_session.AcquireVisit(m_session.CopyVisit(*m_visit, fields, copyDescription)));
}
