/*
 * Shows the session's current invoice and writes each field change straight into that TInvoice.
 * Edit ignores changes while m_filling is set, so the setText calls of DisplayInvoice are not
 * written back. DisplayInvoice fills the fields from the record and the addressed client, and
 * FillVisitList builds the visit list and the open total. FitGroups runs on every resize and show:
 * it puts the two address groups side by side or stacked, and the detail pairs in the widest
 * arrangement of columns that fits. Status, save, undo and delete go through TSession; printing
 * and the history window go through the m_previewer and m_historyViewer functions.
 */
#include "ui/invoices/InvoiceDataPage.h"

#include "email/InvoiceEmail.h"
#include "foundation/Clock.h"
#include "foundation/DateTime.h"
#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "foundation/Utils.h"
#include "invoicing/Amounts.h"
#include "invoicing/Invoice.h"
#include "invoicing/InvoiceCreation.h"
#include "printouts/Printouts.h"
#include "printouts/Reports.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "records/Visits.h"
#include "reportdesigner/ReportPreview.h"
#include "session/Session.h"
#include "storage/Practice.h"
#include "ui/FormInputQuery.h"
#include "ui/controls/AmountField.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/KuvoMemo.h"
#include "ui/controls/PageLook.h"
#include "ui/email/InvoiceEmailFlow.h"
#include "ui/history/FormInvoiceChanges.h"
#include "ui/lists/KuvoListView.h"
#include "ui/printouts/FormReportSelection.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

using namespace PageLook;

namespace {

// An address field high enough for four lines (a c/o line, a PO box).
constexpr int kAddressLines = 4;
// The date column's starting width, and also its floor after it is sized to its contents.
constexpr int kDateColumnWidth = 100;
// The narrowest an address group may be beside the other one.
constexpr int kReadableGroupWidth = 380;

// Tab moves the focus out instead of typing a tab. The height is four lines plus 14 pixels: with a
// 16-pixel line it is 16 × 4 + 14 = 78.
TKuvoMemo* AddressMemo(const char* name, QWidget* parent, bool readOnly) {
  auto* memo = new TKuvoMemo(parent);
  memo->setObjectName(QString::fromLatin1(name));
  memo->setTabChangesFocus(true);
  memo->setFixedHeight(memo->LineHeight() * kAddressLines + 14);
  // A read-only memo takes focus only by a click, so Tab passes it by.
  if (readOnly) {
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::ClickFocus);
    MarkReadOnly(*memo);
  }
  return memo;
}

TKuvoEdit* TextEdit(const char* name, QWidget* parent) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// Keeps the field at least as wide as the sample text.
void KeepRoomFor(QLineEdit& edit, const QString& sample) {
  // The minimum is the sample's advance plus the left and right text and contents margins, plus 12
  // pixels.
  const QMargins margins = edit.textMargins() + edit.contentsMargins();
  edit.setMinimumWidth(edit.fontMetrics().horizontalAdvance(sample) + margins.left() +
                       margins.right() + 12);
}

// Whole currency units, the cents dropped.
QString WholeUnits(int cents) {
  // Integer division drops the cents toward zero: 12345 gives 123 and -150 gives -1. The number is
  // formatted in the default locale.
  return QLocale().toString(cents / 100);
}

}  // namespace

// The page starts with no invoice, so the fields are disabled until DisplayInvoice finds one.
TInvoiceDataPage::TInvoiceDataPage(const TPageContext& context, QWidget* parent)
    : TPagePanel(parent),
      m_practice(context.practice),
      m_session(context.session),
      m_host(context.host) {
  setObjectName(QStringLiteral("PanelInvoiceData"));
  // Printing calls Preview, and ShowInvoiceChanges calls m_historyViewer. These defaults open the
  // report preview and a modal TFormInvoiceChanges.
  m_previewer = [](TReport& report, QWidget* owner, const QString& saveName) {
    return TReportPreview::Preview(report, owner, saveName);
  };
  m_historyViewer = [](TInvoice& invoice, QWidget* owner) {
    TFormInvoiceChanges window(owner);
    window.ShowChanges(invoice);
  };
  BuildPage();
  ConnectFields();
  SetFieldsEnabled(false);
}

void TInvoiceDataPage::BuildPage() {
  // The sheet lives in a scroll area stored in m_scrollBox; SetFieldsEnabled enables and disables
  // its widget as a whole.
  QWidget* sheet =
      ScrollingSheet(*this, "ScrollBoxInvoiceData", "TabSheetInvoiceData", &m_scrollBox);

  // "Laskutusosoite": the invoice's own copy of the recipient.
  TKuvoGroupBox* address = GroupBox(tr("Laskutusosoite"), "GroupBoxInvoiceAddress", sheet);
  m_editName = TextEdit("EditInvoiceName", address);
  m_memoAddress = AddressMemo("MemoInvoiceAddress", address, false);
  m_editPhone = TextEdit("EditInvoicePhone", address);
  m_editEmail = TextEdit("EditInvoiceEmail", address);
  auto* addressGrid = new QGridLayout(address);
  addressGrid->setHorizontalSpacing(10);
  addressGrid->addWidget(FieldLabel(tr("Nimi"), address), 0, 0);
  addressGrid->addWidget(m_editName, 0, 1);
  addressGrid->addWidget(FieldLabel(tr("Osoite"), address), 1, 0, Qt::AlignTop);
  addressGrid->addWidget(m_memoAddress, 1, 1);
  addressGrid->addWidget(FieldLabel(tr("Puhelinnumero"), address), 2, 0);
  addressGrid->addWidget(m_editPhone, 2, 1);
  addressGrid->addWidget(FieldLabel(tr("Sähköposti"), address), 3, 0);
  addressGrid->addWidget(m_editEmail, 3, 1);
  addressGrid->setColumnStretch(1, 1);
  // The group is as tall as the client group beside it: the room is left
  // below the fields.
  addressGrid->setRowStretch(4, 1);

  // "Asiakas": the client the invoice is addressed to, as stored now.
  TKuvoGroupBox* client = GroupBox(tr("Asiakas"), "GroupBoxInvoiceClient", sheet);
  m_editClientLastName = ReadOnlyEdit("EditInvoiceClientLastName", client);
  m_editClientFirstNames = ReadOnlyEdit("EditInvoiceClientFirstNames", client);
  m_memoClientAddress = AddressMemo("MemoInvoiceClientAddress", client, true);
  m_editClientPhone = ReadOnlyEdit("EditInvoiceClientPhone", client);
  m_editClientEmail = ReadOnlyEdit("EditInvoiceClientEmail", client);
  auto* clientGrid = new QGridLayout(client);
  clientGrid->setHorizontalSpacing(10);
  // One field a row, as in the address group beside it, so that a narrow
  // window does not cut the names short.
  int clientRow = 0;
  // The memo's label is aligned to its top edge, so it stays beside the first line of the
  // four-line field.
  for (const auto& [caption, field] :
       std::initializer_list<std::pair<QString, QWidget*>>{{tr("Sukunimi"), m_editClientLastName},
                                                           {tr("Etunimet"), m_editClientFirstNames},
                                                           {tr("Osoite"), m_memoClientAddress},
                                                           {tr("Puhelinnumero"), m_editClientPhone},
                                                           {tr("Sähköposti"), m_editClientEmail}}) {
    clientGrid->addWidget(FieldLabel(caption, client), clientRow, 0,
                          field == m_memoClientAddress ? Qt::AlignTop : Qt::Alignment());
    clientGrid->addWidget(field, clientRow++, 1);
  }
  clientGrid->setColumnStretch(1, 1);

  // "Laskun tiedot": numbers, total, status, due date and overdue fees.
  TKuvoGroupBox* details = GroupBox(tr("Laskun tiedot"), "GroupBoxInvoiceDetails", sheet);
  m_editReferenceNumber = ReadOnlyEdit("EditInvoiceReferenceNumber", details);
  m_editSum = ReadOnlyEdit("EditInvoiceSum", details);
  m_editSum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont sumFont = m_editSum->font();
  sumFont.setBold(true);
  m_editSum->setFont(sumFont);
  m_comboStatus = new TKuvoComboBox(details);
  m_comboStatus->setObjectName(QStringLiteral("ComboBoxInvoiceStatus"));
  // The items are added in status order, so a combo index equals a status value. DisplayInvoice
  // and ComboBoxInvoiceStatusChange both rely on this.
  for (int status = 0; status < kInvoiceStatusCount; ++status) {
    m_comboStatus->addItem(InvoiceStatusText(status));
  }
  m_dateDueDate = new TKuvoDateEdit(details);
  m_dateDueDate->setObjectName(QStringLiteral("KuvoDateEditInvoiceDueDate"));
  // The overdue fees and the invoice number each with their button.
  auto* feesPanel = new TKuvoPanel(details);
  feesPanel->setObjectName(QStringLiteral("PanelInvoiceOverdueFees"));
  m_editOverdueFees = TextEdit("EditInvoiceOverdueFees", feesPanel);
  m_editOverdueFees->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_buttonCalculate = new TKuvoButton(tr("Laske"), feesPanel);
  m_buttonCalculate->setObjectName(QStringLiteral("ButtonCalculateOverdueFees"));
  auto* numberPanel = new TKuvoPanel(details);
  numberPanel->setObjectName(QStringLiteral("PanelInvoiceNumber"));
  m_editNumber = ReadOnlyEdit("EditInvoiceNumber", numberPanel);
  m_buttonChangeNumber = new TKuvoButton(tr("Vaihda"), numberPanel);
  m_buttonChangeNumber->setObjectName(QStringLiteral("ButtonChangeInvoiceNumber"));
  // In each panel the edit takes the spare width and the button keeps its natural width.
  for (const auto& [panel, edit, button] :
       std::initializer_list<std::tuple<QWidget*, QWidget*, QWidget*>>{
           {feesPanel, m_editOverdueFees, m_buttonCalculate},
           {numberPanel, m_editNumber, m_buttonChangeNumber}}) {
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(edit, 1);
    row->addWidget(button);
  }
  // Each value keeps room for what it shows: a window too narrow for the
  // page scrolls it rather than cutting a total or a number short.
  for (const auto& [edit, sample] : std::initializer_list<std::pair<QLineEdit*, const char*>>{
           {m_editReferenceNumber, "0000 00000"},
           {m_editSum, "00000,00"},
           {m_editOverdueFees, "0000,00"},
           {m_editNumber, "0000000"}}) {
    KeepRoomFor(*edit, QString::fromLatin1(sample));
  }
  m_detailsGrid = new QGridLayout(details);
  m_detailsGrid->setHorizontalSpacing(10);
  // The pairs are not placed here. ArrangeGroups places them, and its kPlaces table is indexed by
  // this order: reference, status, fees, total, due date, number.
  m_detailPairs = {
      {FieldLabel(tr("Viitenumero"), details), m_editReferenceNumber},
      {FieldLabel(tr("Tila"), details), m_comboStatus},
      {FieldLabel(tr("Huomautusmaksu ja korko"), details), feesPanel},
      {FieldLabel(tr("Loppusumma"), details), m_editSum},
      {FieldLabel(tr("Eräpäivä"), details), m_dateDueDate},
      {FieldLabel(tr("Laskun numero"), details), numberPanel},
  };

  // "Käynnit": the visits of the invoice.
  TKuvoGroupBox* visits = GroupBox(tr("Käynnit"), "GroupBoxInvoiceVisits", sheet);
  m_listVisits = new TKuvoListView(visits);
  m_listVisits->setObjectName(QStringLiteral("ListViewInvoiceVisits"));
  m_listVisits->SetColumns({{tr("Pvm"), kDateColumnWidth},
                            {tr("Asiakas"), 150},
                            {tr("Syy"), 300},
                            {tr("Maksu"), 100, true},
                            {tr("Maksettu"), 100, true},
                            {QString(), 0}});
  // A minimum height keeps a few visit rows visible when the page scrolls.
  m_listVisits->setMinimumHeight(120);
  auto* visitsLayout = new QVBoxLayout(visits);
  visitsLayout->addWidget(m_listVisits);

  m_groupAddress = address;
  m_groupClient = client;
  m_groupDetails = details;
  m_groupVisits = visits;
  // The grid gets its parent when the sheet layout takes it below.
  m_pageGrid = new QGridLayout;
  SetPageMargins(*m_pageGrid);
  m_pageGrid->setColumnStretch(0, 1);
  m_pageGrid->setColumnStretch(1, 1);
  // The first arrangement is side by side with the widest details; FitGroups narrows it once the
  // page has a size.
  ArrangeGroups(true, kWideDetails);

  // The buttons at the bottom; in a window too small for the page they
  // scroll with it and stay reachable.
  TFlowLayout* buttons = nullptr;
  QWidget* bar = ButtonBar(sheet, buttons);
  m_buttonUndo = Button(tr("Peru muutokset"), "ButtonUndoInvoice", bar);
  m_buttonDelete = Button(tr("Poista lasku"), "ButtonDeleteInvoice", bar);
  m_buttonPrint = Button(tr("Tulosta..."), "ButtonPrintInvoice", bar);
  m_buttonEmail = Button(tr("Sähköposti..."), "ButtonEmailInvoice", bar);
  buttons->addWidget(m_buttonUndo);
  buttons->addWidget(m_buttonDelete);
  buttons->AddStretch();
  buttons->addWidget(m_buttonPrint);
  buttons->addWidget(m_buttonEmail);

  auto* sheetLayout = new QVBoxLayout(sheet);
  sheetLayout->setContentsMargins(0, 0, 0, 0);
  sheetLayout->setSpacing(0);
  sheetLayout->addLayout(m_pageGrid, 1);
  sheetLayout->addWidget(bar);
}

// The two parts each run only when their setting changed, so repeated resizes that change nothing
// cost nothing.
void TInvoiceDataPage::ArrangeGroups(bool sideBySide, int detailColumns) {
  if (static_cast<int>(sideBySide) != m_sideBySide) {
    m_sideBySide = static_cast<int>(sideBySide);
    for (QWidget* group : {m_groupAddress, m_groupClient, m_groupDetails, m_groupVisits}) {
      m_pageGrid->removeWidget(group);
    }
    // Side by side, address and client share row 0, details are row 1 and visits row 2. Stacked,
    // address is row 0 and client row 1, both spanning two columns, then details at 2 and visits
    // at 3. Only the visits row stretches, since top + 1 is always the visits row.
    const int top = sideBySide ? 1 : 2;
    m_pageGrid->addWidget(m_groupAddress, 0, 0, 1, sideBySide ? 1 : 2);
    m_pageGrid->addWidget(m_groupClient, sideBySide ? 0 : 1, sideBySide ? 1 : 0, 1,
                          sideBySide ? 1 : 2);
    m_pageGrid->addWidget(m_groupDetails, top, 0, 1, 2);
    m_pageGrid->addWidget(m_groupVisits, top + 1, 0, 1, 2);
    // All four rows are reset, so row 3 loses its stretch when the layout goes back to three rows.
    for (int row = 0; row < 4; ++row) {
      m_pageGrid->setRowStretch(row, row == top + 1 ? 1 : 0);
    }
  }
  if (detailColumns == m_detailColumns) {
    return;
  }
  m_detailColumns = detailColumns;
  // Where each pair goes (row, column of pairs); the pairs are listed in
  // the order of the widest arrangement.
  static constexpr int kPlaces[kWideDetails][6][2] = {
      {{0, 0}, {2, 0}, {4, 0}, {1, 0}, {3, 0}, {5, 0}},
      {{0, 0}, {0, 1}, {2, 0}, {1, 0}, {1, 1}, {2, 1}},
      {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}},
  };
  // The pairs are taken out first, so no widget is left at its old place.
  for (const auto& [label, value] : m_detailPairs) {
    m_detailsGrid->removeWidget(label);
    m_detailsGrid->removeWidget(value);
  }
  // The stretch and minimum width of every grid column a pair could use are cleared, so a narrower
  // arrangement keeps none of a wider one's spacing.
  for (int column = 0; column < 3 * kWideDetails; ++column) {
    m_detailsGrid->setColumnStretch(column, 0);
    m_detailsGrid->setColumnMinimumWidth(column, 0);
  }
  for (int pair = 0; pair < static_cast<int>(m_detailPairs.size()); ++pair) {
    // Each pair column takes three grid columns: label, value and a gap. With three columns the
    // pairs are reference, status, fees in row 0 and total, due date, number in row 1. With one
    // column, reading down: reference, total, status, due date, fees, number.
    const int row = kPlaces[detailColumns - 1][pair][0];
    const int column = 3 * kPlaces[detailColumns - 1][pair][1];
    m_detailsGrid->addWidget(m_detailPairs[pair].first, row, column);
    m_detailsGrid->addWidget(m_detailPairs[pair].second, row, column + 1);
    m_detailsGrid->setColumnStretch(column + 1, 1);
    if (column > 0) {
      // column - 1 is the gap before a pair. For a pair at grid column 3, column 2 gets at least
      // 14 pixels.
      m_detailsGrid->setColumnMinimumWidth(column - 1, 14);
    }
  }
}

void TInvoiceDataPage::FitGroups() {
  // The room the groups have beside the page's margins (and a vertical
  // scroll bar, which the page may need).
  const int room = width() - 2 * kPageMargin - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // Side by side the two address groups share the width evenly, when each
  // then has room for names and addresses to be read.
  const bool sideBySide =
      2 * std::max({m_groupAddress->minimumSizeHint().width(),
                    m_groupClient->minimumSizeHint().width(), kReadableGroupWidth}) +
          kSpacing <=
      room;
  // The widest arrangement of the details that fits, measured once each.
  int columns = kWideDetails;
  // Starting from the widest arrangement, one not yet measured is arranged once and its minimum
  // width kept in m_detailsWidth. The first one that fits wins, and one column is used when none
  // wider fits. While measuring, the address groups keep their current arrangement.
  for (; columns > 1; --columns) {
    if (m_detailsWidth[columns - 1] == 0) {
      ArrangeGroups(m_sideBySide == 1, columns);
      m_detailsWidth[columns - 1] = m_groupDetails->minimumSizeHint().width();
    }
    if (m_detailsWidth[columns - 1] <= room) {
      break;
    }
  }
  // The final call sets both parts; ArrangeGroups skips a part that is already as asked.
  ArrangeGroups(sideBySide, columns);
}

void TInvoiceDataPage::resizeEvent(QResizeEvent* event) {
  TPagePanel::resizeEvent(event);
  // Groups are fitted after the base class has handled the new size.
  FitGroups();
}

void TInvoiceDataPage::showEvent(QShowEvent* event) {
  TPagePanel::showEvent(event);
  // Fitting on show covers a page shown at a size it had no resize event for.
  FitGroups();
}

void TInvoiceDataPage::ConnectFields() {
  // Edit calls the change at once, so capturing the text by reference is enough.
  connect(m_editName, &QLineEdit::textChanged, this,
          Guarded([this](const QString& text) { Edit([&](TInvoice& i) { i.SetName(text); }); }));
  // The memo's signal carries no text, so the text is read from the memo.
  connect(m_memoAddress, &QPlainTextEdit::textChanged, this, Guarded([this] {
            Edit([this](TInvoice& i) { i.SetAddress(m_memoAddress->toPlainText()); });
          }));
  connect(m_editPhone, &QLineEdit::textChanged, this,
          Guarded([this](const QString& text) { Edit([&](TInvoice& i) { i.SetPhone(text); }); }));
  connect(m_editEmail, &QLineEdit::textChanged, this,
          Guarded([this](const QString& text) { Edit([&](TInvoice& i) { i.SetEmail(text); }); }));
  connect(m_dateDueDate, &TKuvoDateEdit::DateChanged, this,
          Guarded([this] { Edit([this](TInvoice& i) { i.SetDueDate(m_dateDueDate->Date()); }); }));
  // Text that is not an amount is never written; the field refuses it when
  // its edit ends.
  connect(m_editOverdueFees, &QLineEdit::textChanged, this, Guarded([this](const QString& text) {
            // AmountFieldValue gives no value for text that is not an amount, and then the invoice
            // is left as it was.
            if (const std::optional<int> cents = AmountFieldValue(text)) {
              Edit([&](TInvoice& i) { i.SetOverdueFees(*cents); });
            }
          }));
  // RefuseNonAmounts gets the stored fees as text, or an empty text when no invoice is shown.
  RefuseNonAmounts(m_editOverdueFees, [this] {
    const TInvoice* invoice = m_session.ShownInvoice();
    return invoice ? OverdueFeesText(invoice->OverdueFees()) : QString();
  });
  connect(m_comboStatus, &QComboBox::currentIndexChanged, this,
          Guarded([this](int index) { ComboBoxInvoiceStatusChange(index); }));
  // The shown invoice written elsewhere (a status from the list or the
  // menu, a payment batch, another program whose change the record took in
  // before its save): the page shows what the record now holds. The page's
  // own saves redraw nothing unless the status moved, so typing is never
  // disturbed.
  const auto shows = [this](const TRecordChange& change) {
    const TInvoice* invoice = m_session.ShownInvoice();
    return change.kind == rkInvoice && invoice && invoice->ID() == change.id;
  };
  connect(&m_session, &TSession::Changed, this, Guarded([this, shows](const TRecordChange& change) {
    if (shows(change)) {
      DisplayInvoice();
    }
  }));
  connect(&m_session, &TSession::Saved, this, Guarded([this, shows](const TRecordChange& change) {
    // The && makes ShownInvoice() non-null before it is used. A redisplay happens only when the
    // saved status differs from the combo.
    if (shows(change) && m_comboStatus->currentIndex() != m_session.ShownInvoice()->Status()) {
      DisplayInvoice();
    }
  }));
  connect(m_buttonCalculate, &QPushButton::clicked, this,
          Guarded([this] { ButtonCalculateOverdueFeesClick(); }));
  connect(m_buttonChangeNumber, &QPushButton::clicked, this,
          Guarded([this] { ButtonChangeInvoiceNumberClick(); }));
  connect(m_buttonUndo, &QPushButton::clicked, this, Guarded([this] { UndoInvoiceChanges(); }));
  connect(m_buttonDelete, &QPushButton::clicked, this,
          Guarded([this] { ButtonDeleteInvoiceClick(); }));
  connect(m_buttonPrint, &QPushButton::clicked, this,
          Guarded([this] { ButtonPrintInvoiceClick(); }));
  connect(m_buttonEmail, &QPushButton::clicked, this,
          Guarded([this] { ButtonEmailInvoiceClick(); }));
  connect(m_listVisits, &TKuvoListView::RowActivated, this,
          Guarded([this] { OpenSelectedVisit(); }));
}

// The page's undo is the invoice's undo, whichever page number is asked for.
void TInvoiceDataPage::Undo(TPageNumber page) {
  Q_UNUSED(page);
  UndoInvoiceChanges();
}

// The client's name is kept in mutable members, so this const method can cache it. The shown
// client is used when it is the invoice's own, since it may hold a renamed but unsaved name.
// Otherwise the client is loaded only when the cached id differs. A deleted invoice gets the
// deleted note in brackets.
QString TInvoiceDataPage::Title(TPageNumber page) const {
  Q_UNUSED(page);
  const TInvoice* invoice = m_session.ShownInvoice();
  if (!invoice) {
    return QString();
  }
  if (const TClient* shown = m_session.ShownClient(); shown && shown->ID() == invoice->ClientID()) {
    m_titleClientId = shown->ID();
    m_titleClientName = shown->FullName();
  } else if (m_titleClientId != invoice->ClientID()) {
    m_titleClientName = TClient::Load(m_practice.Database(), invoice->ClientID())->FullName();
    m_titleClientId = invoice->ClientID();
  }
  QString title = Msg("rsinvoicetitle") + QStringLiteral(" - ") + m_titleClientName;
  if (invoice->Deleted()) {
    title += QStringLiteral(" (") + Msg("rsdeleted") + QStringLiteral(")");
  }
  return title;
}

// History is available only on pnInvoiceData, with an invoice shown and a viewer set.
void TInvoiceDataPage::Enter(TPageNumber page) {
  // Another page may have made another invoice the shown one (a list
  // printout walks through its invoices): the page always shows the
  // window's record.
  DisplayInvoice();
  m_host.Action(maShowInvoiceChanges)
      ->setEnabled(page == pnInvoiceData && m_session.ShownInvoice() && m_historyViewer);
}

void TInvoiceDataPage::Refresh(TPageNumber page) {
  Q_UNUSED(page);
  // The visit lines, and the fields too: a flow that ran elsewhere (the
  // e-mail of a new invoice) may have changed the record.
  DisplayInvoice();
}

// m_filling covers the session taking the record, so any signals raised then do not write into it.
// The session becomes the invoice's owner.
void TInvoiceDataPage::ShowInvoice(std::unique_ptr<TInvoice> invoice) {
  m_filling = true;
  const auto done = qScopeGuard([this] { m_filling = false; });
  m_session.TakeInvoice(std::move(invoice));
  DisplayInvoice();
}

void TInvoiceDataPage::ShowInvoice(int invoiceId) {
  // Asking again for the invoice already shown only redraws it, so the session's copy keeps its
  // unsaved edits.
  if (TInvoice* shown = m_session.ShownInvoice(); shown && shown->ID() == invoiceId) {
    DisplayInvoice();
    return;
  }
  ShowInvoice(TInvoice::Load(m_practice.Database(), invoiceId));
}

// Disabling the sheet inside the scroll area turns off every field at once; the bottom buttons are
// also set one by one.
void TInvoiceDataPage::SetFieldsEnabled(bool enabled) {
  m_scrollBox->widget()->setEnabled(enabled);
  for (QPushButton* button : {m_buttonUndo, m_buttonDelete, m_buttonPrint, m_buttonEmail}) {
    button->setEnabled(enabled);
  }
}

void TInvoiceDataPage::DisplayInvoice() {
  // The guard's scope ends before RefreshTitle and FillVisitList, so m_filling is cleared when
  // they run. In the no-invoice branch the early return skips both, and the guard still clears the
  // flag.
  m_filling = true;
  {
    const auto done = qScopeGuard([this] { m_filling = false; });
    TInvoice* invoice = m_session.ShownInvoice();
    SetFieldsEnabled(invoice != nullptr);
    if (!invoice) {
      for (QLineEdit* edit :
           {static_cast<QLineEdit*>(m_editName), static_cast<QLineEdit*>(m_editPhone),
            static_cast<QLineEdit*>(m_editEmail), static_cast<QLineEdit*>(m_editClientLastName),
            static_cast<QLineEdit*>(m_editClientFirstNames),
            static_cast<QLineEdit*>(m_editClientPhone), static_cast<QLineEdit*>(m_editClientEmail),
            static_cast<QLineEdit*>(m_editReferenceNumber), static_cast<QLineEdit*>(m_editSum),
            static_cast<QLineEdit*>(m_editOverdueFees), static_cast<QLineEdit*>(m_editNumber)}) {
        edit->clear();
      }
      m_memoAddress->clear();
      m_memoClientAddress->clear();
      m_dateDueDate->Clear();
      // -1 leaves the combo blank.
      m_comboStatus->setCurrentIndex(-1);
      m_listVisits->SetRows({}, false);
      return;
    }
    // The addressed client as stored; the window's own copy when it shows
    // that client, which may hold edits not saved yet.
    std::unique_ptr<TClient> loaded;
    const TClient* client = m_session.ShownClient();
    // loaded holds a loaded client until the block ends; client points either into the session or
    // into loaded.
    if (!client || client->ID() != invoice->ClientID()) {
      loaded = TClient::Load(m_practice.Database(), invoice->ClientID());
      client = loaded.get();
    }
    // Updating the title cache here spares Title a load.
    m_titleClientId = client->ID();
    m_titleClientName = client->FullName();
    m_editClientLastName->setText(client->LastName());
    m_editClientFirstNames->setText(client->FirstNames());
    m_memoClientAddress->setPlainText(client->Address());
    m_editClientPhone->setText(client->Phone());
    m_editClientEmail->setText(client->Email());

    m_editName->setText(invoice->Name());
    // The memo is set only when its text differs, so a redisplay while the user types in it leaves
    // the cursor and typing alone.
    if (m_memoAddress->toPlainText() != invoice->Address()) {
      m_memoAddress->setPlainText(invoice->Address());
    }
    m_editPhone->setText(invoice->Phone());
    m_editEmail->setText(invoice->Email());
    m_dateDueDate->SetDate(invoice->DueDate());
    m_editNumber->setText(QString::number(invoice->InvoiceNumber()));
    m_editReferenceNumber->setText(invoice->ReferenceNumber());
    // A status outside 0 to kInvoiceStatusCount − 1 shows a blank combo instead of a wrong item.
    m_comboStatus->setCurrentIndex(
        invoice->Status() >= 0 && invoice->Status() < kInvoiceStatusCount ? invoice->Status() : -1);
    m_editOverdueFees->setText(OverdueFeesText(invoice->OverdueFees()));
    // A text longer than its field shows from its start (the field being
    // typed in keeps its cursor).
    for (QLineEdit* edit : {m_editClientLastName, m_editClientFirstNames, m_editClientPhone,
                            m_editClientEmail, m_editName, m_editPhone, m_editEmail}) {
      // The field with the focus keeps its cursor where the user is typing.
      if (!edit->hasFocus()) {
        edit->setCursorPosition(0);
      }
    }
  }
  m_host.RefreshTitle();
  FillVisitList();
}

void TInvoiceDataPage::FillVisitList() {
  TInvoice* invoice = m_session.ShownInvoice();
  if (!invoice) {
    m_listVisits->SetRows({}, false);
    m_editSum->clear();
    return;
  }
  // The client fields were just filled, so visits of the invoice's own client need no lookup.
  const QString ownName =
      JoinNonEmpty(m_editClientLastName->text(), m_editClientFirstNames->text());
  // Each other client is loaded at most once per fill, however many of its visits the invoice has.
  std::map<int, QString> clientNames;
  qint64 open = 0;
  TListRows rows;
  for (int index = 0; index < invoice->VisitCount(); ++index) {
    const std::unique_ptr<TVisit> visit = invoice->Visit(index);
    QString name = ownName;
    if (visit->ClientID() != invoice->ClientID()) {
      auto known = clientNames.find(visit->ClientID());
      if (known == clientNames.end()) {
        const std::unique_ptr<TClient> other =
            TClient::Load(m_practice.Database(), visit->ClientID());
        known =
            clientNames
                .emplace(visit->ClientID(), JoinNonEmpty(other->LastName(), other->FirstNames()))
                .first;
      }
      name = known->second;
    }
    // A row's id is the visit id, which OpenSelectedVisit reads back. A deleted visit is flagged
    // and its last column marked.
    rows.Add(visit->ID(),
             {DateTimeToText(visit->Date()), name, SingleLine(visit->Reason()),
              WholeUnits(visit->Payment()), WholeUnits(visit->Paid()),
              visit->Deleted() ? Msg("rsdeleted") : QString()},
             visit->Deleted());
    // Every listed visit adds its payment minus its paid amount in cents: 5000 and 2000 add 3000.
    // A 64-bit sum keeps many int amounts from overflowing.
    open += visit->Payment() - visit->Paid();
  }
  m_listVisits->SetRows(std::move(rows), true);
  // The date column is as wide as its dates need, never narrower than its
  // own width.
  m_listVisits->resizeColumnToContents(vcDate);
  m_listVisits->setColumnWidth(vcDate,
                               std::max(kDateColumnWidth, m_listVisits->columnWidth(vcDate)));
  // The total field shows what is still open, not the billed sum.
  m_editSum->setText(MoneyText(open));
}

void TInvoiceDataPage::Edit(const std::function<void(TInvoice&)>& change) {
  // Changes are dropped while the page fills its fields or when no invoice is shown.
  if (m_filling) {
    return;
  }
  if (TInvoice* invoice = m_session.ShownInvoice()) {
    change(*invoice);
  }
}

void TInvoiceDataPage::ComboBoxInvoiceStatusChange(int index) {
  TInvoice* invoice = m_session.ShownInvoice();
  // Nothing is done while filling, with no invoice, for a blank combo (-1), or for the status the
  // invoice already has. The session makes the change and the visit list is rebuilt afterwards.
  if (m_filling || !invoice || index < 0 || index == invoice->Status()) {
    return;
  }
  m_session.SetInvoiceStatus(invoice->ID(), index);
  FillVisitList();
}

// Unlike the combo's handler, this redraws the whole page, combo included.
void TInvoiceDataPage::SetInvoiceStatus(int status) {
  if (TInvoice* invoice = m_session.ShownInvoice()) {
    m_session.SetInvoiceStatus(invoice->ID(), status);
    DisplayInvoice();
  }
}

bool TInvoiceDataPage::ButtonPrintInvoiceClick() {
  if (!m_session.ShownInvoice()) {
    return false;
  }
  // No template chosen means nothing is printed and the status stays.
  const std::optional<int> position =
      ChooseTemplate(m_session.Reports(), m_practice.LocalSettings(), ReportKind::Invoice);
  if (!position) {
    return false;
  }
  TPrintouts& printouts = m_session.Printouts();
  const QString text = printouts.TemplateText(m_session.Reports(), ReportKind::Invoice, *position);
  bool shown = false;
  {
    // The printout lives only in this block, so it is gone before the status is changed.
    TInvoicePrintout printout(printouts, text);
    shown = Preview(printout.Report(),
                    ShownInvoicePdfName(printouts, m_session, m_practice.Settings()));
  }
  if (!shown) {
    return false;
  }
  // Printed or not, the invoice has been put on paper: asked again, since
  // the preview ran the event loop.
  if (TInvoice* invoice = m_session.ShownInvoice(); invoice && invoice->Status() == isUnsent) {
    // Only an unsent invoice becomes sent; other statuses stay.
    m_session.SetInvoiceStatus(invoice->ID(), isSent);
    DisplayInvoice();
  }
  return true;
}

bool TInvoiceDataPage::Preview(TReport& report, const QString& saveName) {
  // The preview is owned by the top-level window. A failed preview shows the failure message and
  // returns false.
  if (m_previewer(report, window(), saveName)) {
    return true;
  }
  ShowMessage(Msg("rsreportpreparationfailed"));
  return false;
}

bool TInvoiceDataPage::ButtonEmailInvoiceClick() {
  if (!m_session.ShownInvoice()) {
    return false;
  }
  const bool sent = EmailShownInvoice(m_practice, m_session);
  // A sent e-mail redraws the page, so the fields show the record as the flow left it.
  if (sent) {
    DisplayInvoice();
  }
  return sent;
}

void TInvoiceDataPage::ButtonDeleteInvoiceClick() {
  if (m_session.ShownInvoice()) {
    m_session.DeleteInvoice();
    // After the session deletes the invoice, the host goes back to the page shown before.
    m_host.GoBack();
  }
}

void TInvoiceDataPage::UndoInvoiceChanges() {
  if (m_session.ShownInvoice()) {
    m_session.UndoInvoice();
    DisplayInvoice();
  }
}

void TInvoiceDataPage::ButtonCalculateOverdueFeesClick() {
  if (TInvoice* invoice = m_session.ShownInvoice()) {
    // The computed text goes into the field, and the field's textChanged handler writes it into
    // the invoice when it reads as an amount.
    m_editOverdueFees->setText(
        CalculateOverdueFeesText(*invoice, m_practice.Settings(), KuvoClock::Today()));
  }
}

void TInvoiceDataPage::ButtonChangeInvoiceNumberClick() {
  TInvoice* invoice = m_session.ShownInvoice();
  if (!invoice) {
    return;
  }
  const int id = invoice->ID();
  QString text = QString::number(invoice->InvoiceNumber());
  // AskText edits text in place; a cancel changes nothing.
  if (!AskText(Msg("rschangeinvoicenumber"), Msg("rschangeinvoicenumberprompt"), text)) {
    return;
  }
  // The dialog ran the event loop: change the invoice that was asked about.
  invoice = m_session.ShownInvoice();
  // The invoice is saved and redrawn only when the shown one is still the one asked about and
  // ChangeInvoiceNumber accepts the text.
  if (invoice && invoice->ID() == id && ChangeInvoiceNumber(*invoice, text)) {
    m_session.SaveInvoice();
    DisplayInvoice();
  }
}

void TInvoiceDataPage::ShowInvoiceClient() {
  // Nothing happens when the host has no openClient request.
  if (TInvoice* invoice = m_session.ShownInvoice(); invoice && m_host.Requests().openClient) {
    m_host.Requests().openClient(invoice->ClientID());
  }
}

void TInvoiceDataPage::ShowInvoiceChanges() {
  TInvoice* invoice = m_session.ShownInvoice();
  // The action is shared, so the window opens only from the invoice data page. Pending edits are
  // saved before the viewer reads the invoice.
  if (invoice && m_host.CurrentPage() == pnInvoiceData && m_historyViewer) {
    m_session.SaveInvoice();
    m_historyViewer(*invoice, window());
  }
}

void TInvoiceDataPage::OpenSelectedVisit() {
  const int visitId = m_listVisits->SelectedID();
  // An id of 0 or below means no row is selected.
  if (visitId <= 0) {
    return;
  }
  // Opening waits kOpenVisitDelayMs. With the page as context the call is dropped if the page is
  // gone by then. The visit's client is made the shown client first when it is not already, then
  // the host is asked to open the visit.
  QTimer::singleShot(kOpenVisitDelayMs, this, Guarded([this, visitId] {
                       const int clientId =
                           TVisit::Load(m_practice.Database(), visitId)->ClientID();
                       const TClient* shown = m_session.ShownClient();
                       if (!shown || shown->ID() != clientId) {
                         m_session.ShowClient(clientId);
                       }
                       if (m_host.Requests().openVisit) {
                         m_host.Requests().openVisit(visitId);
                       }
                     }));
}
