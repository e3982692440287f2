/*
 * Builds the invoice search page and turns its fields into the session's invoice search terms. The
 * Hae button, Enter in any field and ShowOpenInvoices all end in ButtonInvoiceSearchClick. That
 * method clears the session's TInvoices, copies every field into it, and lets the list page run
 * the search before showing the list. The payment batch form is made on first use and is reached
 * from the Maksut box and from the host action registered in Initialize. After a batch whose
 * Execute returns true, the current page is refreshed.
 */
#include "ui/invoices/InvoiceSearchPage.h"

#include "foundation/Guarded.h"
#include "invoicing/Invoice.h"
#include "invoicing/Invoices.h"
#include "session/Session.h"
#include "storage/Practice.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/PageLook.h"
#include "ui/frontpage/FrontPage.h"
#include "ui/invoices/InvoiceBatchForm.h"
#include "ui/invoices/InvoiceDataPage.h"
#include "ui/invoices/InvoiceListPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace PageLook;

namespace {

constexpr int kDateWidth = 150;
// Text fields are as wide as a date range: two 150-wide date fields plus a 24-wide dash, 324 in
// all.
constexpr int kFieldWidth = 2 * kDateWidth + 24;

TKuvoDateEdit* DateField(const char* name, QWidget* parent) {
  auto* edit = new TKuvoDateEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedWidth(kDateWidth);
  return edit;
}

TKuvoEdit* TextField(const char* name, QWidget* parent) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setFixedWidth(kFieldWidth);
  return edit;
}

}  // namespace

TInvoiceSearchPage::TInvoiceSearchPage(const TPageContext& context, TInvoiceListPage& listPage,
                                       QWidget* parent)
    : TPagePanel(parent),
      m_practice(context.practice),
      m_session(context.session),
      m_host(context.host),
      m_listPage(listPage) {
  setObjectName(QStringLiteral("PanelInvoiceSearch"));
  BuildPage();
}

void TInvoiceSearchPage::BuildPage() {
  QWidget* sheet = ScrollingSheet(*this, "ScrollBoxInvoiceSearch", "TabSheetInvoiceSearch");

  TKuvoGroupBox* terms = GroupBox(tr("Hakuehdot"), "GroupBoxInvoiceSearchTerms", sheet);
  m_visitBegin = DateField("DateEditInvoiceSearchVisitBegin", terms);
  m_visitEnd = DateField("DateEditInvoiceSearchVisitEnd", terms);
  m_editName = TextField("EditInvoiceSearchName", terms);
  m_editName->setToolTip(QStringLiteral("Last name, First name"));
  m_editName->setPlaceholderText(tr("Sukunimi, Etunimet"));
  m_editReason = TextField("EditInvoiceSearchVisitReason", terms);
  m_sendBegin = DateField("DateEditInvoiceSearchSendDateBegin", terms);
  m_sendEnd = DateField("DateEditInvoiceSearchSendDateEnd", terms);
  m_editReference = TextField("EditInvoiceSearchReferenceNumber", terms);
  m_comboStatus = new TKuvoComboBox(terms);
  m_comboStatus->setObjectName(QStringLiteral("ComboBoxInvoiceSearchStatus"));
  m_comboStatus->setFixedWidth(kFieldWidth);
  // Items are added in status order, so the combo's index is the TInvoiceSearchStatus value, and
  // the search casts it straight back.
  for (int status = 0; status < kInvoiceSearchStatusCount; ++status) {
    m_comboStatus->addItem(InvoiceSearchStatusText(status));
  }
  m_comboStatus->setCurrentIndex(issOpen);

  auto* grid = new QGridLayout(terms);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  // In a date-range row the dash takes kFieldWidth - 2 * kDateWidth, which is 24, so the range
  // spans exactly a text field's width.
  const auto range = [terms](TKuvoDateEdit* from, TKuvoDateEdit* to) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(from);
    auto* dash = new QLabel(QStringLiteral("-"), terms);
    dash->setAlignment(Qt::AlignCenter);
    dash->setFixedWidth(kFieldWidth - 2 * kDateWidth);
    row->addWidget(dash);
    row->addWidget(to);
    row->addStretch();
    return row;
  };
  // Each label and its field share a grid row; line is advanced only after the field is placed.
  int line = 0;
  grid->addWidget(FieldLabel(tr("Käynyt ajalla"), terms), line, 0);
  grid->addLayout(range(m_visitBegin, m_visitEnd), line++, 1);
  grid->addWidget(FieldLabel(tr("Nimi"), terms), line, 0);
  grid->addWidget(m_editName, line++, 1);
  grid->addWidget(FieldLabel(tr("Käynnin syy"), terms), line, 0);
  grid->addWidget(m_editReason, line++, 1);
  grid->addWidget(FieldLabel(tr("Lasku lähetetty"), terms), line, 0);
  grid->addLayout(range(m_sendBegin, m_sendEnd), line++, 1);
  grid->addWidget(FieldLabel(tr("Viitenumero"), terms), line, 0);
  grid->addWidget(m_editReference, line++, 1);
  grid->addWidget(FieldLabel(tr("Tila"), terms), line, 0);
  grid->addWidget(m_comboStatus, line++, 1);

  m_buttonClear = Button(tr("Tyhjennä hakuehdot"), "ButtonClearInvoiceSearchTerms", terms);
  m_buttonSearch = Button(tr("Hae"), "ButtonInvoiceSearch", terms);
  SetPrimary(*m_buttonSearch);
  TFlowLayout* buttons = ButtonRow();
  buttons->addWidget(m_buttonSearch);
  buttons->addWidget(m_buttonClear);
  // An empty row 4 high separates the fields from the buttons, which span both columns.
  grid->setRowMinimumHeight(line++, 4);
  grid->addLayout(buttons, line++, 0, 1, 2);

  // The payment batch, which marks invoices paid from the bank's file.
  TKuvoGroupBox* payments = GroupBox(tr("Maksut"), "GroupBoxInvoicePayments", sheet);
  auto* paymentsText = new QLabel(
      tr("Merkitse pankin tiliotteelta tai käsin syötetyt maksut laskuille viitenumeroiden "
         "perusteella."),
      payments);
  paymentsText->setWordWrap(true);
  m_buttonMarkPaid = Button(tr("Merkitse maksetuiksi..."), "ButtonMarkInvoicesAsPaid", payments);
  auto* paymentsLayout = new QHBoxLayout(payments);
  paymentsLayout->setSpacing(12);
  paymentsLayout->addWidget(paymentsText, 1);
  paymentsLayout->addWidget(m_buttonMarkPaid);

  // The width is measured after the grid is filled. Fixing both boxes to the width the terms box
  // asks for keeps the payments box aligned with it, and neither box grows with the window.
  const int width = terms->sizeHint().width();
  terms->setFixedWidth(width);
  payments->setFixedWidth(width);
  auto* layout = new QVBoxLayout(sheet);
  SetPageMargins(*layout);
  layout->addWidget(terms);
  layout->addSpacing(6);
  layout->addWidget(payments);
  layout->addStretch();

  // Date fields are watched on their inner line edits, where the key presses arrive; Enter in any
  // watched field starts a search.
  for (QWidget* field : std::initializer_list<QWidget*>{
           m_visitBegin->LineEdit(), m_visitEnd->LineEdit(), m_editName, m_editReason,
           m_sendBegin->LineEdit(), m_sendEnd->LineEdit(), m_editReference, m_comboStatus}) {
    field->installEventFilter(this);
  }

  connect(m_buttonClear, &QPushButton::clicked, this,
          Guarded([this] { ButtonClearInvoiceSearchTermsClick(); }));
  connect(m_buttonSearch, &QPushButton::clicked, this,
          Guarded([this] { ButtonInvoiceSearchClick(); }));
  connect(m_buttonMarkPaid, &QPushButton::clicked, this,
          Guarded([this] { ActionMarkInvoicesAsPaidExecute(); }));
}

void TInvoiceSearchPage::Initialize() {
  if (m_initialized) {
    return;
  }
  m_initialized = true;
  // This is registered once, behind the flag, so the menu's payment-batch action opens the same
  // form as the button.
  m_host.ProvideAction(maPaymentBatch, [this] { ActionMarkInvoicesAsPaidExecute(); });
}

QWidget* TInvoiceSearchPage::FocusControl(TPageNumber page) const {
  Q_UNUSED(page);
  return m_editName;
}

void TInvoiceSearchPage::ButtonClearInvoiceSearchTermsClick() {
  // Clearing returns the status to issOpen, the same default as at build time, rather than to the
  // first item.
  m_comboStatus->setCurrentIndex(issOpen);
  for (TKuvoDateEdit* date : {m_visitBegin, m_visitEnd, m_sendBegin, m_sendEnd}) {
    date->Clear();
  }
  for (TKuvoEdit* edit : {m_editName, m_editReason, m_editReference}) {
    edit->clear();
  }
}

void TInvoiceSearchPage::ButtonInvoiceSearchClick() {
  TInvoices& invoices = m_session.Invoices();
  // Clear runs first, so no earlier term stays in the search, such as the client ID set by
  // ShowInvoicesOfClient.
  invoices.Clear();
  invoices.SetName(m_editName->text());
  invoices.SetVisitReason(m_editReason->text());
  invoices.SetReferenceNumber(m_editReference->text());
  invoices.SetVisitDateFrom(m_visitBegin->Date());
  invoices.SetVisitDateTo(m_visitEnd->Date());
  invoices.SetSendDateFrom(m_sendBegin->Date());
  invoices.SetSendDateTo(m_sendEnd->Date());
  // currentIndex is -1 when nothing is selected; max turns that into 0, the first status.
  invoices.SetStatus(static_cast<TInvoiceSearchStatus>(std::max(0, m_comboStatus->currentIndex())));
  // Include deleted comes from the list page's check box.
  m_listPage.Search(false);
  // The list page is shown only after its rows are filled, with the selection on the first row of
  // the new result.
  m_host.ShowPage(pnInvoiceList, true);
}

void TInvoiceSearchPage::ShowOpenInvoices() {
  // The search page is shown first; the cleared terms then search with the status issOpen, and
  // ButtonInvoiceSearchClick moves on to the list page.
  m_host.ShowPage(pnInvoiceSearch, true);
  ButtonClearInvoiceSearchTermsClick();
  ButtonInvoiceSearchClick();
}

TInvoiceBatchForm& TInvoiceSearchPage::BatchForm() {
  // The form is made on first use, parented to the top-level window, and reused after that.
  if (!m_batchForm) {
    m_batchForm = new TInvoiceBatchForm(window());
  }
  return *m_batchForm;
}

void TInvoiceSearchPage::ActionMarkInvoicesAsPaidExecute() {
  // Pending edits are saved before the batch form opens. When Execute returns false the pages are
  // left as they are; otherwise the current page is refreshed.
  m_session.SaveModified();
  if (!BatchForm().Execute(m_session, m_practice.Settings())) {
    return;
  }
  m_host.RefreshPage();
}

bool TInvoiceSearchPage::eventFilter(QObject* watched, QEvent* event) {
  // Only Return and Enter key presses are handled here; all other events go to the base class
  // filter.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      for (TKuvoDateEdit* date : {m_visitBegin, m_visitEnd, m_sendBegin, m_sendEnd}) {
        // What the field does with Enter itself: read the typed date. A
        // text that is no date is reported and the search waits for a
        // date, instead of running without it.
        if (watched == date->LineEdit() && !date->CommitText()) {
          return true;
        }
      }
      // The key press is consumed, so the field does not also handle Enter itself.
      GuardedCall([this] { ButtonInvoiceSearchClick(); });
      return true;
    }
  }
  return TPagePanel::eventFilter(watched, event);
}
