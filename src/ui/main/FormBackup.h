#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QPushButton;
class TKuvoEdit;

// What the backup dialog asked for: the archive, and the password that
// encrypts it ("" for a plain archive). An empty file means cancelled.
struct TBackupChoice {
  QString file;
  QString password;
};

// "Luo varmuuskopio": the archive's place (typed, or chosen with "Selaa..."
// in the save dialog) and, when "Salaa varmuuskopio salasanalla" is ticked,
// the password typed twice. Accepting checks that the two entries match and
// asks before an existing file is replaced.
class TFormBackup : public QDialog {
  Q_OBJECT

public:
  TFormBackup(const QString& defaultFile, QWidget* parent = nullptr);

  TBackupChoice Choice() const;

  void accept() override;

private:
  void ButtonBrowseClick();
  void CheckBoxEncryptClick();

  TKuvoEdit* m_editBackupFile;
  QPushButton* m_buttonBrowse;
  QCheckBox* m_checkBoxEncrypt;
  TKuvoEdit* m_editPassword;
  TKuvoEdit* m_editPasswordRepeat;
  QLabel* m_labelPassword;
  QLabel* m_labelPasswordRepeat;
  QPushButton* m_buttonOK;
  QPushButton* m_buttonCancel;
};

// Shows the backup dialog with the default archive name in the home folder.
TBackupChoice ChooseBackup(QWidget* parent, const QString& defaultName);

// The open dialog of "Palauta varmuuskopio...": a ZIP archive; "" when the
// user cancels.
QString ChooseRestoreFile(QWidget* parent);
