/*
 * Shows a save dialog for a ZIP backup that starts in the home folder with the suggested name.
 */
#include "ui/main/BackupFileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>

QString ChooseBackupFile(QWidget* parent, const QString& defaultName) {
  QFileDialog dialog(parent, QCoreApplication::translate("TFormMain", "Luo varmuuskopio"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QStringLiteral("zip"));
  dialog.setNameFilters({QCoreApplication::translate("TFormMain", "ZIP-arkisto (*.zip)"),
                         QCoreApplication::translate("TFormMain", "Kaikki tiedostot (*)")});
  dialog.setDirectory(QDir::home());
  dialog.selectFile(defaultName);
  // A cancelled dialog, or one without a chosen file, gives an empty string; otherwise the first
  // chosen file.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return QString();
  }
  return dialog.selectedFiles().constFirst();
}
