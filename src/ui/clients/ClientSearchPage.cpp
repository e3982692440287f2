/*
 * Builds the client search page: a group box of labelled text fields, a visit-date range, an
 * uninvoiced check box and three buttons, all on a scrolling sheet. Terms and UninvoicedOnly read
 * the widgets each time they are called, so the page keeps no copy of the terms. The search button
 * and Enter in any text field both go through ButtonSearchClick, which only emits SearchRequested,
 * and the add button's click is passed on as AddClientRequested. The owner connects both signals.
 * Clearing resets every field but does not search.
 */
#include "ui/clients/ClientSearchPage.h"

#include "foundation/Guarded.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoDateEdit.h"
#include "ui/controls/PageLook.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Maximum width of the terms card; because the card is aligned left, any extra window width is
// left empty to its right.
constexpr int kCardWidth = 620;

// Each text field is made the same way: given its object name and a clear button that Qt shows
// while the field holds text.
TKuvoEdit* Edit(QWidget* parent, const char* name) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setClearButtonEnabled(true);
  return edit;
}

// Date fields get only their object name; they have no clear button and do not trigger the search
// on Enter.
TKuvoDateEdit* DateEdit(QWidget* parent, const char* name) {
  auto* edit = new TKuvoDateEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

}  // namespace

TClientSearchPage::TClientSearchPage(QWidget* parent) : TPagePanel(parent) {
  setObjectName(QStringLiteral("PanelClientSearch"));
  // Laid out as the invoice search page: the terms in a group box, the
  // labels beside the fields, the buttons below them.
  TKuvoGroupBox* card = PageLook::GroupBox(tr("Hakuehdot"), "PanelClientSearchTerms", this);
  m_editName = Edit(card, "EditSearchName");
  m_editAddress = Edit(card, "EditSearchAddress");
  m_editPhone = Edit(card, "EditSearchPhone");
  m_editEmail = Edit(card, "EditSearchEmail");
  m_editIdentityNumber = Edit(card, "EditSearchIdentityNumber");
  m_editOccupation = Edit(card, "EditSearchOccupation");
  m_editVisitReason = Edit(card, "EditSearchVisitReason");
  m_dateVisitBegin = DateEdit(card, "DateEditSearchVisitBegin");
  m_dateVisitEnd = DateEdit(card, "DateEditSearchVisitEnd");
  m_checkUninvoiced = new QCheckBox(tr("Laskuttamattomia käyntejä"), card);
  m_checkUninvoiced->setObjectName(QStringLiteral("CheckBoxSearchUninvoiced"));
  m_buttonSearch = PageLook::Button(tr("Hae"), "ButtonSearchClient", card, true);
  m_buttonClear = PageLook::Button(tr("Tyhjennä hakuehdot"), "ButtonClearSearchTerms", card);
  m_buttonAddClient = PageLook::Button(tr("Lisää asiakas"), "ButtonAddClient", card);
  m_editName->setToolTip(QStringLiteral("Last name, First name"));
  m_editName->setPlaceholderText(tr("Sukunimi, Etunimet"));

  auto* grid = new QGridLayout(card);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(10);
  int row = 0;
  // addRow captures row by reference and moves it on after each call. When fieldLayout is given,
  // the layout fills the cell, but the label's buddy stays the field passed in, so the label's
  // shortcut moves the focus to that widget.
  const auto addRow = [&](const QString& text, QWidget* field, QLayout* fieldLayout = nullptr) {
    QLabel* label = PageLook::FieldLabel(text, card);
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    if (fieldLayout) {
      grid->addLayout(fieldLayout, row, 1);
    } else {
      grid->addWidget(field, row, 1);
    }
    ++row;
  };
  addRow(tr("Nimi"), m_editName);
  addRow(tr("Osoite"), m_editAddress);
  addRow(tr("Puhelinnumero"), m_editPhone);
  addRow(tr("Sähköposti"), m_editEmail);
  addRow(tr("Henkilötunnus"), m_editIdentityNumber);
  addRow(tr("Ammatti"), m_editOccupation);
  addRow(tr("Käynnin syy"), m_editVisitReason);
  auto* dates = new QHBoxLayout;
  dates->setSpacing(6);
  dates->addWidget(m_dateVisitBegin, 1);
  dates->addWidget(new QLabel(QStringLiteral("-"), card));
  dates->addWidget(m_dateVisitEnd, 1);
  // The begin date is the buddy, so the label of the date row focuses the first date while both
  // dates share the cell.
  addRow(tr("Käynyt ajalla"), m_dateVisitBegin, dates);
  // The check box has no label; it sits in the field column on a row of its own.
  grid->addWidget(m_checkUninvoiced, row++, 1);
  grid->setColumnStretch(1, 1);

  TFlowLayout* buttons = PageLook::ButtonRow();
  buttons->addWidget(m_buttonSearch);
  buttons->addWidget(m_buttonClear);
  // The stretch keeps the add button apart from the search and clear buttons.
  buttons->AddStretch();
  buttons->addWidget(m_buttonAddClient);
  // A 4-pixel empty row separates the fields from the buttons, which span both columns.
  grid->setRowMinimumHeight(row++, 4);
  grid->addLayout(buttons, row++, 0, 1, 2);
  card->setMaximumWidth(kCardWidth);

  // The terms stay at the top left; a small window scrolls them.
  QWidget* sheet = PageLook::ScrollingSheet(*this, "ScrollBoxClientSearch");
  // The card is made on the page and moved onto the sheet once the sheet exists; its grid layout
  // moves with it.
  card->setParent(sheet);
  auto* layout = new QVBoxLayout(sheet);
  PageLook::SetPageMargins(*layout);
  // Left and top alignment keeps the layout from stretching the card, and the stretch below takes
  // the spare height.
  layout->addWidget(card, 0, Qt::AlignLeft | Qt::AlignTop);
  layout->addStretch(1);

  // Enter in any of the seven text fields searches; the two date fields are left out of this list.
  for (TKuvoEdit* edit : {m_editName, m_editAddress, m_editPhone, m_editEmail, m_editIdentityNumber,
                          m_editOccupation, m_editVisitReason}) {
    connect(edit, &QLineEdit::returnPressed, this, Guarded([this] { ButtonSearchClick(); }));
  }
  connect(m_buttonSearch, &QPushButton::clicked, this, Guarded([this] { ButtonSearchClick(); }));
  connect(m_buttonClear, &QPushButton::clicked, this,
          Guarded([this] { ButtonClearSearchTermsClick(); }));
  // The add button connects straight to the signal, with no handler of its own.
  connect(m_buttonAddClient, &QPushButton::clicked, this, &TClientSearchPage::AddClientRequested);
}

// The name field gets the focus whatever page number is asked for.
QWidget* TClientSearchPage::FocusControl(TPageNumber) const {
  return m_editName;
}

TClientSearchTerms TClientSearchPage::Terms() const {
  TClientSearchTerms terms;
  // Each term is the field text as typed, not trimmed; what an empty term means is left to the
  // session's search.
  terms.name = m_editName->text();
  terms.address = m_editAddress->text();
  terms.phone = m_editPhone->text();
  terms.email = m_editEmail->text();
  terms.identityNumber = m_editIdentityNumber->text();
  terms.occupation = m_editOccupation->text();
  terms.visitReason = m_editVisitReason->text();
  terms.visitBegin = m_dateVisitBegin->Date();
  terms.visitEnd = m_dateVisitEnd->Date();
  return terms;
}

bool TClientSearchPage::UninvoicedOnly() const {
  return m_checkUninvoiced->isChecked();
}

void TClientSearchPage::ButtonSearchClick() {
  emit SearchRequested();
}

void TClientSearchPage::ButtonClearSearchTermsClick() {
  for (TKuvoEdit* edit : {m_editName, m_editAddress, m_editPhone, m_editEmail, m_editIdentityNumber,
                          m_editOccupation, m_editVisitReason}) {
    edit->clear();
  }
  // The date fields are emptied through their own Clear, and the page stays shown; a caller that
  // wants results, such as ShowAllClients, runs the search itself.
  m_dateVisitBegin->Clear();
  m_dateVisitEnd->Clear();
  m_checkUninvoiced->setChecked(false);
}
