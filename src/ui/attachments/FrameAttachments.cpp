/*
 * Lists the attachments of one client or one visit and runs the add, edit, delete, save-a-copy and
 * open commands on them. Load creates a TAttachments object for the client and visit IDs, and Fill
 * reads it into the list view, keyed by attachment ID. Every command calls Fill afterwards, and
 * Fill and Clear call UpdateButtons, so the enabled buttons always match whether a list is loaded
 * and a row is selected. The dialogs and the desktop opener are held as replaceable functions so
 * that other code can supply them.
 */
#include "ui/attachments/FrameAttachments.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "records/Attachments.h"
#include "records/Client.h"
#include "records/Visit.h"
#include "ui/attachments/AttachmentDialog.h"
#include "ui/history/FormChanges.h"
#include "ui/lists/KuvoListView.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Buttons are not auto-default, so Enter pressed elsewhere in the surrounding window does not run
// an attachment command.
QPushButton* Button(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

TFrameAttachments::TFrameAttachments(QWidget* parent)
    : QWidget(parent),
      m_listViewAttachments(new TKuvoListView(this)),
      m_buttonAdd(Button(tr("Lisää..."), "ButtonAddAttachment", this)),
      m_buttonEdit(Button(tr("Muokkaa..."), "ButtonEditAttachment", this)),
      m_buttonDelete(Button(tr("Poista..."), "ButtonDeleteAttachment", this)),
      m_buttonSave(Button(tr("Tallenna..."), "ButtonSaveAttachment", this)),
      m_buttonOpen(Button(tr("Avaa"), "ButtonOpenAttachment", this)) {
  setObjectName(QStringLiteral("FrameAttachments"));
  // The dialog is created on first use and then kept. It is parented to the first caller's window
  // and reused on later calls.
  m_askAttachment = [this](QWidget* owner, QString& fileName, QString& description,
                           bool fileReadOnly) {
    if (!m_dialog) {
      m_dialog = new TAttachmentDialog(owner ? owner->window() : nullptr);
    }
    return m_dialog->Execute(fileName, description, fileReadOnly);
  };
  m_chooseSaveFile = [](QWidget* owner, const QString& fileName) {
    // Offers the stored file's name inside the user's home folder; for "scan.pdf" that is
    // home/scan.pdf.
    const QString suggested = QDir(QDir::homePath()).filePath(fileName);
    // The dialog asks before replacing a file and only offers existing
    // folders.
    return QFileDialog::getSaveFileName(owner, QString(), suggested);
  };
  // A local path is turned into a file URL so that the desktop picks the application for the
  // file's type.
  m_openFile = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

  m_listViewAttachments->setObjectName(QStringLiteral("ListViewAttachments"));
  // "Koko" has width 0 and the third flag set, unlike the other four columns.
  m_listViewAttachments->SetColumns({{tr("Tiedosto"), 220},
                                     {tr("Kuvaus"), 300},
                                     {tr("Lisätty"), 100},
                                     {tr("Muokattu"), 100},
                                     {tr("Koko"), 0, true}});

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  for (QPushButton* button : {m_buttonAdd, m_buttonEdit, m_buttonDelete, m_buttonSave}) {
    buttons->addWidget(button);
  }
  buttons->addStretch(1);
  buttons->addWidget(m_buttonOpen);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(m_listViewAttachments, 1);
  layout->addLayout(buttons);

  connect(m_buttonAdd, &QPushButton::clicked, this, Guarded([this] { ButtonAddClick(); }));
  connect(m_buttonEdit, &QPushButton::clicked, this, Guarded([this] { ButtonEditClick(); }));
  connect(m_buttonDelete, &QPushButton::clicked, this, Guarded([this] { ButtonDeleteClick(); }));
  connect(m_buttonSave, &QPushButton::clicked, this, Guarded([this] { ButtonSaveClick(); }));
  connect(m_buttonOpen, &QPushButton::clicked, this, Guarded([this] { ButtonOpenClick(); }));
  // A double click or activation of a row opens the attachment, just as "Avaa" does.
  connect(m_listViewAttachments, &TKuvoListView::RowActivated, this,
          Guarded([this] { ButtonOpenClick(); }));
  connect(m_listViewAttachments, &TKuvoListView::SelectionChanged, this,
          Guarded([this] { UpdateButtons(); }));
  // Before any Load only a cleared frame exists, so this disables every button.
  UpdateButtons();
}

TFrameAttachments::~TFrameAttachments() = default;

void TFrameAttachments::LoadClient(const TClient& client, TKuvoDatabase& database) {
  // Visit ID 0 selects the client's own attachments, those tied to no visit.
  Load(client.ID(), 0, database);
}

void TFrameAttachments::LoadVisit(const TVisit& visit, TKuvoDatabase& database) {
  Load(visit.ClientID(), visit.ID(), database);
}

void TFrameAttachments::Load(int clientId, int visitId, TKuvoDatabase& database) {
  // Clear runs first so that the previous list and its IDs are gone even if the new TAttachments
  // cannot be made.
  Clear();
  m_attachments = std::make_unique<TAttachments>(database);
  m_clientId = clientId;
  m_visitId = visitId;
  // -1 selects no row after a fresh load.
  Fill(-1);
}

void TFrameAttachments::Clear() {
  m_attachments.reset();
  m_clientId = 0;
  m_visitId = 0;
  // An empty row set with false leaves the list blank; UpdateButtons then disables every button
  // because m_attachments is null.
  m_listViewAttachments->SetRows({}, false);
  UpdateButtons();
}

void TFrameAttachments::Refresh() {
  if (m_attachments) {
    Fill(SelectedID());
  }
}

// Reads the list again from the database for the current client and visit. selectId is an
// attachment ID to select after the refill; a negative value selects nothing.
void TFrameAttachments::Fill(int selectId) {
  m_attachments->List(m_clientId, m_visitId);
  TListRows rows;
  for (int row = 0; row < m_attachments->Count(); ++row) {
    // The row key is the attachment ID, so SelectID can find the same attachment after a refill
    // even if its row index changed.
    rows.Add(m_attachments->ID(row),
             {m_attachments->FileName(row), SingleLine(m_attachments->Description(row)),
              // Stored by the database's clock in UTC; shown as the local day, as the
              // change histories show their entries.
              DateToText(TFormChanges::UtcToLocal(m_attachments->CreateDate(row))),
              DateToText(TFormChanges::UtcToLocal(m_attachments->ChangeDate(row))),
              AttachmentSizeText(m_attachments->Size(row))});
  }
  m_listViewAttachments->SetRows(std::move(rows), false);
  if (selectId >= 0) {
    m_listViewAttachments->SelectID(selectId);
  }
  UpdateButtons();
}

int TFrameAttachments::SelectedID() const {
  // Returns -1 while not loaded, so commands that test for a negative ID also stop on a cleared
  // frame.
  return m_attachments ? m_listViewAttachments->SelectedID() : -1;
}

void TFrameAttachments::UpdateButtons() {
  const bool loaded = m_attachments != nullptr;
  // "selected" needs both a loaded list and a selected row. Add needs only a loaded list.
  const bool selected = loaded && m_listViewAttachments->SelectedRow() >= 0;
  m_buttonAdd->setEnabled(loaded);
  for (QPushButton* button : {m_buttonEdit, m_buttonDelete, m_buttonSave, m_buttonOpen}) {
    button->setEnabled(selected);
  }
}

// Button handlers are public and check their own preconditions, so calling them while nothing is
// loaded or selected does nothing.
void TFrameAttachments::ButtonAddClick() {
  if (!m_attachments) {
    return;
  }
  QString fileName;
  QString description;
  if (!m_askAttachment(this, fileName, description, false)) {
    return;
  }
  // A blank or whitespace-only file name is dropped with no message, even after the user chose
  // "Tallenna".
  if (fileName.trimmed().isEmpty()) {
    return;
  }
  const QFileInfo file(fileName);
  // A file that cannot be read is reported by the insert itself.
  if (file.exists() && !ConfirmAttachmentSize(file.size())) {
    return;
  }
  int id = -1;
  {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor even if Add throws, so a failed insert never leaves the wait
    // cursor on.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    id = m_attachments->Add(m_clientId, m_visitId, description, fileName);
  }
  // Selects the new attachment by the ID Add returned.
  Fill(id);
}

void TFrameAttachments::ButtonEditClick() {
  const int row = m_listViewAttachments->SelectedRow();
  if (!m_attachments || row < 0) {
    return;
  }
  // The ID is taken before the dialog opens, because the dialog is modal and the row index only
  // points into the current list.
  const int id = m_attachments->ID(row);
  QString fileName = m_attachments->FileName(row);
  QString description = m_attachments->Description(row);
  if (!m_askAttachment(this, fileName, description, true)) {
    return;
  }
  // Only the description can change here; the file field was read-only, so fileName is ignored.
  m_attachments->SetDescription(id, description);
  Fill(id);
}

void TFrameAttachments::ButtonDeleteClick() {
  const int id = SelectedID();
  if (id < 0) {
    return;
  }
  if (!UserInteraction().AskYesNo(Msg("rsdeleteattachment"), Msg("rsdeleteattachmentprompt"))) {
    return;
  }
  m_attachments->Delete(id);
  // After a delete the list is read again with no selection, so the row-based buttons become
  // disabled.
  Fill(-1);
}

void TFrameAttachments::ButtonSaveClick() {
  const int row = m_listViewAttachments->SelectedRow();
  if (!m_attachments || row < 0) {
    return;
  }
  // QFileInfo::fileName drops the folder part of the stored name; for example "/home/a/scan.pdf"
  // gives "scan.pdf".
  const QString path = m_chooseSaveFile(this, QFileInfo(m_attachments->FileName(row)).fileName());
  if (path.isEmpty()) {
    return;
  }
  // An empty path means the user cancelled, and nothing is written.
  m_attachments->WriteDataToFile(m_attachments->ID(row), path);
}

void TFrameAttachments::ButtonOpenClick() {
  const int id = SelectedID();
  if (id < 0) {
    return;
  }
  // The attachment's data is written to a temporary file, and that file's path is what gets
  // opened.
  m_openFile(m_attachments->WriteToTemporaryFile(id));
}
