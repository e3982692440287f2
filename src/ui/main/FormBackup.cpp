/*
 * Builds and runs the modal dialog that asks where a backup archive goes and for an optional
 * password, and the open dialog that picks an archive to restore. The constructor lays the widgets
 * out in a grid and connects each button through Guarded. Choice() reads the widgets into a
 * TBackupChoice. accept() checks that same choice before the dialog may close. ChooseBackup calls
 * Choice() again once exec() has returned Accepted.
 */
#include "ui/main/FormBackup.h"

#include "foundation/Guarded.h"
#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"
#include "storage/Backup.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kDialogWidth = 520;
constexpr int kButtonWidth = 96;

// Free functions have no tr(), so both filters are translated in the "TFormMain" context;
// ButtonBrowseClick and ChooseRestoreFile share them.
QString ArchiveFilter() {
  return QCoreApplication::translate("TFormMain", "ZIP-arkisto (*.zip)");
}
QString AllFilesFilter() {
  return QCoreApplication::translate("TFormMain", "Kaikki tiedostot (*)");
}

}  // namespace

TFormBackup::TFormBackup(const QString& defaultFile, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editBackupFile(new TKuvoEdit(this)),
      m_buttonBrowse(new QPushButton(tr("Selaa..."), this)),
      m_checkBoxEncrypt(new QCheckBox(tr("Salaa varmuuskopio salasanalla"), this)),
      m_editPassword(new TKuvoEdit(this)),
      m_editPasswordRepeat(new TKuvoEdit(this)),
      m_labelPassword(new QLabel(tr("Salasana"), this)),
      m_labelPasswordRepeat(new QLabel(tr("Salasana uudelleen"), this)),
      m_buttonOK(new QPushButton(tr("Luo varmuuskopio"), this)),
      m_buttonCancel(new QPushButton(tr("Peruuta"), this)) {
  setObjectName(QStringLiteral("FormBackup"));
  setWindowTitle(tr("Luo varmuuskopio"));
  setModal(true);
  setMinimumWidth(kDialogWidth);

  m_editBackupFile->setObjectName(QStringLiteral("EditBackupFile"));
  // Shown with native separators; Choice() converts back with fromNativeSeparators, so the edit
  // may hold either form.
  m_editBackupFile->setText(QDir::toNativeSeparators(defaultFile));
  m_buttonBrowse->setObjectName(QStringLiteral("ButtonBrowse"));
  // Not auto-default, so Enter while this button has focus goes to the default OK button instead
  // of opening the save dialog.
  m_buttonBrowse->setAutoDefault(false);
  m_checkBoxEncrypt->setObjectName(QStringLiteral("CheckBoxEncrypt"));
  m_editPassword->setObjectName(QStringLiteral("EditPassword"));
  m_editPasswordRepeat->setObjectName(QStringLiteral("EditPasswordRepeat"));
  for (TKuvoEdit* edit : {m_editPassword, m_editPasswordRepeat}) {
    edit->setEchoMode(QLineEdit::Password);
  }
  m_labelPassword->setBuddy(m_editPassword);
  m_labelPasswordRepeat->setBuddy(m_editPasswordRepeat);
  m_buttonOK->setObjectName(QStringLiteral("ButtonOK"));
  m_buttonOK->setDefault(true);
  m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  m_buttonCancel->setAutoDefault(false);
  for (QPushButton* button : {m_buttonOK, m_buttonCancel}) {
    button->setMinimumWidth(kButtonWidth);
  }
  auto* hint = new QLabel(
      tr("Salattu varmuuskopio sisältää myös sähköpostin salasanan avaimen, joten palautettu "
         "ohjelma voi lähettää laskuja toisellakin koneella. Säilytä salasana: ilman sitä "
         "varmuuskopiota ei voi palauttaa."),
      this);
  hint->setObjectName(QStringLiteral("LabelEncryptionHint"));
  hint->setWordWrap(true);

  auto* labelFile = new QLabel(tr("Tiedosto"), this);
  labelFile->setBuddy(m_editBackupFile);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(8);
  grid->addWidget(labelFile, 0, 0);
  grid->addWidget(m_editBackupFile, 0, 1);
  grid->addWidget(m_buttonBrowse, 0, 2);
  grid->addWidget(m_checkBoxEncrypt, 1, 1, 1, 2);
  grid->addWidget(m_labelPassword, 2, 0);
  grid->addWidget(m_editPassword, 2, 1, 1, 2);
  grid->addWidget(m_labelPasswordRepeat, 3, 0);
  grid->addWidget(m_editPasswordRepeat, 3, 1, 1, 2);
  grid->addWidget(hint, 4, 1, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_buttonOK);
  buttons->addWidget(m_buttonCancel);
  grid->addLayout(buttons, 5, 0, 1, 3);
  grid->setColumnStretch(1, 1);

  // Guarded shows an exception from the browse dialog, the checkbox or the checks in accept()
  // instead of letting it cross the signal; Cancel only rejects, so it connects directly.
  connect(m_buttonBrowse, &QPushButton::clicked, this, Guarded([this] { ButtonBrowseClick(); }));
  connect(m_checkBoxEncrypt, &QCheckBox::toggled, this,
          Guarded([this] { CheckBoxEncryptClick(); }));
  connect(m_buttonOK, &QPushButton::clicked, this, Guarded([this] { accept(); }));
  connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // toggled fires only on a change, so the handler runs once here to disable the password widgets
  // while the box starts unticked.
  CheckBoxEncryptClick();
  CentreOnOwner(*this);
}

TBackupChoice TFormBackup::Choice() const {
  TBackupChoice choice;
  // The name is trimmed, given '/' separators and passed through WithZipExtension; accept() and
  // the browse dialog both work from this normalised name.
  choice.file = WithZipExtension(QDir::fromNativeSeparators(m_editBackupFile->text().trimmed()));
  // Without encryption the password stays empty even if the fields hold text, which marks a plain
  // archive.
  if (m_checkBoxEncrypt->isChecked()) {
    choice.password = m_editPassword->text();
  }
  return choice;
}

void TFormBackup::ButtonBrowseClick() {
  QFileDialog dialog(this, tr("Luo varmuuskopio"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("zip"));
  dialog.setNameFilters({ArchiveFilter(), AllFilesFilter()});
  // The save dialog opens at the folder and file name of the current entry, after the same
  // normalisation as Choice().
  const QFileInfo current(Choice().file);
  dialog.setDirectory(current.absolutePath());
  dialog.selectFile(current.fileName());
  // The save dialog has asked before an existing file; so does accept().
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // Only the first selected file is used; a cancelled dialog leaves the edit unchanged.
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    m_editBackupFile->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
  }
}

void TFormBackup::CheckBoxEncryptClick() {
  const bool encrypt = m_checkBoxEncrypt->isChecked();
  for (QWidget* widget : std::initializer_list<QWidget*>{m_editPassword, m_editPasswordRepeat,
                                                         m_labelPassword, m_labelPasswordRepeat}) {
    widget->setEnabled(encrypt);
  }
  if (encrypt) {
    m_editPassword->setFocus();
  }
}

// Each failed check returns with the dialog still open. An empty name only refocuses the field, a
// bad password and a missing folder each show a message, and an existing file needs a yes before
// QDialog::accept closes the dialog.
void TFormBackup::accept() {
  const TBackupChoice choice = Choice();
  if (choice.file.isEmpty()) {
    m_editBackupFile->setFocus();
    return;
  }
  if (m_checkBoxEncrypt->isChecked()) {
    // An empty password is rejected with the same message as a mismatch, so encryption cannot be
    // ticked with nothing typed.
    if (m_editPassword->text().isEmpty() ||
        m_editPassword->text() != m_editPasswordRepeat->text()) {
      ShowMessage(Msg("rsbackuppasswordmismatch"));
      m_editPassword->setFocus();
      return;
    }
  }
  const QFileInfo target(choice.file);
  if (!target.absoluteDir().exists()) {
    ShowMessage(Fmt(Msg("rsbackupwritefailed"), {target.absolutePath()}));
    return;
  }
  // The existence check uses the name from Choice(), the same name the caller gets back.
  if (target.exists() && !UserInteraction().AskYesNo(
                             windowTitle(), Fmt(Msg("rsbackupreplace"), {target.fileName()}))) {
    return;
  }
  QDialog::accept();
}

TBackupChoice ChooseBackup(QWidget* parent, const QString& defaultName) {
  TFormBackup dialog(QDir::home().filePath(defaultName), parent);
  // The dialog lives on the stack, so Choice() can still read its widgets after exec(); a rejected
  // dialog yields an empty TBackupChoice.
  if (dialog.exec() != QDialog::Accepted) {
    return {};
  }
  return dialog.Choice();
}

QString ChooseRestoreFile(QWidget* parent) {
  // Joining the filters with ";;" makes them separate choices in the dialog, which opens in the
  // home folder.
  return QFileDialog::getOpenFileName(
      parent, QCoreApplication::translate("TFormMain", "Palauta varmuuskopio"), QDir::homePath(),
      ArchiveFilter() + QStringLiteral(";;") + AllFilesFilter());
}
