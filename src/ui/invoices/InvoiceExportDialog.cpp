/*
 * Exports a set of invoices to a CSV file. Execute takes the database and invoices, resets the
 * choices to their defaults and runs the dialog modally. OK asks for a file, builds the export
 * text while a progress bar advances, encodes it in the chosen character set, writes it and closes
 * the dialog as accepted. While the export runs, both buttons are disabled and reject does
 * nothing. Execute returns whether a file was written.
 */
#include "ui/invoices/InvoiceExportDialog.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/CsvExport.h"
#include "invoicing/Invoices.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/PageLook.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 440;

// Returns an empty string when the user cancels or selects nothing; a name typed without an
// extension gets ".csv" from the default suffix.
QString ChooseCsvFile(QWidget* parent) {
  QFileDialog dialog(parent, TInvoiceExportDialog::tr("Tallenna tiedostoon"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("CSV (*.csv)"));
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  return dialog.selectedFiles().constFirst();
}

}  // namespace

// The file choice goes through the member m_chooseFile, which starts out as ChooseCsvFile.
TInvoiceExportDialog::TInvoiceExportDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_comboData(new TKuvoComboBox(this)),
      m_checkTitleLine(new QCheckBox(tr("Sisällytä otsikkorivi"), this)),
      m_comboCharset(new TKuvoComboBox(this)),
      m_progress(new QProgressBar(this)),
      m_okButton(new QPushButton(tr("OK"), this)),
      m_cancelButton(new QPushButton(tr("Peruuta"), this)),
      m_chooseFile(ChooseCsvFile) {
  setObjectName(QStringLiteral("InvoiceExportDialog"));
  setWindowTitle(tr("Vienti CSV-muodossa"));
  m_comboData->setObjectName(QStringLiteral("KuvoComboBoxExportData"));
  m_checkTitleLine->setObjectName(QStringLiteral("CheckBoxTitleLine"));
  m_comboCharset->setObjectName(QStringLiteral("KuvoComboBoxExportCharset"));
  m_progress->setObjectName(QStringLiteral("ProgressBar1"));
  m_okButton->setObjectName(QStringLiteral("OKButton"));
  m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
  // Each item's index must equal its enum value, because Execute sets these indexes from the enums
  // and OKButtonClick casts the current index straight back to the enum.
  for (const int layout : {ielGroupedByVat, ielItems, ielSummary}) {
    m_comboData->addItem(InvoiceExportLayoutText(layout));
  }
  for (const int charset : {ecsWindows1252, ecsUtf8}) {
    m_comboCharset->addItem(ExportCharsetText(charset));
  }
  m_okButton->setDefault(true);
  PageLook::SetupButton(*m_okButton);
  PageLook::SetupButton(*m_cancelButton);
  // The bar keeps its room while hidden, so the dialog keeps its size.
  QSizePolicy policy = m_progress->sizePolicy();
  policy.setRetainSizeWhenHidden(true);
  m_progress->setSizePolicy(policy);
  m_progress->setTextVisible(false);

  auto* form = new QFormLayout;
  form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form->setHorizontalSpacing(12);
  form->setVerticalSpacing(10);
  form->addRow(tr("Vietävät tiedot"), m_comboData);
  form->addRow(QString(), m_checkTitleLine);
  form->addRow(tr("Merkistö"), m_comboCharset);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_progress, 1);
  buttons->addSpacing(12);
  buttons->addWidget(m_okButton);
  buttons->addWidget(m_cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(16);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // The height comes from the layout's hint and includes the progress bar's row, which keeps its
  // room even while the bar is hidden.
  setFixedSize(kWidth, sizeHint().height());

  connect(m_okButton, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
  connect(m_cancelButton, &QPushButton::clicked, this, Guarded([this] { reject(); }));
}

bool TInvoiceExportDialog::Execute(TKuvoDatabase& database, const TInvoices& invoices) {
  m_database = &database;
  m_invoices = &invoices;
  m_written = false;
  m_comboData->setCurrentIndex(ielGroupedByVat);
  m_checkTitleLine->setChecked(true);
  m_comboCharset->setCurrentIndex(ecsWindows1252);
  m_progress->hide();
  m_okButton->setFocus();
  CentreOnOwner(*this);
  exec();
  // The pointers are valid only while exec runs; clearing them makes a later OK return at once.
  m_database = nullptr;
  m_invoices = nullptr;
  return m_written;
}

void TInvoiceExportDialog::OKButtonClick() {
  if (!m_database || !m_invoices || m_exporting) {
    return;
  }
  const QString path = m_chooseFile(this);
  if (path.isEmpty()) {
    return;
  }
  m_exporting = true;
  m_okButton->setEnabled(false);
  m_cancelButton->setEnabled(false);
  // Runs on every exit from here on, whether the export finishes or throws, so the dialog never
  // stays locked.
  const auto restore = qScopeGuard([this] {
    m_exporting = false;
    m_okButton->setEnabled(true);
    m_cancelButton->setEnabled(true);
    m_progress->hide();
  });
  // An empty set would give the range 0..0, which QProgressBar shows as a busy indicator; with
  // Count() 0 the range is 0..1 and the bar fills at the end.
  m_progress->setRange(0, std::max(1, m_invoices->Count()));
  m_progress->setValue(0);
  m_progress->show();
  const QString text = InvoiceExportText(
      *m_database, *m_invoices, static_cast<TInvoiceExportLayout>(m_comboData->currentIndex()),
      m_checkTitleLine->isChecked(), [this](int done) {
        m_progress->setValue(done);
        // Lets the bar repaint during a long export; the disabled buttons and m_exporting keep
        // clicks from starting anything.
        QCoreApplication::processEvents();
      });
  m_progress->setValue(m_progress->maximum());
  WriteExportFile(path,
                  EncodeExport(text, static_cast<TExportCharset>(m_comboCharset->currentIndex())));
  // Reached only after the write returns, so a failed write leaves m_written false and the dialog
  // open.
  m_written = true;
  ShowMessage(Msg("rsexportdone"));
  accept();
}

// Ignored during an export, so it cannot be cancelled halfway.
void TInvoiceExportDialog::reject() {
  if (!m_exporting) {
    QDialog::reject();
  }
}
