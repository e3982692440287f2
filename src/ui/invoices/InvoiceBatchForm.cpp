/*
 * Shows the payment import's rows in an editable grid; each column's getter and setter read and
 * write TPaymentImport's rows directly. The buttons add empty rows, load a bank file, mark
 * invoices paid through the session, undo the last marking and copy the results. Execute binds the
 * session and the settings for one modal sitting, and a scope guard unbinds them and forgets the
 * undo when the dialog closes. The handlers that need them return early while they are unbound. A
 * cell edit starts a zero-interval timer, so PreviewRows runs after the edit is stored; every
 * change ends in RowsToGrid redrawing the grid.
 */
#include "ui/invoices/InvoiceBatchForm.h"

#include "session/Session.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/PageLook.h"
#include "ui/lists/KuvoListView.h"
#include "ui/main/KuvoStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Widths for the columns in TColumn order; the result column is the widest.
constexpr int kColumnWidths[] = {100, 100, 120, 500};
constexpr QSize kSize{900, 520};
constexpr int kAddedRows = 5;

// The default chooser; SetFileChooser can replace it.
QString ChooseBankFile(QWidget* parent, const QString& folder) {
  return QFileDialog::getOpenFileName(parent, TInvoiceBatchForm::tr("Avaa tiedosto"), folder);
}

// Results that marked an invoice are green, those that would mark one
// blue, the others a warning colour.
QColor ResultColour(const QString& result) {
  // An exact match with the "marked as paid" message shows green.
  if (result == Msg("rsinvoicemarkedaspaid")) {
    return QColor(0x1e, 0x7b, 0x3a);
  }
  // The "would mark" message is a template: section takes its text before the first '%'. A result
  // that starts with that fixed text counts whatever was filled in after it.
  if (result.startsWith(Msg("rspaymentwillmark").section(QLatin1Char('%'), 0, 0))) {
    return QColor(0x1f, 0x4e, 0x8c);
  }
  return KuvoStyle::Warning();
}

}  // namespace

// TInvoiceBatchForm --------------------------------------------------------

QStringList TInvoiceBatchForm::HeaderTexts() {
  // The order has to match TColumn, which the constructor and the clipboard text both index by.
  return {tr("Maksupäivä"), tr("Maksu"), tr("Viitenumero"), tr("Tulos")};
}

TInvoiceBatchForm::TInvoiceBatchForm(QWidget* parent)
    : QDialog(parent),
      m_grid(new TKuvoListView(this)),
      m_buttonAddRows(new QPushButton(tr("Lisää rivejä"), this)),
      m_buttonLoadFile(new QPushButton(tr("Lataa tiedosto..."), this)),
      m_buttonMark(new QPushButton(tr("Merkitse maksetuiksi"), this)),
      m_buttonCopy(new QPushButton(tr("Kopioi tulokset"), this)),
      m_buttonClose(new QPushButton(tr("Sulje"), this)),
      m_buttonUndo(new QPushButton(tr("Peru viimeisin merkintä"), this)),
      m_previewTimer(new QTimer(this)),
      m_chooseFile(ChooseBankFile) {
  setObjectName(QStringLiteral("InvoiceBatchForm"));
  setWindowTitle(tr("Laskujen merkintä maksetuiksi"));
  resize(kSize);

  // The grid is named "StringGrid".
  m_grid->setObjectName(QStringLiteral("StringGrid"));
  // The texts are the rows' own; an edited cell is stored in its row.
  const auto rowText = [this](QString TPaymentRow::*field) {
    return [this, field](int row) { return m_import.Rows()[static_cast<size_t>(row)].*field; };
  };
  const auto rowEdit = [this](QString TPaymentRow::*field) {
    return [this, field](int row, const QString& text) {
      m_import.Rows()[static_cast<size_t>(row)].*field = text;
    };
  };
  const QStringList titles = HeaderTexts();
  std::vector<TListColumn> columns;
  // Field pointers in TColumn order, so column i reads and writes fields[i].
  QString TPaymentRow::*const fields[bcColumnCount] = {
      &TPaymentRow::date, &TPaymentRow::amount, &TPaymentRow::reference, &TPaymentRow::result};
  for (int column = 0; column < bcColumnCount; ++column) {
    TListColumn& added = columns.emplace_back(titles[column], kColumnWidths[column],
                                              column == bcAmount, rowText(fields[column]));
    // The result column gets no edit function, so only Preview and the marking write results.
    if (column != bcResult) {
      added.edit = rowEdit(fields[column]);
    }
  }
  // An empty result returns an invalid QColor, which leaves the cell in its normal colour.
  columns.back().colour = [this](int row) {
    const QString& result = m_import.Rows()[static_cast<size_t>(row)].result;
    return result.isEmpty() ? QColor() : ResultColour(result);
  };
  m_grid->SetColumns(std::move(columns), false);
  // The row count is read from the import each time, so adding or loading rows only needs a
  // refill.
  m_grid->SetSource([this] { return static_cast<int>(m_import.Rows().size()); },
                    [](int row) { return row; });
  m_grid->EditCells();

  // No button is auto-default, so Enter while a cell is being edited does not press "Merkitse
  // maksetuiksi".
  for (QPushButton* button : {m_buttonAddRows, m_buttonLoadFile, m_buttonMark, m_buttonUndo,
                              m_buttonCopy, m_buttonClose}) {
    PageLook::SetupButton(*button);
    button->setAutoDefault(false);
  }
  m_buttonAddRows->setObjectName(QStringLiteral("ButtonAddRows"));
  m_buttonLoadFile->setObjectName(QStringLiteral("ButtonLoadFile"));
  m_buttonMark->setObjectName(QStringLiteral("ButtonMarkAsPaid"));
  m_buttonCopy->setObjectName(QStringLiteral("ButtonCopyResults"));
  m_buttonClose->setObjectName(QStringLiteral("ButtonClose"));
  m_buttonUndo->setObjectName(QStringLiteral("ButtonUndoMarking"));
  // Undo stays off until a marking has been made in the current sitting.
  m_buttonUndo->setEnabled(false);

  // On a small screen the row wraps rather than widening the dialog.
  TFlowLayout* buttons = PageLook::ButtonRow();
  buttons->addWidget(m_buttonAddRows);
  buttons->addWidget(m_buttonLoadFile);
  buttons->addWidget(m_buttonMark);
  buttons->addWidget(m_buttonUndo);
  buttons->addWidget(m_buttonCopy);
  buttons->AddStretch();
  buttons->addWidget(m_buttonClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);
  layout->addWidget(m_grid, 1);
  layout->addLayout(buttons);

  connect(m_buttonAddRows, &QPushButton::clicked, this, Guarded([this] { ButtonAddRowsClick(); }));
  connect(m_buttonLoadFile, &QPushButton::clicked, this,
          Guarded([this] { ButtonLoadFileClick(); }));
  connect(m_buttonMark, &QPushButton::clicked, this, Guarded([this] { ButtonMarkAsPaidClick(); }));
  connect(m_buttonCopy, &QPushButton::clicked, this, Guarded([this] { ButtonCopyResultsClick(); }));
  connect(m_buttonUndo, &QPushButton::clicked, this, Guarded([this] { ButtonUndoMarkingClick(); }));
  // An edited cell shows its row's new prospect once the edit is stored.
  m_previewTimer->setSingleShot(true);
  // Several cells edited in one event restart the same single-shot timer, so only one preview
  // runs, after the event loop is back.
  m_previewTimer->setInterval(0);
  connect(m_previewTimer, &QTimer::timeout, this, Guarded([this] { PreviewRows(); }));
  connect(&m_grid->Model(), &TListModel::Edited, m_previewTimer, qOverload<>(&QTimer::start));
  connect(m_buttonClose, &QPushButton::clicked, this, &QDialog::reject);

  // Fills the grid from the rows the import starts with.
  RowsToGrid();
}

bool TInvoiceBatchForm::Execute(TSession& session, const TKuvoSettings& settings) {
  m_session = &session;
  m_settings = &settings;
  m_processed = false;
  // Each sitting starts the file dialog in the home folder; a loaded file moves it to that file's
  // folder for the rest of the sitting.
  m_fileFolder = QDir::homePath();
  CentreOnOwner(*this);
  // The guard runs when exec returns, also when it ends by an exception. The stopped timer keeps a
  // queued preview from running after the dialog is closed.
  const auto done = qScopeGuard([this] {
    m_session = nullptr;
    m_settings = nullptr;
    // The undo belongs to the sitting in which the marking was made.
    m_import.ForgetLastMarking();
    m_buttonUndo->setEnabled(false);
    m_previewTimer->stop();
  });
  exec();
  return m_processed;
}

// Edits are stored in the rows as they end. CommitEdit ends the one still open, so its text is in
// the row before the rows are read.
void TInvoiceBatchForm::GridToRows() {
  // The edited cells are in the rows already; only an edit still open is
  // not.
  m_grid->CommitEdit();
}

// With the same number of rows a repaint is enough and keeps the selection and scroll position; a
// changed count needs a refill.
void TInvoiceBatchForm::RowsToGrid() {
  if (m_grid->RowCount() == static_cast<int>(m_import.Rows().size())) {
    m_grid->Model().Repaint();
  } else {
    m_grid->Refill(true);
  }
}

void TInvoiceBatchForm::ButtonAddRowsClick() {
  // The open edit is committed first, so its text is not lost when the rows change.
  GridToRows();
  m_import.AddRows(kAddedRows);
  RowsToGrid();
}

void TInvoiceBatchForm::ButtonLoadFileClick() {
  // The bank file's layout comes from the settings, which exist only during Execute.
  if (!m_settings) {
    return;
  }
  const QString path = m_chooseFile(this, m_fileFolder);
  if (path.isEmpty()) {
    return;
  }
  // The next chooser opens in the folder of the file just loaded.
  m_fileFolder = QFileInfo(path).absolutePath();
  LoadFile(path);
}

bool TInvoiceBatchForm::LoadFile(const QString& path) {
  if (!m_settings) {
    return false;
  }
  // The load previews the new rows itself, so a preview still queued for the old rows is dropped.
  m_previewTimer->stop();
  // The grid is redrawn on every way out, including a failed load or an exception from Preview.
  const auto show = qScopeGuard([this] { RowsToGrid(); });
  const bool loaded = m_import.LoadFile(path, TBankFileFormat::FromSettings(*m_settings));
  if (loaded && m_session) {
    m_import.Preview(m_session->Database());
  }
  return loaded;
}

void TInvoiceBatchForm::PreviewRows() {
  // Stopping the timer keeps a direct call from being followed by the same preview.
  m_previewTimer->stop();
  if (!m_session) {
    return;
  }
  GridToRows();
  const auto show = qScopeGuard([this] { RowsToGrid(); });
  m_import.Preview(m_session->Database());
}

// The whole dialog is disabled while the session marks the rows. The guard redraws the results,
// sets the undo button and enables the dialog again, also when MarkPayments throws. m_processed is
// set before the call, so a run that fails partway still reports that invoices may have changed.
// Returns the number of invoices marked.
int TInvoiceBatchForm::ButtonMarkAsPaidClick() {
  if (!m_session) {
    return 0;
  }
  GridToRows();
  m_previewTimer->stop();
  setEnabled(false);
  // The results so far are shown also when a database error ends the run.
  const auto restore = qScopeGuard([this] {
    RowsToGrid();
    m_buttonUndo->setEnabled(m_import.CanUndo());
    setEnabled(true);
  });
  m_processed = true;
  return m_session->MarkPayments(m_import);
}

// Only a marking still held by the import can be undone. After the session restores the invoices,
// Preview writes the rows' new prospects and a message gives the count. If UndoPayments throws,
// the guard still redraws and enables the dialog.
int TInvoiceBatchForm::ButtonUndoMarkingClick() {
  if (!m_session || !m_import.CanUndo()) {
    return 0;
  }
  GridToRows();
  m_previewTimer->stop();
  setEnabled(false);
  const auto restore = qScopeGuard([this] {
    m_buttonUndo->setEnabled(m_import.CanUndo());
    RowsToGrid();
    setEnabled(true);
  });
  const int restored = m_session->UndoPayments(m_import);
  m_import.Preview(m_session->Database());
  ShowMessage(Fmt(Msg("rspaymentsundone"), {QString::number(restored)}));
  return restored;
}

// Commits the open edit, then copies the rows under the header texts.
void TInvoiceBatchForm::ButtonCopyResultsClick() {
  GridToRows();
  QGuiApplication::clipboard()->setText(m_import.ClipboardText(HeaderTexts()));
}
