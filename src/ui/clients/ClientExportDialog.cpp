/*
 * Builds the CSV export dialog and runs one export per press of OK. The constructor fills a check
 * list with one entry per export field, whose ID is the field number, and a charset combo whose
 * row index is the TExportCharset value. It also adds a progress bar that starts hidden but keeps
 * its place in the layout. OKButtonClick asks m_chooseFile for a path, collects the checked field
 * IDs, and passes them with the title line flag to ClientExportText. It then encodes the text in
 * the chosen charset, writes the file and accepts the dialog. The dialog stays disabled while this
 * runs.
 */
#include "ui/clients/ClientExportDialog.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "invoicing/CsvExport.h"
#include "records/Clients.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"
#include "ui/lists/KuvoListView.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>

namespace {

// With MSWindowsFixedSizeDialogHint and setFixedSize below, the dialog cannot be resized.
constexpr QSize kDialogSize{420, 290};

}  // namespace

TClientExportDialog::TClientExportDialog(TKuvoDatabase& database, const TClients& clients,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_database(database),
      m_clients(clients),
      m_checkListBoxExportFields(new TKuvoListView(this)),
      m_checkBoxTitleLine(new QCheckBox(tr("Sisällytä otsikkorivi"), this)),
      m_kuvoComboBoxExportCharset(new TKuvoComboBox(this)),
      m_progressBar(new QProgressBar(this)),
      m_buttonOK(new QPushButton(tr("OK"), this)),
      m_buttonCancel(new QPushButton(tr("Peruuta"), this)),
      m_chooseFile([](QWidget* owner) {
        // The default chooser is a save dialog filtered to *.csv; it returns an empty string on
        // cancel, which OKButtonClick treats as "stay in the dialog".
        return QFileDialog::getSaveFileName(owner, tr("Tallenna tiedostoon"), QString(),
                                            QStringLiteral("CSV (*.csv)"));
      }) {
  setObjectName(QStringLiteral("ClientExportDialog"));
  setWindowTitle(tr("Vienti CSV-muodossa"));
  setModal(true);
  setFixedSize(kDialogSize);

  m_checkListBoxExportFields->setObjectName(QStringLiteral("CheckListBoxExportFields"));
  std::vector<TCheckEntry> fields;
  for (int field = 0; field < kClientExportFieldCount; ++field) {
    // The entry ID is the field number (0 to kClientExportFieldCount - 1), so OKButtonClick can
    // pass checked IDs on as fields unchanged; only cefEmail starts checked.
    fields.push_back({field, ClientExportFieldText(field), field == cefEmail});
  }
  m_checkListBoxExportFields->SetCheckList(std::move(fields));
  m_checkBoxTitleLine->setObjectName(QStringLiteral("CheckBoxTitleLine"));
  m_checkBoxTitleLine->setChecked(false);
  m_kuvoComboBoxExportCharset->setObjectName(QStringLiteral("KuvoComboBoxExportCharset"));
  // Items are added in enum order so that a row index equals its TExportCharset value;
  // OKButtonClick casts currentIndex() back to the enum.
  m_kuvoComboBoxExportCharset->addItems(
      {ExportCharsetText(ecsWindows1252), ExportCharsetText(ecsUtf8)});
  m_kuvoComboBoxExportCharset->setCurrentIndex(ecsWindows1252);
  m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
  m_progressBar->setTextVisible(false);
  // Retaining the size when hidden keeps OK and Cancel in place when the bar is shown or hidden.
  QSizePolicy keepPlace = m_progressBar->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  m_progressBar->setSizePolicy(keepPlace);
  m_progressBar->hide();
  m_buttonOK->setObjectName(QStringLiteral("ButtonOK"));
  m_buttonOK->setDefault(true);
  m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  // Only OK is the default button, so Enter presses OK and never Cancel.
  m_buttonCancel->setAutoDefault(false);
  for (QPushButton* button : {m_buttonOK, m_buttonCancel}) {
    button->setMinimumWidth(96);
  }

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  auto* labelFields = new QLabel(tr("Vietävät tiedot"), this);
  labelFields->setBuddy(m_checkListBoxExportFields);
  grid->addWidget(labelFields, 0, 0, Qt::AlignTop);
  grid->addWidget(m_checkListBoxExportFields, 0, 1);
  grid->addWidget(m_checkBoxTitleLine, 1, 1);
  auto* labelCharset = new QLabel(tr("Merkistö"), this);
  labelCharset->setBuddy(m_kuvoComboBoxExportCharset);
  grid->addWidget(labelCharset, 2, 0);
  grid->addWidget(m_kuvoComboBoxExportCharset, 2, 1);
  grid->setRowStretch(0, 1);
  grid->setColumnStretch(1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  bottom->addWidget(m_progressBar, 1);
  bottom->addWidget(m_buttonOK);
  bottom->addWidget(m_buttonCancel);
  grid->addLayout(bottom, 3, 0, 1, 2);

  connect(m_buttonOK, &QPushButton::clicked, this, Guarded([this] { OKButtonClick(); }));
  connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TClientExportDialog::Execute() {
  // The client list reuses one dialog, so a bar left over from an earlier export is hidden again
  // before showing.
  m_progressBar->hide();
  CentreOnOwner(*this);
  return exec() == QDialog::Accepted;
}

void TClientExportDialog::OKButtonClick() {
  const QString path = m_chooseFile(this);
  // On cancel in the file dialog, this returns with the dialog still open and its choices kept.
  if (path.isEmpty()) {
    return;
  }
  QList<int> fields;
  for (const TCheckEntry& field : m_checkListBoxExportFields->CheckEntries()) {
    if (field.checked) {
      fields.append(field.id);
    }
  }
  // The maximum is at least 1: with zero clients a 0..0 range would make QProgressBar show a busy
  // indicator instead of an empty bar.
  m_progressBar->setRange(0, std::max(m_clients.Count(), 1));
  m_progressBar->setValue(0);
  m_progressBar->show();
  // The dialog is disabled so nothing can be changed mid-export. The scope guard re-enables it and
  // hides the bar on every exit, including an exception from ClientExportText or WriteExportFile.
  setEnabled(false);
  const auto restore = qScopeGuard([this] {
    setEnabled(true);
    m_progressBar->hide();
  });
  const QString text = ClientExportText(
      m_database, m_clients, fields, m_checkBoxTitleLine->isChecked(), [this](int done) {
        m_progressBar->setValue(done);
        // Events are processed, excluding user input, so the bar repaints during a long export
        // without clicks or keys being handled.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      });
  WriteExportFile(
      path,
      EncodeExport(text, static_cast<TExportCharset>(m_kuvoComboBoxExportCharset->currentIndex())));
  // The message is shown and accept() is called only after the file was written, so Execute
  // returns true just for a finished export.
  ShowMessage(Msg("rsexportdone"));
  accept();
}
