/*
 * Builds the settings page: a tab widget of scrolling tabs for the company, bank accounts, visit
 * types, visit field heights, invoicing and e-mail. Text, number and choice fields are registered
 * with one TSettingFields, either through the TSettingBinder or with explicit read and write
 * closures where a value needs conversion. Entering the page runs Fill, which fills the fields,
 * the visit types frame, the height rows and the e-mail tab's sending method. Leaving or releasing
 * the page stores the edits still pending. The visit field height rows are built on the first Fill
 * and write the local settings file on every change, outside TSettingFields.
 */
#include "ui/settings/SettingsPage.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "records/VisitFields.h"
#include "records/VisitType.h"
#include "storage/LocalSettings.h"
#include "storage/Practice.h"
#include "storage/Settings.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/main/KuvoStyle.h"
#include "ui/settings/EmailSettingsTab.h"
#include "ui/settings/SettingFields.h"
#include "ui/settings/VisitTypesFrame.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Widths and margins in pixels: the usual field width, the number field width and the margin
// around each tab's content.
constexpr int kFieldWidth = 420;
constexpr int kNumberWidth = 90;
constexpr int kPageMargin = 16;

// The visit editor's text fields that are several lines high and carry a
// label: the ones whose height the user sets.
constexpr TVisitFieldType kMultiLineFields[] = {
    vfHistory,  vfIrritants,      vfMitigants, vfExamination, vfInterview,
    vfFindings, vfDiagnosis,      vfPrognosis, vfPlan,        vfTreatment,
    vfInfo,     vfConsiderations, vfEtiology,  vfChanges,     vfSummary,
};

// A height number that turns only while it has the focus; otherwise the
// wheel scrolls the page it sits on, so scrolling never changes a height.
class TFieldHeightSpinBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  // The wheel turns the value only while the box has the focus.
  void wheelEvent(QWheelEvent* event) override {
    if (hasFocus()) {
      QSpinBox::wheelEvent(event);
    } else {
      PassWheelToContainer(this, event);
    }
  }
};

// Creates a field with its object name and a fixed width, which defaults to the usual field width.
TKuvoEdit* Edit(const char* name, QWidget* parent, int width = kFieldWidth) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedWidth(width);
  return edit;
}

TKuvoMemo* Memo(const char* name, QWidget* parent) {
  auto* memo = new TKuvoMemo(parent);
  memo->setObjectName(QString::fromLatin1(name));
  // NoWrap keeps every stored line on one screen row, which matters for the bank memos, where line
  // n of each memo belongs to the same account. With tabChangesFocus, Tab moves to the next field
  // instead of typing a tab.
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setTabChangesFocus(true);
  return memo;
}

TKuvoComboBox* Choice(const char* name, const QStringList& items, QWidget* parent) {
  auto* combo = new TKuvoComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->addItems(items);
  return combo;
}

// The buddy lets the label's mnemonic move the focus to its field.
QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// Wrapped explanatory text in the palette's placeholder colour, dimmer than the labels.
QLabel* Note(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// The page's group boxes and captionless panels of fields are white cards
// on the window's background, as on the other pages.
QString CardStyleSheet() {
  // %1 is the border colour and %2 the title colour. The panel rule matches only panels whose
  // "card" property is true, which Card sets.
  return QStringLiteral(
             "TKuvoGroupBox { background: white; border: 1px solid %1; border-radius: 6px;"
             "  margin-top: 14px; padding: 10px 8px 8px 8px; }"
             "TKuvoGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
             "  left: 10px; padding: 0 4px; color: %2; font-weight: bold; }"
             "TKuvoPanel[card=\"true\"] { background: white; border: 1px solid %1;"
             "  border-radius: 6px; }")
      .arg(KuvoStyle::Border().name(), KuvoStyle::TitleText().name());
}

// The spacing shared by the cards' field grids.
QGridLayout* FormGrid(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(8);
  return grid;
}

// A tab whose content scrolls when the window is small; its cards stand
// one under another from the top left.
TKuvoScrollBox* ScrolledTab(const char* name, QVBoxLayout*& cards) {
  // A resizable widget makes the content panel follow the box's width; the stretch after the cards
  // layout keeps the cards at the top. The cards layout is handed back through the reference
  // parameter.
  auto* box = new TKuvoScrollBox;
  box->setObjectName(QString::fromLatin1(name));
  box->setWidgetResizable(true);
  box->setFrameShape(QFrame::NoFrame);
  auto* content = new TKuvoPanel;
  auto* outer = new QVBoxLayout(content);
  outer->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
  cards = new QVBoxLayout;
  cards->setSpacing(14);
  outer->addLayout(cards);
  outer->addStretch(1);
  box->setWidget(content);
  return box;
}

// A white panel of fields without a caption (the group boxes are the
// captioned ones).
TKuvoPanel* Card(QVBoxLayout* cards) {
  auto* card = new TKuvoPanel;
  card->setProperty("card", true);
  // With AlignLeft the card keeps its preferred width instead of stretching across the tab.
  cards->addWidget(card, 0, Qt::AlignLeft);
  return card;
}

// Adds the inner margins of a card to the shared grid spacing.
QGridLayout* CardGrid(QWidget* card) {
  QGridLayout* grid = FormGrid(card);
  grid->setContentsMargins(16, 14, 16, 14);
  return grid;
}

}  // namespace

// m_binder is built from *m_fields, so m_fields must be set first. m_fields is a QObject child of
// the page; the binder is a plain object.
TSettingsPage::TSettingsPage(const TPageContext& context, QWidget* parent)
    : TPagePanel(parent),
      m_practice(context.practice),
      m_fields(new TSettingFields(this)),
      m_binder(new TSettingBinder(context.practice, *m_fields)),
      m_pageControl(new QTabWidget(this)) {
  setObjectName(QStringLiteral("PanelSettings"));
  setStyleSheet(CardStyleSheet());
  m_pageControl->setObjectName(QStringLiteral("PageControlSettings"));
  m_pageControl->setDocumentMode(true);
  m_visitTypes = new TVisitTypesFrame(m_practice.Database());
  // The e-mail tab registers its own fields with the binder while it is constructed, so they fill
  // and store together with the rest.
  m_emailTab = new TEmailSettingsTab(*m_binder);

  auto* visitTypesTab = new TKuvoPanel;
  visitTypesTab->setObjectName(QStringLiteral("TabSheetVisitTypes"));
  auto* visitTypesLayout = new QVBoxLayout(visitTypesTab);
  visitTypesLayout->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
  visitTypesLayout->addWidget(m_visitTypes);

  // The tab order here fixes the indexes; Initialize selects index 0, the company tab.
  m_pageControl->addTab(CompanyTab(), tr("Yrityksen tiedot"));
  m_pageControl->addTab(BankTab(), tr("Pankkitilit"));
  m_pageControl->addTab(visitTypesTab, tr("Käynnin tyypit ja oletusmaksut"));
  m_pageControl->addTab(VisitFieldSizesTab(), tr("Käynnin kenttien koot"));
  m_pageControl->addTab(InvoiceTab(), tr("Laskutusasetukset"));
  m_pageControl->addTab(m_emailTab, tr("Sähköposti"));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 6, 0, 0);
  layout->addWidget(m_pageControl);
  // The signal is connected after the tabs are added, so the currentChanged emitted when the first
  // tab is added does not reach the handler during construction.
  connect(m_pageControl, &QTabWidget::currentChanged, this,
          Guarded([this](int index) { PageControlSettingsChange(index); }));
}

// Only the binder is deleted here; the fields and widgets belong to the page as their Qt parent.
TSettingsPage::~TSettingsPage() {
  delete m_binder;
}

// One card with the company's name, address and business ID, each a database text.
QWidget* TSettingsPage::CompanyTab() {
  QVBoxLayout* cards = nullptr;
  TKuvoScrollBox* tab = ScrolledTab("TabSheetCompanySettings", cards);
  TKuvoPanel* page = Card(cards);
  m_editCompanyName = Edit("EditCompanyName", page);
  auto* address = Memo("KuvoMemoCompanyAddress", page);
  // The address memo is fixed at the usual width and 96 pixels high, room for a few lines.
  address->setFixedSize(kFieldWidth, 96);
  auto* companyId = Edit("EditCompanyId", page, 180);

  QGridLayout* grid = CardGrid(page);
  grid->addWidget(Label(tr("Yrityksen nimi"), m_editCompanyName, page), 0, 0);
  grid->addWidget(m_editCompanyName, 0, 1);
  grid->addWidget(Label(tr("Yrityksen osoite"), address, page), 1, 0, Qt::AlignTop);
  grid->addWidget(address, 1, 1);
  grid->addWidget(Label(tr("Y-tunnus"), companyId, page), 2, 0);
  grid->addWidget(companyId, 2, 1);
  auto* note = Note(tr("Yrityksen tiedot tulostuvat laskuihin ja muihin tulosteisiin."), page);
  // This note stays on one line, unlike the other notes.
  note->setWordWrap(false);
  grid->addWidget(note, 3, 1);

  m_binder->DatabaseText(m_editCompanyName, SettingKey::CompanyName);
  m_binder->DatabaseText(address, SettingKey::CompanyAddress);
  m_binder->DatabaseText(companyId, SettingKey::CompanyId);
  return tab;
}

// Three memos side by side whose lines pair up: line n of names, IBANs and BICs describe one
// account.
QWidget* TSettingsPage::BankTab() {
  QVBoxLayout* cards = nullptr;
  TKuvoScrollBox* tab = ScrolledTab("TabSheetBankAccounts", cards);
  TKuvoPanel* page = Card(cards);
  auto* names = Memo("KuvoMemoBankNames", page);
  auto* ibans = Memo("KuvoMemoIBANs", page);
  auto* bics = Memo("KuvoMemoBICs", page);
  // Their full widths side by side; narrower in a small window, where the
  // three would not fit.
  const struct {
    TKuvoMemo* memo;
    int width;
  } memoWidths[] = {{names, 240}, {ibans, 280}, {bics, 150}};
  for (const auto& m : memoWidths) {
    m.memo->setFixedHeight(120);
    m.memo->setMaximumWidth(m.width);
    // Each memo may shrink to two thirds of its width, by integer division: 240 to 160, 280 to
    // 186, 150 to 100.
    m.memo->setMinimumWidth(m.width * 2 / 3);
  }

  QGridLayout* grid = CardGrid(page);
  grid->setVerticalSpacing(4);
  grid->addWidget(Label(tr("Pankkien nimet"), names, page), 0, 0);
  grid->addWidget(Label(tr("IBAN-tilinumerot"), ibans, page), 0, 1);
  grid->addWidget(Label(tr("BIC-tunnukset"), bics, page), 0, 2);
  grid->addWidget(names, 1, 0);
  grid->addWidget(ibans, 1, 1);
  grid->addWidget(bics, 1, 2);
  auto* note = Note(tr("Kirjoita kunkin tilin pankki, IBAN ja BIC samalle riville kaikkiin "
                       "kolmeen kenttään. Tilit tulostuvat laskun tilisiirtolomakkeelle."),
                    page);
  // The note is as wide as the three memos at full width plus two column gaps of 12: 240 + 280 +
  // 150 + 24 = 694.
  note->setMaximumWidth(240 + 280 + 150 + 2 * 12);
  grid->addWidget(note, 2, 0, 1, 3);
  // The minimum height keeps room for the note's wrapped second line.
  grid->setRowMinimumHeight(2, 44);

  m_binder->DatabaseText(names, SettingKey::BankNames);
  m_binder->DatabaseText(ibans, SettingKey::IBANs);
  m_binder->DatabaseText(bics, SettingKey::BICs);
  return tab;
}

// The group's inner panel stays empty here; BuildVisitFieldSizeRows fills it on the first Fill of
// the page.
QWidget* TSettingsPage::VisitFieldSizesTab() {
  QVBoxLayout* cards = nullptr;
  TKuvoScrollBox* tab = ScrolledTab("TabSheetVisitFieldSizes", cards);
  auto* group = new TKuvoGroupBox(tr("Käynnin kenttien koot"));
  group->setObjectName(QStringLiteral("GroupBoxVisitFieldSizes"));
  m_fieldSizesPanel = new TKuvoPanel(group);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->setContentsMargins(8, 6, 8, 6);
  groupLayout->addWidget(m_fieldSizesPanel);
  cards->addWidget(group, 0, Qt::AlignLeft);
  return tab;
}

// Installs a grid on the panel, so it must run only once; Fill calls it only while m_fieldHeights
// is empty.
void TSettingsPage::BuildVisitFieldSizeRows() {
  QWidget* panel = m_fieldSizesPanel;
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(4);
  auto* fieldTitle = new QLabel(tr("Kenttä"), panel);
  auto* heightTitle = new QLabel(tr("Korkeus riveinä (oletusarvo 3 riviä)"), panel);
  for (QLabel* title : {fieldTitle, heightTitle}) {
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
  }
  grid->addWidget(fieldTitle, 0, 0);
  grid->addWidget(heightTitle, 0, 1);
  int row = 1;
  for (TVisitFieldType field : kMultiLineFields) {
    auto* spin = new TFieldHeightSpinBox(panel);
    // The object name ends in the field type's number, one distinct name per row.
    spin->setObjectName(QStringLiteral("SpinEditVisitFieldHeight%1").arg(field));
    // A field is 1 to 100 lines high.
    spin->setRange(1, 100);
    spin->setFixedWidth(kNumberWidth);
    // StrongFocus takes the focus by Tab or click but not by the wheel, so a wheel over an
    // unfocused box goes to the page through wheelEvent.
    spin->setFocusPolicy(Qt::StrongFocus);
    grid->addWidget(Label(VisitFieldCaption(field), spin, panel), row, 0);
    grid->addWidget(spin, row, 1, Qt::AlignLeft);
    grid->setRowMinimumHeight(row, 32);
    ++row;
    // The field and spin box pairs serve FillVisitFieldSizes and VisitFieldHeightEdit, and their
    // emptiness tells Fill the rows are built.
    m_fieldHeights.append({field, spin});
    // setValue in FillVisitFieldSizes emits valueChanged too; m_fillingHeights keeps those loaded
    // values from being written back.
    connect(spin, &QSpinBox::valueChanged, this, Guarded([this, field](int lines) {
              if (!m_fillingHeights) {
                VisitFieldHeightChange(field, lines);
              }
            }));
  }
}

// A field with no stored height shows LocalDefault::VisitFieldHeight.
void TSettingsPage::FillVisitFieldSizes() {
  QScopedValueRollback filling(m_fillingHeights, true);
  for (const auto& [field, spin] : m_fieldHeights) {
    spin->setValue(m_practice.LocalSettings().GetValue(LocalKey::VisitFieldHeight(field),
                                                       LocalDefault::VisitFieldHeight));
  }
}

// Each change is written to the local settings file and flushed at once, with no pending state.
void TSettingsPage::VisitFieldHeightChange(int field, int lines) {
  m_practice.LocalSettings().SetValue(LocalKey::VisitFieldHeight(field), lines);
  m_practice.LocalSettings().Flush();
}

// Gives nullptr for a field without a height row, and for every field before the rows are built.
QSpinBox* TSettingsPage::VisitFieldHeightEdit(int field) const {
  for (const auto& [rowField, spin] : m_fieldHeights) {
    if (rowField == field) {
      return spin;
    }
  }
  return nullptr;
}

// The invoicing card with terms, number fields and PDF name, followed by the group for importing
// the bank's payment file.
QWidget* TSettingsPage::InvoiceTab() {
  QVBoxLayout* cards = nullptr;
  TKuvoScrollBox* tab = ScrolledTab("TabSheetInvoiceSettings", cards);
  TKuvoPanel* page = Card(cards);

  // The terms printed on invoices and the overdue charges.
  auto* terms = Edit("EditTermsOfPayment", page);
  auto* complaints = Edit("EditPeriodForComplaints", page);
  auto* paymentDays = Edit("EditPaymentDays", page, kNumberWidth);
  auto* interest = Edit("EditInterestOnArrears", page, kNumberWidth);
  auto* fee = Edit("EditNotificationFee", page, kNumberWidth);
  auto* pdfName = Edit("EditInvoicePDFFileName", page);
  // The three number fields are right-aligned like amounts.
  for (TKuvoEdit* number : {paymentDays, interest, fee}) {
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  const QString pdfHint =
      tr("Tiedoston nimi ilman päätettä. $refno = viitenumero, $invoiceno = laskun numero");
  // The same hint serves as the field's tooltip and as the note under it.
  pdfName->setToolTip(pdfHint);
  // Builds the plain label after a number field that names its unit.
  const auto unit = [page](const QString& text) { return new QLabel(text, page); };

  QGridLayout* grid = CardGrid(page);
  int row = 0;
  grid->addWidget(Label(tr("Maksuehdot"), terms, page), row, 0);
  // row++ inside the field's call leaves the label and the field on the same row and moves on
  // after it; the field spans columns 1 and 2.
  grid->addWidget(terms, row++, 1, 1, 2);
  grid->addWidget(Label(tr("Huomautusaika"), complaints, page), row, 0);
  grid->addWidget(complaints, row++, 1, 1, 2);
  grid->addWidget(Label(tr("Maksuaika päivinä"), paymentDays, page), row, 0);
  grid->addWidget(paymentDays, row, 1);
  grid->addWidget(unit(tr("päivää")), row++, 2);
  grid->addWidget(Label(tr("Myöhästymiskorko"), interest, page), row, 0);
  grid->addWidget(interest, row, 1);
  grid->addWidget(unit(QStringLiteral("%")), row++, 2);
  grid->addWidget(Label(tr("Huomautusmaksu"), fee, page), row, 0);
  grid->addWidget(fee, row, 1);
  grid->addWidget(unit(QStringLiteral("€")), row++, 2);
  grid->addWidget(Label(tr("PDF-laskun tiedostonimi"), pdfName, page), row, 0);
  grid->addWidget(pdfName, row++, 1, 1, 2);
  auto* pdfNote = Note(pdfHint, page);
  // The hint note spans three columns from column 1, wider than the field above it.
  grid->addWidget(pdfNote, row++, 1, 1, 3);
  // The form of the reference new invoices carry; stored invoices keep theirs.
  auto* referenceForm = Choice("ComboBoxReferenceNumberForm", {tr("Kansallinen"), tr("RF")}, page);
  referenceForm->setFixedWidth(180);
  grid->addWidget(Label(tr("Viitenumeron muoto"), referenceForm, page), row, 0);
  grid->addWidget(referenceForm, row++, 1, 1, 2, Qt::AlignLeft);

  // The bank's payment file.
  auto* import = new TKuvoGroupBox(tr("Maksetuksi merkintä tilitapahtumatiedoston perusteella"));
  import->setObjectName(QStringLiteral("GroupBoxImport"));
  // The index of the entry is stored, 0 to 2, in this order: semicolon, comma, tab.
  auto* columnDelimiter = Choice("ComboBoxImportColumnDelimiter",
                                 {tr("Puolipiste ;"), tr("Pilkku ,"), tr("Sarkain (tab)")}, import);
  auto* dateColumn = Edit("MaskEditImportDateColumn", import, 60);
  auto* dateFormat =
      Choice("ComboBoxImportDateFormat",
             {QStringLiteral("d.m.y"), QStringLiteral("y.m.d"), QStringLiteral("m.d.y")}, import);
  // Editable so that a format outside the list can be typed; it must be editable before
  // AddEditableChoice takes its line edit.
  dateFormat->setEditable(true);
  dateFormat->setFixedWidth(110);
  auto* paymentColumn = Edit("MaskEditImportPaymentColumn", import, 60);
  auto* referenceColumn = Edit("MaskEditImportReferenceNumberColumn", import, 60);
  auto* textDelimiter = Choice(
      "ComboBoxImportTextDelimiter",
      {tr("Ei mitään"), tr("Heittomerkki '"), tr("Lainausmerkki") + QStringLiteral(" \"")}, import);
  auto* skippedRows = Edit("MaskEditImportSkippedRows", import, 60);
  for (TKuvoComboBox* combo : {columnDelimiter, textDelimiter}) {
    combo->setFixedWidth(180);
  }
  for (TKuvoEdit* number : {dateColumn, paymentColumn, referenceColumn, skippedRows}) {
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  auto* dateRow = new QHBoxLayout;
  dateRow->setSpacing(8);
  dateRow->addWidget(dateColumn);
  dateRow->addWidget(dateFormat);
  dateRow->addStretch();
  auto* importLayout = new QVBoxLayout(import);
  importLayout->setContentsMargins(8, 6, 8, 6);
  importLayout->setSpacing(10);
  auto* importGrid = new QGridLayout;
  importGrid->setHorizontalSpacing(12);
  importGrid->setVerticalSpacing(8);
  importLayout->addLayout(importGrid);
  int importRow = 0;
  importGrid->addWidget(Label(tr("Sarakkeiden erotinmerkki"), columnDelimiter, import), importRow,
                        0);
  importGrid->addWidget(columnDelimiter, importRow++, 1, Qt::AlignLeft);
  importGrid->addWidget(Label(tr("Päiväys-sarake"), dateColumn, import), importRow, 0);
  importGrid->addLayout(dateRow, importRow++, 1);
  importGrid->addWidget(Label(tr("Maksun määrä -sarake"), paymentColumn, import), importRow, 0);
  importGrid->addWidget(paymentColumn, importRow++, 1, Qt::AlignLeft);
  importGrid->addWidget(Label(tr("Viitenumero-sarake"), referenceColumn, import), importRow, 0);
  importGrid->addWidget(referenceColumn, importRow++, 1, Qt::AlignLeft);
  importGrid->addWidget(Label(tr("Tekstin erotinmerkki"), textDelimiter, import), importRow, 0);
  importGrid->addWidget(textDelimiter, importRow++, 1, Qt::AlignLeft);
  importGrid->addWidget(Label(tr("Alusta ohitettavat rivit"), skippedRows, import), importRow, 0);
  importGrid->addWidget(skippedRows, importRow++, 1, Qt::AlignLeft);
  importGrid->setColumnStretch(1, 1);
  auto* importNote =
      Note(tr("Sarakkeet numeroidaan vasemmalta alkaen ykkösestä. Päiväyksen muodossa d = "
              "päivä, m = kuukausi ja y = vuosi."),
           import);
  importNote->setMaximumWidth(480);
  importLayout->addWidget(importNote);
  cards->addWidget(import, 0, Qt::AlignLeft);

  // The closures below hold a reference to the practice.
  TPractice& practice = m_practice;
  m_binder->DatabaseText(terms, SettingKey::TermsOfPayment);
  m_binder->DatabaseText(complaints, SettingKey::PeriodForComplaints);
  m_binder->DatabaseChoice(referenceForm, SettingKey::ReferenceNumberForm,
                           SettingDefault::ReferenceNumberForm);
  // A payment period that is no whole number is refused (and not stored).
  m_fields->AddEdit(
      paymentDays,
      [&practice] {
        return QString::number(practice.Settings().GetInt(SettingKey::PaymentDays,
                                                          SettingDefault::PaymentDaysOnScreen));
      },
      [&practice](const QString& text) {
        const int days = SettingText::WholeNumber(text);
        practice.Settings().SetInt(SettingKey::PaymentDays, days);
        // The field shows the number as stored, so " 14 " becomes "14".
        return QString::number(days);
      });
  // Stores a decimal field as a whole number of hundredths. "9,5" stores 950 and shows
  // HundredthsToDecimalText(950). An unreadable text is stored as 0.
  const auto hundredths = [this, &practice](TKuvoEdit* edit, QLatin1String key, int defaultValue) {
    m_fields->AddEdit(
        edit,
        [&practice, key, defaultValue] {
          return HundredthsToDecimalText(practice.Settings().GetInt(key, defaultValue));
        },
        [&practice, key](const QString& text) {
          const int value = SettingText::DecimalToHundredthsRounded(text);
          practice.Settings().SetInt(key, value);
          return HundredthsToDecimalText(value);
        });
  };
  hundredths(interest, SettingKey::InterestOnArrears, SettingDefault::InterestOnArrearsOnScreen);
  hundredths(fee, SettingKey::NotificationFee, SettingDefault::NotificationFee);
  m_fields->AddEdit(
      pdfName,
      [&practice] {
        // An unstored name shows the program's default invoice file name message, not an empty
        // field.
        return practice.Settings().GetString(SettingKey::InvoicePDFFileName,
                                             Msg("rsinvoicefilename"));
      },
      [&practice](const QString& text) {
        practice.Settings().SetString(SettingKey::InvoicePDFFileName, text);
        // The null return keeps the name exactly as typed.
        return QString();
      });

  m_binder->DatabaseChoice(columnDelimiter, SettingKey::ImportColumnDelimiter,
                           SettingDefault::ImportColumnDelimiter);
  m_binder->DatabaseNumber(dateColumn, SettingKey::ImportDateColumn,
                           SettingDefault::ImportDateColumn);
  // Stores the date format as text, whether it was picked from the list or typed.
  m_fields->AddEditableChoice(
      dateFormat,
      [&practice] {
        return practice.Settings().GetString(SettingKey::ImportDateFormat,
                                             SettingDefault::ImportDateFormat);
      },
      [&practice](const QString& text) {
        practice.Settings().SetString(SettingKey::ImportDateFormat, text);
        return QString();
      });
  m_binder->DatabaseNumber(paymentColumn, SettingKey::ImportPaymentColumn,
                           SettingDefault::ImportPaymentColumn);
  m_binder->DatabaseNumber(referenceColumn, SettingKey::ImportReferenceNumberColumn,
                           SettingDefault::ImportReferenceNumberColumn);
  m_binder->DatabaseChoice(textDelimiter, SettingKey::ImportTextDelimiter,
                           SettingDefault::ImportTextDelimiter);
  m_binder->DatabaseNumber(skippedRows, SettingKey::ImportSkippedRows,
                           SettingDefault::ImportSkippedRows);
  return tab;
}

// --- Page hooks ----------------------------------------------------------------

void TSettingsPage::Initialize() {
  // Shows the first tab, the company's details.
  m_pageControl->setCurrentIndex(0);
}

void TSettingsPage::Enter(TPageNumber page) {
  Q_UNUSED(page);
  // Every entry reloads all fields from the stores, so values changed elsewhere are shown.
  Fill();
}

void TSettingsPage::Leave(TPageNumber page) {
  Q_UNUSED(page);
  // Writes the edits whose fields have not lost the focus yet, such as when the page is left by a
  // control that takes no focus.
  m_fields->StorePending();
}

void TSettingsPage::Release() {
  // The same store when the page is released, so pending changes are kept.
  m_fields->StorePending();
}

QWidget* TSettingsPage::FocusControl(TPageNumber page) const {
  Q_UNUSED(page);
  // The company name field takes the focus, whichever page number is asked for.
  return m_editCompanyName;
}

// Filling the fields first sets the loaded flag. The visit types refill is guarded, so its failure
// does not stop the height rows and the e-mail tab from filling.
void TSettingsPage::Fill() {
  m_fields->Fill();
  GuardedCall([this] { m_visitTypes->Refill(); });
  if (m_fieldHeights.isEmpty()) {
    BuildVisitFieldSizeRows();
  }
  FillVisitFieldSizes();
  m_emailTab->ShowSendMethod();
}

bool TSettingsPage::SettingsLoaded() const {
  return m_fields->Loaded();
}

void TSettingsPage::PageControlSettingsChange(int index) {
  // Showing the e-mail tab shows the stored sending method and its panel again; the other tabs
  // need nothing on switching.
  if (m_pageControl->widget(index) == m_emailTab) {
    m_emailTab->ShowSendMethod();
  }
}
