/*
 * Shows and edits the session's shown client: five sections of fields, laid out either as tabs or
 * as one scrolling column, above a list of the client's visits with the page's buttons. Each
 * editor is bound to a TClient getter and setter pair when it is built. FillEditors copies values
 * in while m_loading is set; at other times the editors' change signals write straight back
 * through the setters. ShowClient hands a client to the session, and ShowShownClient then refills
 * the editors, guardian, visits, dependents and attachments. Visits come from the session's list
 * and open through the host after a single-shot timer. The tab-or-column choice is stored in local
 * settings and applied by LayOut.
 */
#include "ui/clients/ClientDataPage.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/Utils.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/VisitType.h"
#include "session/Session.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "ui/attachments/FrameAttachments.h"
#include "ui/clients/FormGuardianSelection.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/controls/PageLook.h"
#include "ui/history/FormClientChanges.h"
#include "ui/lists/KuvoListView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Visit list columns.
constexpr int kVisitDateColumn = 2;
// These indexes must match the order of the columns passed to SetColumns in BuildVisitArea.
constexpr int kVisitReasonColumn = 3;
constexpr int kVisitPaymentColumn = 4;
constexpr int kVisitPaidColumn = 5;
constexpr int kVisitAddedByColumn = 6;
// The last, untitled column, which shows the deleted mark.
constexpr int kVisitDeletedColumn = 7;

// The margin of a section panel's content.
constexpr int kSectionMargin = 8;
// Narrow enough that both columns of a section fit beside each other in
// the smallest window the program is made for (800 × 600).
constexpr int kFieldMinimumWidth = 120;

// Columns 1 and 3 hold the fields and share the spare width, while columns 0 and 2 keep only the
// width of their labels.
QGridLayout* SectionGrid(QWidget* panel) {
  auto* grid = new QGridLayout(panel);
  // The bottom margin is 3 rather than 8, which keeps the sections closer together when they are
  // stacked in one column.
  grid->setContentsMargins(kSectionMargin, kSectionMargin, kSectionMargin, 3);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  grid->setColumnMinimumWidth(2, 0);
  return grid;
}

// Places a field with its label in a two-column grid: column 0 or 1.
void Place(QGridLayout* grid, QWidget* panel, int column, int row, const QString& text,
           QWidget* field, int rowSpan = 1, QLayout* fieldLayout = nullptr) {
  auto* label = new QLabel(text, panel);
  label->setBuddy(field);
  // A long label ("Suvussa esiintyvät sairaudet") wraps in a narrow window
  // rather than pushing the fields out of sight.
  label->setWordWrap(true);
  // Column 0 uses grid columns 0 and 1, and column 1 uses grid columns 2 and 3; for example
  // Place(..., 1, 2, ...) puts the label at (2, 2) and the field at (2, 3).
  const int labelColumn = column * 2;
  // A label beside a field that spans several rows is aligned to the top, so it sits by the
  // field's first line rather than in its middle.
  grid->addWidget(label, row, labelColumn, rowSpan > 1 ? Qt::AlignTop : Qt::Alignment());
  if (fieldLayout) {
    // When a layout is given, the label's buddy is still the field passed in, so a label shortcut
    // focuses that field and not the extra widgets in the row.
    grid->addLayout(fieldLayout, row, labelColumn + 1, rowSpan, 1);
  } else {
    grid->addWidget(field, row, labelColumn + 1, rowSpan, 1);
  }
  if (column == 1) {
    // A gap between the two columns.
    label->setContentsMargins(14, 0, 0, 0);
    if (rowSpan > 1) {
      // The 4-pixel top margin lines a top-aligned label up with the first text line of a
      // multi-line field.
      label->setContentsMargins(14, 4, 0, 0);
    }
  } else if (rowSpan > 1) {
    label->setContentsMargins(0, 4, 0, 0);
  }
}

// Maps a sort order to the column that shows the sort mark; any order not listed, such as vstDate,
// marks the date column.
int VisitSortColumn(TVisitSortType sort) {
  switch (sort) {
    case vstReason:
      return kVisitReasonColumn;
    case vstPayment:
      return kVisitPaymentColumn;
    case vstPaid:
      return kVisitPaidColumn;
    case vstDeleted:
      return kVisitDeletedColumn;
    default:
      return kVisitDateColumn;
  }
}

void SetLink(QLabel* label, bool link) {
  QFont font = label->font();
  font.setUnderline(link);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText,
                   QApplication::palette().color(link ? QPalette::Link : QPalette::WindowText));
  label->setPalette(palette);
  label->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

}  // namespace

// Maps in the other direction from VisitSortColumn. Two columns give vstDeleted, and vstDeleted
// maps back only to the deleted column, so after a click on "Lisääjä" the sort mark shows on the
// last column.
TVisitSortType VisitSortOfColumn(int column) {
  switch (column) {
    case kVisitReasonColumn:
      return vstReason;
    case kVisitPaymentColumn:
      return vstPayment;
    case kVisitPaidColumn:
      return vstPaid;
    // The deleted mark sorts from its own column too (the empty "Lisääjä"
    // column has always sorted by it).
    case kVisitAddedByColumn:
    case kVisitDeletedColumn:
      return vstDeleted;
    // The first two columns and any column not listed sort by date.
    default:
      return vstDate;
  }
}

// A single-line editor of a section: its place in the two-column grid,
// its name, the log name and caption of its field, and the field's
// accessors.
struct TClientDataPage::TLineField {
  // column is 0 or 1 and row is the grid row, both passed on unchanged to Place.
  int column;
  int row;
  const char* name;
  // Stored with the editor in m_editorNames.
  const char* logName;
  QString label;
  const QString& (TClient::*get)() const;
  void (TClient::*set)(const QString&);
};

// Ties one text editor (a TKuvoEdit or a TKuvoMemo) to a client text field, so that FillEditors
// can load it.
struct TClientDataPage::TTextBinding {
  QWidget* editor;
  const QString& (TClient::*get)() const;
  void (TClient::*set)(const QString&);
};

// Ties a combo box to an integer client field. The stored value is used directly as the item
// index.
struct TClientDataPage::TChoiceBinding {
  TKuvoComboBox* editor;
  int (TClient::*get)() const;
  void (TClient::*set)(int);
};

// The members are built in the order of the initializer list, so m_splitter exists before
// m_fieldsArea is created inside it. m_column is created without a parent and is adopted by
// m_scrollColumn below.
TClientDataPage::TClientDataPage(const TPageContext& context, QWidget* parent)
    : TPagePanel(parent),
      m_practice(context.practice),
      m_session(context.session),
      m_host(context.host),
      m_dependents(std::make_unique<TClients>(context.practice.Database())),
      m_checkShowDeletedVisits(new QCheckBox(tr("Näytä myös poistetut käynnit"), this)),
      m_checkClientTabs(new QCheckBox(tr("Erilliset välilehdet"), this)),
      m_splitter(new QSplitter(Qt::Vertical, this)),
      m_fieldsArea(new QWidget(m_splitter)),
      m_pageControl(new QTabWidget(m_fieldsArea)),
      m_scrollColumn(new TKuvoScrollBox(m_fieldsArea)),
      m_column(new QWidget),
      m_timerSelectVisit(new QTimer(this)) {
  setObjectName(QStringLiteral("PanelClientData"));
  m_checkShowDeletedVisits->setObjectName(QStringLiteral("CheckBoxShowDeletedVisits"));
  m_checkClientTabs->setObjectName(QStringLiteral("CheckBoxClientTabs"));
  // Starts from the default. Initialize later reads the stored choice and lays the page out again.
  m_checkClientTabs->setChecked(LocalDefault::ClientTabs);
  m_timerSelectVisit->setObjectName(QStringLiteral("TimerSelectVisit"));
  // Single-shot, so repeated requests within the delay open only one visit, when the timer finally
  // fires.
  m_timerSelectVisit->setSingleShot(true);
  m_timerSelectVisit->setInterval(kSelectVisitDelayMs);
  connect(m_timerSelectVisit, &QTimer::timeout, this, Guarded([this] { SelectVisitTimerFire(); }));

  // The sections must exist before the tabs and the column are set up, because LayOut moves these
  // panels between the two.
  BuildSections();

  // The fields: five tabs, or one scrolling column.
  m_pageControl->setObjectName(QStringLiteral("PageControlClient"));
  m_pageControl->setDocumentMode(false);
  // The arrays are indexed by section, so their order must follow the section enumeration from
  // csBasic to csAttachments.
  const QString tabTitles[csCount] = {tr("Perustiedot"), tr("Terveydentila"),
                                      tr("Lääketieteellinen tausta"), tr("Huollettavat"),
                                      tr("Liitetiedostot")};
  const char* tabNames[csCount] = {"TabSheetClientBasic", "TabSheetClientHealth",
                                   "TabSheetClientMedical", "TabSheetClientDependents",
                                   "TabSheetClientAttachments"};
  // Every section gets its own scroll box in the tab widget. The panel is put inside it only by
  // LayOut, in tab mode.
  for (int section = 0; section < csCount; ++section) {
    auto* box = new TKuvoScrollBox;
    box->setObjectName(QString::fromLatin1(tabNames[section]));
    box->setFrameShape(QFrame::NoFrame);
    box->setWidgetResizable(true);
    m_tabScrollBoxes[section] = box;
    m_pageControl->addTab(box, tabTitles[section]);
  }
  m_scrollColumn->setObjectName(QStringLiteral("ScrollBoxClient"));
  m_scrollColumn->setWidgetResizable(true);
  m_column->setObjectName(QStringLiteral("PanelClientColumn"));
  m_scrollColumn->setWidget(m_column);
  auto* columnLayout = new QVBoxLayout(m_column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(3);
  const QString titles[csCount] = {QString(), tr("Terveydentila"), tr("Lääketieteellinen tausta"),
                                   tr("Huollettavat"), tr("Liitetiedostot")};
  const char* titleNames[csCount] = {"", "LabelTitleHealth", "LabelTitleMedical",
                                     "LabelTitleDependents", "LabelTitleAttachments"};
  // The basic section gets no title bar, because it is always first in the column; LayOut and
  // ShowSection rely on that.
  for (int section = csHealth; section < csCount; ++section) {
    m_titleBars[section] = PageLook::TitleBar(titles[section], m_column, titleNames[section]);
  }
  auto* fieldsLayout = new QVBoxLayout(m_fieldsArea);
  fieldsLayout->setContentsMargins(0, 0, 0, 0);
  fieldsLayout->addWidget(m_pageControl);
  fieldsLayout->addWidget(m_scrollColumn);
  // With non-collapsible splitter children, this minimum keeps some fields visible however far the
  // splitter is dragged.
  m_fieldsArea->setMinimumHeight(120);

  QWidget* visitArea = BuildVisitArea();
  m_splitter->setObjectName(QStringLiteral("SplitterClient"));
  m_splitter->setChildrenCollapsible(false);
  m_splitter->addWidget(m_fieldsArea);
  m_splitter->addWidget(visitArea);
  // When the window is resized, only the visit area takes the change; the fields keep the height
  // that LayOut gave them.
  m_splitter->setStretchFactor(0, 0);
  m_splitter->setStretchFactor(1, 1);

  auto* top = new QHBoxLayout;
  top->setSpacing(18);
  top->addWidget(m_checkShowDeletedVisits);
  top->addWidget(m_checkClientTabs);
  top->addStretch(1);

  auto* layout = new QVBoxLayout(PageLook::ScrollingSheet(*this, "ScrollBoxClientData"));
  layout->setContentsMargins(PageLook::kPageMargin, 8, PageLook::kPageMargin,
                             PageLook::kPageMargin);
  layout->setSpacing(6);
  layout->addLayout(top);
  layout->addWidget(m_splitter, 1);

  connect(m_checkShowDeletedVisits, &QCheckBox::clicked, this,
          Guarded([this] { CheckBoxShowDeletedVisitsClick(); }));
  connect(m_checkClientTabs, &QCheckBox::clicked, this,
          Guarded([this] { CheckBoxClientTabsClick(); }));
  // LayOut must come after the splitter has both of its parts, because it sets their sizes.
  LayOut();
  // No client is shown yet, so this disables the fields and the visit controls.
  UpdateEnabled();
}

TClientDataPage::~TClientDataPage() = default;

// --- Building -------------------------------------------------------------------

TKuvoEdit* TClientDataPage::AddLineEditor(QWidget* panel, const char* name, const QString& logName,
                                          const QString& (TClient::*get)() const,
                                          void (TClient::*set)(const QString&)) {
  // Binds a one-line editor to a client text field; later edits call set on the shown client.
  auto* edit = new TKuvoEdit(panel);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setMinimumWidth(kFieldMinimumWidth);
  m_textBindings.push_back({edit, get, set});
  m_editorNames.emplace_back(edit, logName);
  connect(edit, &QLineEdit::textChanged, this, Guarded([this, edit, set](const QString& text) {
            // textChanged also fires for setText from FillEditors, so while m_loading is set
            // nothing is written back. Without a client there is nothing to write to.
            if (m_loading || !Client()) {
              return;
            }
            (Client()->*set)(text);
            // Only the two name fields appear in the window title, so only they refresh it, on
            // each keystroke.
            if (edit == m_editLastName || edit == m_editFirstNames) {
              m_host.RefreshTitle();
            }
          }));
  return edit;
}

TKuvoMemo* TClientDataPage::AddMemoEditor(QWidget* panel, const char* name, const QString& logName,
                                          const QString& (TClient::*get)() const,
                                          void (TClient::*set)(const QString&), int lines) {
  // Binds a multi-line editor to a client text field in the same way as AddLineEditor, but with no
  // title refresh.
  auto* memo = new TKuvoMemo(panel);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setTabChangesFocus(true);
  memo->setMinimumWidth(kFieldMinimumWidth);
  // The height fits the given number of lines plus 10 for the frame; for example 3 lines of 16
  // pixels give 58.
  memo->setFixedHeight(memo->LineHeight() * lines + 10);
  m_textBindings.push_back({memo, get, set});
  m_editorNames.emplace_back(memo, logName);
  connect(memo, &QPlainTextEdit::textChanged, this, Guarded([this, memo, set] {
            if (!m_loading && Client()) {
              (Client()->*set)(memo->toPlainText());
            }
          }));
  return memo;
}

TKuvoComboBox* TClientDataPage::AddChoiceEditor(QWidget* panel, const char* name,
                                                const QStringList& items,
                                                int (TClient::*get)() const,
                                                void (TClient::*set)(int)) {
  // Binds a combo box to an integer client field, using the item index as the stored value.
  auto* combo = new TKuvoComboBox(panel);
  combo->setObjectName(QString::fromLatin1(name));
  combo->addItems(items);
  // As narrow as a field may get; the layout widens it to its room.
  combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // AdjustToMinimumContentsLengthWithIcon with a length of 5 keeps the combo's preferred width
  // small even for long item texts.
  combo->setMinimumContentsLength(5);
  m_choiceBindings.push_back({combo, get, set});
  connect(combo, &QComboBox::currentIndexChanged, this, Guarded([this, set](int index) {
            // currentIndexChanged gives -1 when the combo is cleared, and that value is never
            // stored.
            if (!m_loading && Client() && index >= 0) {
              (Client()->*set)(index);
            }
          }));
  return combo;
}

void TClientDataPage::PlaceLineEditors(QGridLayout* grid, QWidget* panel,
                                       std::initializer_list<TLineField> fields) {
  // Each field gets its label, its editor and its grid position in one pass, in the order they are
  // listed.
  for (const TLineField& field : fields) {
    Place(
        grid, panel, field.column, field.row, field.label,
        AddLineEditor(panel, field.name, QString::fromLatin1(field.logName), field.get, field.set));
  }
}

void TClientDataPage::BuildSections() {
  m_sections[csBasic] = BuildBasicSection();
  m_sections[csHealth] = BuildHealthSection();
  m_sections[csMedical] = BuildMedicalSection();
  m_sections[csDependents] = BuildDependentsSection();
  m_sections[csAttachments] = BuildAttachmentsSection();
}

// The basic section places the name, address and contact fields in column 0 and the other details
// in column 1, down to row 8. Row 9 stretches, so spare height goes under the fields.
QWidget* TClientDataPage::BuildBasicSection() {
  auto* panel = new TKuvoPanel;
  panel->setObjectName(QStringLiteral("PanelClientBasic"));
  QGridLayout* grid = SectionGrid(panel);
  // These editors are kept in members because other code checks for them: the title refresh in
  // AddLineEditor, and the focus target.
  m_editLastName =
      AddLineEditor(panel, "EditLastName", "lastname", &TClient::LastName, &TClient::SetLastName);
  Place(grid, panel, 0, 0, tr("Sukunimi"), m_editLastName);
  m_editFirstNames = AddLineEditor(panel, "EditFirstNames", "firstnames", &TClient::FirstNames,
                                   &TClient::SetFirstNames);
  Place(grid, panel, 0, 1, tr("Etunimet"), m_editFirstNames);
  m_memoAddress =
      AddMemoEditor(panel, "MemoAddress", "address", &TClient::Address, &TClient::SetAddress, 3);
  // The address spans rows 2 and 3, so the next field in column 0 starts at row 4.
  Place(grid, panel, 0, 2, tr("Osoite"), m_memoAddress, 2);
  PlaceLineEditors(
      grid, panel,
      {{0, 4, "EditPhone", "phone", tr("Puhelinnumero"), &TClient::Phone, &TClient::SetPhone},
       {0, 5, "EditEmail", "email", tr("Sähköposti"), &TClient::Email, &TClient::SetEmail},
       {0, 6, "EditIdentityNumber", "identitynumber", tr("Henkilötunnus"), &TClient::IdentityNumber,
        &TClient::SetIdentityNumber},
       {0, 7, "EditPlaceOfBirth", "placeofbirth", tr("Syntymäpaikka"), &TClient::PlaceOfBirth,
        &TClient::SetPlaceOfBirth},
       {1, 0, "EditOccupation", "occupation", tr("Ammatti"), &TClient::Occupation,
        &TClient::SetOccupation},
       {1, 1, "EditChildren", "children", tr("Lapset"), &TClient::Children,
        &TClient::SetChildren}});
  // The guardian: a read-only name with "..." for the dialog; the label
  // is a link to the guardian's page while there is one.
  m_editGuardian = new TKuvoEdit(panel);
  // The guardian is picked through a dialog rather than typed, so this field is not bound to a
  // client setter and FillEditors does not fill it.
  m_editGuardian->setObjectName(QStringLiteral("EditGuardian"));
  m_editGuardian->setReadOnly(true);
  m_editGuardian->setMinimumWidth(kFieldMinimumWidth - 30);
  m_editGuardian->setToolTip(tr("Valitse huoltaja painamalla ... tai kirjoittamalla kenttään"));
  PageLook::MarkReadOnly(*m_editGuardian);
  // The page's eventFilter receives this field's keys and double clicks.
  m_editGuardian->installEventFilter(this);
  m_buttonGuardian = new QToolButton(panel);
  m_buttonGuardian->setObjectName(QStringLiteral("ButtonGuardian"));
  m_buttonGuardian->setText(QStringLiteral("..."));
  m_buttonGuardian->setToolTip(tr("Valitse huoltaja"));
  auto* guardianRow = new QHBoxLayout;
  guardianRow->setSpacing(4);
  guardianRow->addWidget(m_editGuardian, 1);
  guardianRow->addWidget(m_buttonGuardian);
  // Both the edit and the "..." button go into the field cell through guardianRow, while the
  // label's buddy is still the edit.
  Place(grid, panel, 1, 2, tr("Huoltaja"), m_editGuardian, 1, guardianRow);
  // Place created the label at grid position (2, 2), column 1 and row 2, so moving the guardian
  // field means changing this position too.
  m_labelGuardian = qobject_cast<QLabel*>(grid->itemAtPosition(2, 2)->widget());
  m_labelGuardian->setObjectName(QStringLiteral("LabelGuardian"));
  // A click on the label is caught in eventFilter and shows the guardian's page.
  m_labelGuardian->installEventFilter(this);
  connect(m_buttonGuardian, &QToolButton::clicked, this, Guarded([this] { ChooseGuardian(); }));

  PlaceLineEditors(grid, panel,
                   {{1, 3, "EditInitialVisitReason", "initialvisitreason", tr("Tulosyy"),
                     &TClient::InitialVisitReason, &TClient::SetInitialVisitReason}});
  m_comboGender = AddChoiceEditor(panel, "ComboBoxGender", GenderTexts(), &TClient::Gender,
                                  &TClient::SetGender);
  m_comboBloodType = AddChoiceEditor(panel, "ComboBoxBloodType", BloodTypeTexts(),
                                     &TClient::BloodType, &TClient::SetBloodType);
  // Each choice on a row of its own, so that the column is no wider than
  // its fields need.
  Place(grid, panel, 1, 4, tr("Sukupuoli"), m_comboGender);
  Place(grid, panel, 1, 5, tr("Veriryhmä"), m_comboBloodType);
  m_comboMaritalStatus = AddChoiceEditor(panel, "ComboBoxMaritalStatus", MaritalStatusTexts(),
                                         &TClient::MaritalStatus, &TClient::SetMaritalStatus);
  Place(grid, panel, 1, 6, tr("Siviilisääty"), m_comboMaritalStatus);
  Place(grid, panel, 1, 7, tr("Lisätiedot"),
        AddMemoEditor(panel, "MemoAdditionalInfo", "additionalinfo", &TClient::AdditionalInfo,
                      &TClient::SetAdditionalInfo, 3),
        2);
  // The last memo covers rows 7 and 8, so row 9 is the first empty row.
  grid->setRowStretch(9, 1);
  return panel;
}

// Uses the same two-column grid; the traumas memo spans rows 3 and 4, and row 5 takes the spare
// height.
QWidget* TClientDataPage::BuildHealthSection() {
  auto* panel = new TKuvoPanel;
  panel->setObjectName(QStringLiteral("PanelClientHealth"));
  QGridLayout* grid = SectionGrid(panel);
  PlaceLineEditors(
      grid, panel,
      {{0, 0, "EditHeight", "height", tr("Pituus (cm)"), &TClient::Height, &TClient::SetHeight},
       {0, 1, "EditWeight", "weight", tr("Paino (kg)"), &TClient::Weight, &TClient::SetWeight},
       {0, 2, "EditActivities", "activities", tr("Liikunta- ym. harrastukset"),
        &TClient::Activities, &TClient::SetActivities},
       {0, 3, "EditHealthState", "healthstate", tr("Terveydentila ja mieliala"),
        &TClient::HealthState, &TClient::SetHealthState},
       {0, 4, "EditStressState", "stressstate", tr("Uni, stressi, ruokahalu"),
        &TClient::StressState, &TClient::SetStressState},
       {1, 0, "EditSmokingAndIntoxicants", "smokingandintoxicants", tr("Tupakka ja päihteet"),
        &TClient::SmokingAndIntoxicants, &TClient::SetSmokingAndIntoxicants},
       {1, 1, "EditAllergies", "allergies", tr("Allergiat"), &TClient::Allergies,
        &TClient::SetAllergies},
       {1, 2, "EditFamilyDiseases", "familydiseases", tr("Suvussa esiintyvät sairaudet"),
        &TClient::FamilyDiseases, &TClient::SetFamilyDiseases}});
  // Column 0 has five rows and the memo spans column 1's rows 3 and 4, so both columns end on row
  // 4.
  Place(grid, panel, 1, 3, tr("Traumat"),
        AddMemoEditor(panel, "MemoTraumas", "traumas", &TClient::Traumas, &TClient::SetTraumas, 3),
        2);
  grid->setRowStretch(5, 1);
  return panel;
}

// Ten one-line fields, five in each column, on rows 0 to 4; row 5 stretches.
QWidget* TClientDataPage::BuildMedicalSection() {
  auto* panel = new TKuvoPanel;
  panel->setObjectName(QStringLiteral("PanelClientMedical"));
  QGridLayout* grid = SectionGrid(panel);
  PlaceLineEditors(
      grid, panel,
      {{0, 0, "EditMedication", "medication", tr("Lääkitys"), &TClient::Medication,
        &TClient::SetMedication},
       {0, 1, "EditEyesAndEars", "eyesandears", tr("Silmät ja korvat"), &TClient::EyesAndEars,
        &TClient::SetEyesAndEars},
       {0, 2, "EditHeartAndCirculatory", "heartandcirculatory", tr("Sydän ja verenkiertoelimistö"),
        &TClient::HeartAndCirculatory, &TClient::SetHeartAndCirculatory},
       {0, 3, "EditRespiratoryAndSkin", "respiratoryandskin", tr("Hengityselimistö ja iho"),
        &TClient::RespiratoryAndSkin, &TClient::SetRespiratoryAndSkin},
       {0, 4, "EditDigestiveSystem", "digestivesystem", tr("Ruoansulatuselimistö"),
        &TClient::DigestiveSystem, &TClient::SetDigestiveSystem},
       {1, 0, "EditUrinarySystem", "urinarysystem", tr("Virtsatiet"), &TClient::UrinarySystem,
        &TClient::SetUrinarySystem},
       {1, 1, "EditGynecologyUrology", "gynecologyurology", tr("Gynekologia / urologia"),
        &TClient::GynecologyUrology, &TClient::SetGynecologyUrology},
       {1, 2, "EditNeurology", "neurology", tr("Neurologia"), &TClient::Neurology,
        &TClient::SetNeurology},
       {1, 3, "EditEndochrinology", "endochrinology", tr("Endokrinologia"),
        &TClient::Endochrinology, &TClient::SetEndochrinology},
       {1, 4, "EditAdditionalMedicalInfo", "additionalmedicalinfo", tr("Lisätiedot"),
        &TClient::AdditionalMedicalInfo, &TClient::SetAdditionalMedicalInfo}});
  grid->setRowStretch(5, 1);
  return panel;
}

// Lists the clients whose guardian is the shown client, using m_dependents, which FillDependents
// searches again for each client.
QWidget* TClientDataPage::BuildDependentsSection() {
  auto* panel = new TKuvoPanel;
  panel->setObjectName(QStringLiteral("PanelClientDependents"));
  m_listViewDependents = new TKuvoListView(panel);
  m_listViewDependents->setObjectName(QStringLiteral("ListViewDependents"));
  // The lambdas hold a reference to the object that m_dependents owns, so they stay valid for as
  // long as the page exists.
  const TClients& dependents = *m_dependents;
  m_listViewDependents->SetColumns({{tr("Nimi"), 0, false, [&dependents](int row) {
                                       return JoinNonEmpty(dependents.LastName(row),
                                                           dependents.FirstNames(row));
                                     }}});
  // Without a shown client the list reports no rows, whatever m_dependents still holds.
  m_listViewDependents->SetSource([this, &dependents] { return Client() ? dependents.Count() : 0; },
                                  [&dependents](int row) { return dependents.ID(row); });
  m_buttonShowDependent = PageLook::Button(tr("Näytä tiedot"), "ButtonShowDependent", panel);
  m_buttonAddDependent = PageLook::Button(tr("Lisää uusi"), "ButtonAddDependent", panel);
  TFlowLayout* buttons = PageLook::ButtonRow();
  buttons->addWidget(m_buttonShowDependent);
  buttons->addWidget(m_buttonAddDependent);
  buttons->AddStretch();
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(kSectionMargin, kSectionMargin, kSectionMargin, kSectionMargin);
  layout->setSpacing(6);
  layout->addWidget(m_listViewDependents, 1);
  layout->addLayout(buttons);
  connect(m_buttonShowDependent, &QPushButton::clicked, this,
          Guarded([this] { ButtonShowDependentClick(); }));
  connect(m_listViewDependents, &TKuvoListView::RowActivated, this,
          Guarded([this] { ButtonShowDependentClick(); }));
  connect(m_buttonAddDependent, &QPushButton::clicked, this,
          Guarded([this] { ButtonAddDependentClick(); }));
  connect(m_listViewDependents, &TKuvoListView::ColumnClicked, this,
          Guarded([this](int column) { ListViewDependentsColumnClick(column); }));
  return panel;
}

// The attachments frame is loaded and cleared by LoadAttachments, Refresh and Release, following
// the shown client.
QWidget* TClientDataPage::BuildAttachmentsSection() {
  auto* panel = new TKuvoPanel;
  panel->setObjectName(QStringLiteral("PanelClientAttachments"));
  m_frameAttachments = new TFrameAttachments(panel);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(kSectionMargin, kSectionMargin, kSectionMargin, kSectionMargin);
  layout->addWidget(m_frameAttachments);
  return panel;
}

// Builds the visit list, its context menu and the page's command buttons, all in a widget that
// becomes the splitter's lower part.
QWidget* TClientDataPage::BuildVisitArea() {
  auto* area = new QWidget(m_splitter);
  area->setObjectName(QStringLiteral("PanelClientVisits"));
  m_listViewVisits = new TKuvoListView(area);
  m_listViewVisits->setObjectName(QStringLiteral("ListViewVisits"));
  // The session's visit list of the shown client, read as it is shown.
  const TVisits& visits = m_session.Visits();
  const QString deleted = Msg("rsdeleted");
  // Integer division drops the cents; for example 1999 cents shows as "19" and -150 as "-1".
  const auto wholeUnits = [](int cents) { return QLocale().toString(cents / 100); };
  m_listViewVisits->SetColumns({
      {tr("Pvm"), 150, false, [&visits](int row) { return DateTimeToText(visits.Date(row)); }},
      {tr("Syy"), 380, false, [&visits](int row) { return SingleLine(visits.Reason(row)); }},
      {tr("Maksu"), 90, true,
       [&visits, wholeUnits](int row) { return wholeUnits(visits.Payment(row)); }},
      {tr("Maksettu"), 90, true,
       [&visits, wholeUnits](int row) { return wholeUnits(visits.Paid(row)); }},
      {tr("Lisääjä"), 90, false, {}},
      {QString(), 0, false,
       [&visits, deleted](int row) { return visits.Deleted(row) ? deleted : QString(); }},
  });
  // The third function marks rows of deleted visits. Without a client the list reports no rows.
  m_listViewVisits->SetSource([this, &visits] { return Client() ? visits.Count() : 0; },
                              [&visits](int row) { return visits.ID(row); },
                              [&visits](int row) { return visits.Deleted(row); });
  // Each time the session reloads the visits, the list refills and keeps its selection.
  connect(&m_session, &TSession::VisitsLoaded, this,
          Guarded([this] { m_listViewVisits->Refill(true); }));
  m_listViewVisits->setMinimumHeight(90);

  m_popupVisits = new QMenu(this);
  m_popupVisits->setObjectName(QStringLiteral("PopupMenuVisits"));
  m_popupVisits->addAction(tr("Näytä käynti"), this, Guarded([this] { ShowSelectedVisit(); }));
  m_popupVisits->addAction(tr("Avaa käynti uuteen ikkunaan"), this,
                           Guarded([this] { OpenVisitInNewWindow(); }));
  m_popupVisits->addAction(tr("Kopioi käynti"), this, Guarded([this] { CopyVisit(); }));
  m_popupVisits->addAction(tr("Lisää uusi käynti"), this,
                           Guarded([this] { ButtonAddVisitClick(); }));
  m_popupVisits->addSeparator();
  m_menuShowDeletedVisits = m_popupVisits->addAction(tr("Näytä poistetut käynnit"));
  m_menuShowDeletedVisits->setCheckable(true);
  // The menu item and the check box are kept in step: the item sets the box and then runs the same
  // handler as a click on it.
  connect(m_menuShowDeletedVisits, &QAction::triggered, this, Guarded([this](bool checked) {
            m_checkShowDeletedVisits->setChecked(checked);
            CheckBoxShowDeletedVisitsClick();
          }));
  m_listViewVisits->SetPopupMenu(m_popupVisits);
  connect(m_listViewVisits, &TKuvoListView::RowActivated, this,
          Guarded([this] { ShowSelectedVisit(); }));
  connect(m_listViewVisits, &TKuvoListView::ColumnClicked, this,
          Guarded([this](int column) { ListViewVisitsColumnClick(column); }));

  m_buttonShowVisit = PageLook::Button(tr("Näytä käynti"), "ButtonShowVisit", area);
  m_buttonAddVisit = PageLook::Button(tr("Lisää käynti"), "ButtonAddVisit", area, true);
  m_buttonUndo = PageLook::Button(tr("Peru muutokset"), "ButtonUndoClient", area);
  m_buttonDeleteClient = PageLook::Button(tr("Poista asiakas"), "ButtonDeleteClient", area);
  m_buttonPrint = PageLook::Button(tr("Tulosta..."), "ButtonPrintClient", area);
  m_buttonInvoice = PageLook::Button(tr("Laskutus"), "ButtonClientInvoice", area);
  auto* invoiceMenu = new QMenu(m_buttonInvoice);
  invoiceMenu->setObjectName(QStringLiteral("PopupMenuClientInvoice"));
  // These actions belong to the host, so the menu runs the same commands as the host's own menus
  // and shares their enabled state.
  invoiceMenu->addAction(m_host.Action(maInvoiceVisits));
  invoiceMenu->addAction(m_host.Action(maEmailInvoice));
  invoiceMenu->addAction(m_host.Action(maShowClientInvoices));
  m_buttonInvoice->setMenu(invoiceMenu);
  // Room for the menu's arrow beside the caption.
  PageLook::SetupButton(*m_buttonInvoice);

  connect(m_buttonShowVisit, &QPushButton::clicked, this, Guarded([this] { ShowSelectedVisit(); }));
  connect(m_buttonAddVisit, &QPushButton::clicked, this,
          Guarded([this] { ButtonAddVisitClick(); }));
  connect(m_buttonUndo, &QPushButton::clicked, this, Guarded([this] { Undo(pnClientData); }));
  connect(m_buttonDeleteClient, &QPushButton::clicked, this,
          Guarded([this] { ButtonDeleteClientClick(); }));
  // Printing runs the host's print action directly, with no handler on this page.
  connect(m_buttonPrint, &QPushButton::clicked, m_host.Action(maPrintClient), &QAction::trigger);

  TFlowLayout* buttons = PageLook::ButtonRow();
  buttons->addWidget(m_buttonShowVisit);
  buttons->addWidget(m_buttonAddVisit);
  buttons->addWidget(m_buttonUndo);
  buttons->addWidget(m_buttonDeleteClient);
  buttons->AddStretch();
  buttons->addWidget(m_buttonPrint);
  buttons->addWidget(m_buttonInvoice);

  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 8, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(PageLook::Caption(tr("Käynnit"), area));
  layout->addWidget(m_listViewVisits, 1);
  layout->addLayout(buttons);
  // The button row keeps room in the visit area for its wrapped rows, so the buttons are not cut
  // off when the area is narrow.
  buttons->KeepRoomIn(*area);
  return area;
}

// --- Layout -------------------------------------------------------------------------

bool TClientDataPage::TabsShown() const {
  return m_checkClientTabs->isChecked();
}

// Moves the five section panels either into their tab scroll boxes or into the single column, then
// splits the height between the fields and the visits. It can run again at any time, because it
// first empties the column and takes back the panels it needs.
void TClientDataPage::LayOut() {
  const bool tabs = TabsShown();
  auto* columnLayout = static_cast<QVBoxLayout*>(m_column->layout());
  // Empty the column (its widgets stay alive).
  while (QLayoutItem* item = columnLayout->takeAt(0)) {
    delete item;
  }
  for (int section = 0; section < csCount; ++section) {
    QWidget* panel = m_sections[section];
    // The dependents and attachments panels hold lists that would otherwise take all the height
    // they are given. In the column they get a fixed height, and in a tab they may fill the sheet.
    const bool fixedHeight = section == csDependents || section == csAttachments;
    if (tabs) {
      if (m_tabScrollBoxes[section]->widget() != panel) {
        m_tabScrollBoxes[section]->setWidget(panel);
      }
      if (fixedHeight) {
        // setFixedHeight in column mode set both limits, so both are reset here.
        panel->setMinimumHeight(0);
        panel->setMaximumHeight(QWIDGETSIZE_MAX);
      }
    } else {
      if (m_tabScrollBoxes[section]->widget() == panel) {
        // The panel must leave its tab scroll box before it can go into the column.
        m_tabScrollBoxes[section]->takeWidget();
      }
      if (QLabel* bar = m_titleBars[section]) {
        auto* barRow = new QHBoxLayout;
        barRow->setContentsMargins(8, 0, 8, 0);
        barRow->addWidget(bar);
        columnLayout->addLayout(barRow);
        bar->show();
      }
      // Panels start without a parent, and a panel that was in a scroll box is taken out first, so
      // it is put into the column here. Changing the parent hides the widget, which is why show()
      // follows.
      panel->setParent(m_column);
      if (fixedHeight) {
        // kColumnListHeight is the fixed height given to each of the two list panels in the
        // column.
        panel->setFixedHeight(kColumnListHeight);
      }
      columnLayout->addWidget(panel);
    }
    panel->show();
  }
  if (!tabs) {
    // The trailing stretch keeps the sections packed at the top when the column is taller than its
    // content.
    columnLayout->addStretch(1);
  }
  for (QLabel* bar : m_titleBars) {
    if (bar) {
      // In tab mode the bars are still children of m_column, so they must be hidden explicitly.
      bar->setVisible(!tabs);
    }
  }
  m_pageControl->setVisible(tabs);
  m_scrollColumn->setVisible(!tabs);

  // The fields take the room of the basic section (or of the whole column's
  // first part); the visit list the rest.
  const int total = m_splitter->height() > 0 ? m_splitter->height() : 640;
  const int basicHeight = m_sections[csBasic]->sizeHint().height();
  // In tab mode the fields get the basic section plus the tab bar plus 6; with 400 and a 25-pixel
  // bar that is 431, and the visits get max(640 - 431, 150) = 209.
  const int fieldsHeight = tabs ? basicHeight + m_pageControl->tabBar()->sizeHint().height() + 6
                                : std::max(basicHeight + 40, total * 3 / 5);
  // The visits never get less than 150, even if the total then exceeds the splitter's height.
  m_splitter->setSizes({fieldsHeight, std::max(total - fieldsHeight, 150)});
}

// The choice is saved before the layout changes, so the next page or run starts in the same mode.
void TClientDataPage::CheckBoxClientTabsClick() {
  m_practice.LocalSettings().SetValue(LocalKey::ClientTabs, m_checkClientTabs->isChecked());
  LayOut();
}

void TClientDataPage::ScrollToTop() {
  for (TKuvoScrollBox* box : m_tabScrollBoxes) {
    box->verticalScrollBar()->setValue(0);
  }
  m_scrollColumn->verticalScrollBar()->setValue(0);
}

// In tab mode this selects the section's tab and scrolls it to the top. In column mode it scrolls
// the column so that the section's title bar is at the top, or to the very top for csBasic, which
// has no title bar.
void TClientDataPage::ShowSection(TSection section) {
  if (TabsShown()) {
    m_pageControl->setCurrentIndex(section);
    m_tabScrollBoxes[section]->verticalScrollBar()->setValue(0);
  } else {
    m_scrollColumn->verticalScrollBar()->setValue(
        section == csBasic ? 0 : m_titleBars[section]->mapTo(m_column, QPoint(0, 0)).y());
  }
}

TClientDataPage::TSection TClientDataPage::CurrentSection() const {
  // In column mode every section is visible at once, so the basic section is reported.
  return TabsShown() ? static_cast<TSection>(m_pageControl->currentIndex()) : csBasic;
}

void TClientDataPage::UpdateEnabled() {
  // The visit controls follow the same rule as the fields, while the two check boxes stay enabled.
  const bool shown = Client() != nullptr;
  m_fieldsArea->setEnabled(shown);
  for (QWidget* widget :
       {static_cast<QWidget*>(m_listViewVisits), static_cast<QWidget*>(m_buttonShowVisit),
        static_cast<QWidget*>(m_buttonAddVisit), static_cast<QWidget*>(m_buttonUndo),
        static_cast<QWidget*>(m_buttonDeleteClient), static_cast<QWidget*>(m_buttonPrint),
        static_cast<QWidget*>(m_buttonInvoice)}) {
    widget->setEnabled(shown);
  }
}

// --- Page hooks --------------------------------------------------------------------

void TClientDataPage::Initialize() {
  // Reads the stored tab choice. setChecked does not emit clicked, so the layout is applied by the
  // LayOut call below.
  m_checkClientTabs->setChecked(
      m_practice.LocalSettings().GetValue(LocalKey::ClientTabs, LocalDefault::ClientTabs));
  m_pageControl->setCurrentIndex(csBasic);
  LayOut();

  // The host runs these commands through this page.
  m_host.ProvideAction(maShowClientChanges, [this] { ShowChanges(); });
  m_host.ProvideAction(maOpenVisitInNewWindow, [this] { OpenVisitInNewWindow(); });
  // The visit list shows the stored visits: a visit of the shown client
  // saved or changed anywhere (a separate visit window, an invoice) lists
  // again.
  const auto visitWritten = [this](const TRecordChange& change) {
    const TClient* client = Client();
    // A change with client ID 0 also reloads the list, because it cannot be ruled out as a change
    // to this client.
    if (change.kind == rkVisit && client &&
        (change.clientId == client->ID() || change.clientId == 0)) {
      LoadVisits(true);
    }
  };
  connect(&m_session, &TSession::Saved, this, Guarded(visitWritten));
  connect(&m_session, &TSession::Changed, this, Guarded(visitWritten));
}

void TClientDataPage::Enter(TPageNumber) {
  // Shows the page again only when the session's shown client is a different object, or has a
  // different ID, from the one last displayed.
  if (m_displayed != Client() || (Client() && Client()->ID() != m_displayedId)) {
    ShowShownClient();
  }
  UpdateEnabled();
}

void TClientDataPage::Refresh(TPageNumber) {
  if (!Client()) {
    return;
  }
  // true keeps the selected visit through the reload.
  LoadVisits(true);
  // A frame that has never been loaded, or was cleared by Release, is loaded for the shown client
  // instead of refreshed.
  if (m_frameAttachments->IsLoaded()) {
    m_frameAttachments->Refresh();
  } else {
    LoadAttachments();
  }
}

QWidget* TClientDataPage::FocusControl(TPageNumber) const {
  return m_editLastName;
}

QTabWidget* TClientDataPage::CtrlTabTabs() const {
  // In column mode there are no tabs for Ctrl+Tab to switch.
  return TabsShown() ? m_pageControl : nullptr;
}

void TClientDataPage::Undo(TPageNumber page) {
  // Only this page's own undo is handled, and only while a client is shown.
  if (page != pnClientData || !Client()) {
    return;
  }
  // Also the "Muokkaa" menu's command: an error is shown in the error box.
  GuardedCall([this] {
    // The editors are filled again afterwards, so they show the restored values.
    m_session.UndoClient();
    ShowShownClient();
  });
}

void TClientDataPage::Release() {
  // Stopping the timer keeps a visit request made just before leaving from opening afterwards.
  m_timerSelectVisit->stop();
  m_frameAttachments->Clear();
  // With m_displayed reset, the next Enter shows the client again.
  m_displayed = nullptr;
  m_displayedId = 0;
}

// --- Showing a client --------------------------------------------------------------

TClient* TClientDataPage::Client() const {
  return m_session.ShownClient();
}

void TClientDataPage::ShowClient(std::unique_ptr<TClient> client) {
  // A different client is handed over to the session, and any pending editor signals are silenced
  // while that happens.
  if (client.get() != m_session.ShownClient()) {
    m_loading = true;
    // The scope guard clears m_loading even if TakeClient throws.
    const auto done = qScopeGuard([this] { m_loading = false; });
    // The frame is cleared before the old client goes, so it never lists another client's
    // attachments.
    m_frameAttachments->Clear();
    // Saves a modified client shown before ("Tallentaa...") and releases
    // it, which writes its change-log entry.
    m_session.TakeClient(std::move(client));
  } else {
    (void)client.release();  // already the window's
  }
  ShowShownClient();
}

// m_loading covers only the steps that set editor texts, so their change signals write nothing
// back. The visit, dependent and attachment lists are loaded after it has been cleared.
void TClientDataPage::ShowShownClient() {
  {
    m_loading = true;
    const auto done = qScopeGuard([this] { m_loading = false; });
    m_displayed = Client();
    // The ID is kept as well as the pointer, so that Enter notices a new client even when the
    // shown object is the same.
    m_displayedId = m_displayed ? m_displayed->ID() : 0;
    FillEditors();
    // A guardian that cannot be read is reported; the rest of the page
    // still shows this client.
    GuardedCall([this] { ShowGuardian(); });
    ScrollToTop();
  }
  m_host.RefreshTitle();
  UpdateEnabled();
  LoadVisits(false);
  FillDependents();
  LoadAttachments();
}

void TClientDataPage::FillEditors() {
  const TClient* client = Client();
  for (const TTextBinding& binding : m_textBindings) {
    // Without a client every editor is emptied and every combo is set to index 0.
    const QString text = client ? (client->*binding.get)() : QString();
    if (auto* edit = qobject_cast<TKuvoEdit*>(binding.editor)) {
      edit->setText(text);
      // Puts the cursor at the start, so a long value shows its beginning rather than its end.
      edit->setCursorPosition(0);
    } else if (auto* memo = qobject_cast<TKuvoMemo*>(binding.editor)) {
      memo->setPlainText(text);
    }
  }
  for (const TChoiceBinding& binding : m_choiceBindings) {
    binding.editor->setCurrentIndex(client ? (client->*binding.get)() : 0);
  }
}

// The label is a link only while a guardian ID is set; guardian ID 0 leaves the field empty and
// the label plain.
void TClientDataPage::ShowGuardian() {
  const TClient* client = Client();
  const int guardianId = client ? client->GuardianID() : 0;
  m_editGuardian->clear();
  SetLink(m_labelGuardian, false);
  if (guardianId != 0) {
    // The guardian is read from the database each time, so a renamed guardian shows the current
    // name.
    const std::unique_ptr<TClient> guardian = TClient::Load(m_practice.Database(), guardianId);
    m_editGuardian->setText(guardian->FullName());
    m_editGuardian->setCursorPosition(0);
    SetLink(m_labelGuardian, true);
  }
}

void TClientDataPage::ChooseGuardian() {
  if (!Client()) {
    return;
  }
  TFormGuardianSelection dialog(m_practice.Database(), window());
  const int guardianId = dialog.SelectGuardian();
  // The shown client is checked again after the modal dialog closes; a result of 0 or less changes
  // nothing.
  if (guardianId > 0 && Client()) {
    Client()->SetGuardianID(guardianId);
    ShowGuardian();
  }
}

// Setting guardian ID 0 removes the guardian; ShowGuardian then empties the field and turns off
// the link.
void TClientDataPage::RemoveGuardian() {
  if (!Client()) {
    return;
  }
  Client()->SetGuardianID(0);
  ShowGuardian();
}

void TClientDataPage::LabelGuardianClick() {
  if (!Client() || Client()->GuardianID() == 0) {
    return;
  }
  // The guardian's record replaces the shown client through ShowClient, which lets the session
  // take over the client shown before.
  ShowClient(TClient::Load(m_practice.Database(), Client()->GuardianID()));
}

bool TClientDataPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_editGuardian) {
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Shift is allowed, so Shift+Delete also removes the guardian; Ctrl, Alt and Meta
      // combinations pass through unchanged.
      const bool plain =
          (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) ==
          Qt::NoModifier;
      if (plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
        GuardedCall([this] { RemoveGuardian(); });
        // Returning true consumes the key, so the read-only field never handles it itself.
        return true;
      }
      // A plain key whose code lies between 48 and 90 opens the guardian dialog, as the field's
      // tooltip describes.
      if (plain && key->key() >= 48 && key->key() <= 90) {
        GuardedCall([this] { ChooseGuardian(); });
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      GuardedCall([this] { ChooseGuardian(); });
      return true;
    }
  } else if (watched == m_labelGuardian && event->type() == QEvent::MouseButtonRelease &&
             static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    GuardedCall([this] { LabelGuardianClick(); });
    return true;
  }
  return TPagePanel::eventFilter(watched, event);
}

// --- Visits ----------------------------------------------------------------------------

void TClientDataPage::LoadVisits(bool keepSelection) {
  // Without a client the list refills and, because its source then reports no rows, ends up empty.
  if (!Client()) {
    m_listViewVisits->Refill(false);
    return;
  }
  const TListOrders& orders = m_session.Orders();
  // The session is told about the check box before loading, so its list includes or excludes
  // deleted visits as the user asked.
  m_session.SetShowDeletedVisits(m_checkShowDeletedVisits->isChecked());
  m_session.LoadVisits();  // the list refills, keeping its selection
  if (!keepSelection) {
    // When a new client is shown, the first visit is selected instead of whatever the list had
    // selected before.
    m_listViewVisits->SelectFirst();
  }
  // The sort mark follows the session's order, which other pages may also change.
  m_listViewVisits->ShowSortColumn(VisitSortColumn(orders.visitSort), orders.visitAscending);
}

void TClientDataPage::ListViewVisitsColumnClick(int column) {
  TListOrders& orders = m_session.Orders();
  const TVisitSortType sort = VisitSortOfColumn(column);
  // Clicking the current sort column reverses the direction, and another column keeps the
  // direction. Example: date ascending, a click on "Syy" gives reason ascending, and a second
  // click gives reason descending.
  if (sort == orders.visitSort) {
    orders.visitAscending = !orders.visitAscending;
  }
  orders.visitSort = sort;
  LoadVisits(true);
}

void TClientDataPage::CheckBoxShowDeletedVisitsClick() {
  // The menu item is brought into line first; LoadVisits then passes the check box to the session.
  m_menuShowDeletedVisits->setChecked(m_checkShowDeletedVisits->isChecked());
  LoadVisits(true);
}

void TClientDataPage::ShowSelectedVisit() {
  // Clearing the pending ID makes the timer open whatever is selected when it fires, which also
  // cancels a pending copy that has not opened yet.
  m_pendingVisitId = 0;
  m_timerSelectVisit->start();
}

void TClientDataPage::SelectVisitTimerFire() {
  m_timerSelectVisit->stop();
  int visitId = m_pendingVisitId;
  m_pendingVisitId = 0;
  // With no pending ID the selected visit is used; if neither exists, nothing opens.
  if (visitId <= 0) {
    visitId = m_listViewVisits->SelectedID();
  }
  if (visitId > 0) {
    OpenVisit(visitId);
  }
}

void TClientDataPage::OpenVisit(int visitId) {
  // The host may have no handler for opening visits, and then the page stays where it is.
  if (!m_host.Requests().openVisit) {
    return;
  }
  m_host.Requests().openVisit(visitId);
  m_host.ShowPage(pnVisit, true);
}

void TClientDataPage::ButtonAddVisitClick() {
  TClient* client = Client();
  if (!client) {
    return;
  }
  // Made with its first entry, which records every value it was made
  // with, and let go: the visit page opens it.
  const int visitId = m_session.CreateVisit(client->ID(), true)->ID();
  // false selects the first row, and SelectID then moves the selection to the new visit.
  LoadVisits(false);
  m_listViewVisits->SelectID(visitId);
  OpenVisit(visitId);
}

void TClientDataPage::OpenVisitInNewWindow() {
  const int visitId = m_listViewVisits->SelectedID();
  if (visitId > 0 && m_host.Requests().openVisitInWindow) {
    m_host.Requests().openVisitInWindow(visitId);
  }
}

void TClientDataPage::CopyVisit() {
  const int visitId = m_listViewVisits->SelectedID();
  if (visitId <= 0 || !m_host.Requests().copyVisit) {
    return;
  }
  const int copyId = m_host.Requests().copyVisit(visitId);
  if (copyId <= 0) {
    return;
  }
  // The list is reloaded so that it shows the copy. The timer then opens the copy by its ID, not
  // the row that is still selected.
  LoadVisits(true);
  m_pendingVisitId = copyId;
  m_timerSelectVisit->start();
}

// --- Dependents, attachments, commands ------------------------------------------

void TClientDataPage::FillDependents() {
  // Without a client the old search results stay, but the list source reports no rows, so the list
  // shows nothing.
  if (const TClient* client = Client()) {
    m_dependents->Reset();
    m_dependents->SetGuardianID(client->ID());
    m_dependents->Search(cstName, m_dependentsAscending);
  }
  m_listViewDependents->Refill(false);
  m_listViewDependents->ShowSortColumn(2, m_dependentsAscending);
}

void TClientDataPage::ListViewDependentsColumnClick(int) {
  // A click on any column only reverses the name order, because the list has a single column.
  m_dependentsAscending = !m_dependentsAscending;
  FillDependents();
}

void TClientDataPage::LoadAttachments() {
  if (const TClient* client = Client()) {
    m_frameAttachments->LoadClient(*client, m_practice.Database());
  } else {
    m_frameAttachments->Clear();
  }
}

void TClientDataPage::ButtonShowDependentClick() {
  const int row = m_listViewDependents->SelectedRow();
  if (row < 0) {
    return;
  }
  // The dependent replaces the shown client through ShowClient, and the page then returns to the
  // basic section.
  ShowClient(m_dependents->ClientAtRow(row));
  ShowSection(csBasic);
}

void TClientDataPage::ButtonAddDependentClick() {
  TClient* guardian = Client();
  if (!guardian) {
    return;
  }
  const int guardianId = guardian->ID();
  // The session makes the new client and calls the lambda on it, setting its guardian before the
  // page shows it.
  ShowClient(m_session.CreateClient([guardianId](TClient& dependent) {
    dependent.SetGuardianID(guardianId);
  }));
  ShowGuardian();
  ShowSection(csBasic);
  ScrollToTop();
  // The new dependent's name is typed next; the button that had the focus
  // may now be hidden, which would pass it on to whatever follows.
  m_editLastName->setFocus(Qt::OtherFocusReason);
}

void TClientDataPage::ButtonDeleteClientClick() {
  // The session deletes the shown client.
  m_session.DeleteClient();
}

void TClientDataPage::ShowChanges() {
  if (TClient* client = Client()) {
    // The changes dialog opens over the page's window, and only while a client is shown.
    TFormClientChanges changes(window());
    changes.ShowChanges(*client);
  }
}
