/*
 * A modal dialog that searches clients by name and returns the chosen client's ID. The list view
 * reads its rows straight from the TClients object the dialog owns, through column and source
 * callbacks bound to that object, so the list shows whatever the object's last search left. The
 * search button and Enter set a fresh name term, and column clicks change the sort; both then go
 * through Fill, which runs the search and refills the list. SelectGuardian places and focuses the
 * dialog, runs it and turns a cancel or an empty selection into 0.
 */
#include "ui/clients/FormGuardianSelection.h"

#include "foundation/Guarded.h"
#include "foundation/Utils.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"
#include "ui/lists/KuvoListView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Column numbers as the list view reports them in ColumnClicked and takes them in ShowSortColumn;
// the name column, which is first in SetColumns, is 2.
constexpr int kNameColumn = 2;
constexpr int kAddressColumn = 3;
constexpr int kBirthColumn = 4;

QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  // The buttons never become the default button when they take the focus, so Enter in the name
  // field runs the search instead of pressing a button.
  button->setAutoDefault(false);
  button->setMinimumWidth(96);
  return button;
}

}  // namespace

TFormGuardianSelection::TFormGuardianSelection(TKuvoDatabase& database, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editName(new TKuvoEdit(this)),
      m_buttonSearch(Button(tr("Hae"), "ButtonSearch", this)),
      m_listViewClients(new TKuvoListView(this)),
      m_buttonSelect(Button(tr("Valitse"), "ButtonSelect", this)),
      m_buttonCancel(Button(tr("Peruuta"), "ButtonCancel", this)),
      m_clients(std::make_unique<TClients>(database)) {
  setObjectName(QStringLiteral("FormGuardianSelection"));
  setWindowTitle(tr("Huoltaja"));
  setModal(true);
  setMinimumSize(kMinimumSize);
  resize(660, 400);

  m_editName->setObjectName(QStringLiteral("EditName"));
  m_editName->setPlaceholderText(tr("Sukunimi, Etunimet"));
  auto* labelName = new QLabel(tr("Haku nimellä"), this);
  labelName->setBuddy(m_editName);

  m_listViewClients->setObjectName(QStringLiteral("ListViewClients"));
  // The callbacks capture the TClients object itself rather than the pointer, and read it whenever
  // the list asks for a count, an ID or a cell.
  const TClients& clients = *m_clients;
  m_listViewClients->SetColumns({
      {tr("Nimi"), 230, false,
       [&clients](int row) {
         return JoinNonEmpty(clients.LastName(row), clients.FirstNames(row));
       }},
      {tr("Osoite"), 250, false,
       [&clients](int row) { return SingleLine(clients.Address(row), QStringLiteral(", ")); }},
      {tr("Syntymäaika"), 0, false,
       [&clients](int row) { return DateToText(clients.DateOfBirth(row)); }},
  });
  // Row count and row ID come from the same object, so a new search changes both together.
  m_listViewClients->SetSource([&clients] { return clients.Count(); },
                               [&clients](int row) { return clients.ID(row); });
  // The first marker matches the initial m_sort and m_ascending: name, ascending.
  m_listViewClients->ShowSortColumn(kNameColumn, true);

  auto* searchRow = new QHBoxLayout;
  searchRow->setSpacing(8);
  searchRow->addWidget(labelName);
  searchRow->addWidget(m_editName, 1);
  searchRow->addWidget(m_buttonSearch);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(m_buttonSelect);
  buttons->addWidget(m_buttonCancel);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(8);
  layout->addLayout(searchRow);
  layout->addWidget(m_listViewClients, 1);
  layout->addLayout(buttons);

  connect(m_editName, &QLineEdit::returnPressed, this, Guarded([this] { ButtonSearchClick(); }));
  connect(m_buttonSearch, &QPushButton::clicked, this, Guarded([this] { ButtonSearchClick(); }));
  connect(m_listViewClients, &TKuvoListView::ColumnClicked, this,
          Guarded([this](int column) { ListViewClientsColumnClick(column); }));
  connect(m_listViewClients, &TKuvoListView::RowActivated, this, &QDialog::accept);
  connect(m_buttonSelect, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormGuardianSelection::~TFormGuardianSelection() = default;

int TFormGuardianSelection::SelectGuardian() {
  CentreOnOwner(*this);
  m_editName->setFocus(Qt::OtherFocusReason);
  m_editName->selectAll();
  // Cancel, Escape or closing the window gives 0 without reading the list.
  if (exec() != QDialog::Accepted) {
    return 0;
  }
  // Any negative selected ID, such as the one given when no row is selected, becomes 0.
  return std::max(m_listViewClients->SelectedID(), 0);
}

void TFormGuardianSelection::ButtonSearchClick() {
  // The object is reset before the name term is set; the sort and its direction stay in the dialog
  // and are passed in by Fill.
  m_clients->Reset();
  m_clients->SetName(m_editName->text());
  Fill();
}

void TFormGuardianSelection::ListViewClientsColumnClick(int column) {
  // Any column other than address or birth sorts by name. Example: two clicks on the birth column
  // give cstDateOfBirth descending; a click on the name column then sorts by name, still
  // descending, because m_ascending is toggled only on a repeated column.
  const TClientSortType sort = column == kAddressColumn ? cstAddress
                               : column == kBirthColumn ? cstDateOfBirth
                                                        : cstName;
  if (sort == m_sort) {
    m_ascending = !m_ascending;
  }
  m_sort = sort;
  Fill();
}

void TFormGuardianSelection::Fill() {
  // The selection is read before the search replaces the rows, and Refill is told whether a row
  // was selected.
  const int selected = m_listViewClients->SelectedID();
  const int sortColumn = m_sort == cstAddress       ? kAddressColumn
                         : m_sort == cstDateOfBirth ? kBirthColumn
                                                    : kNameColumn;
  m_listViewClients->ShowSortColumn(sortColumn, m_ascending);
  m_clients->Search(m_sort, m_ascending);
  m_listViewClients->Refill(selected >= 0);
}
