#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// The about window ("Tietoja"): the version, a notice line, and the paths
// of the settings file and the database with the database engine. A click
// on the "Tietokanta" link opens the database's folder in the file browser
// and closes the window.
class TFormAbout : public QDialog {
  Q_OBJECT

public:
  static constexpr const char* kVersionText = "Kuvo v1.30";

  explicit TFormAbout(QWidget* parent = nullptr);

  // Fills the window and shows it modally.
  void ShowAbout(const QString& settingsPath, const QString& databasePath,
                 const QString& engineText);
  // Fills the window without showing it.
  void Fill(const QString& settingsPath, const QString& databasePath, const QString& engineText);

  // How a folder is opened; the default asks the desktop to show it.
  void SetFolderOpener(std::function<void(const QString&)> opener) {
    m_openFolder = std::move(opener);
  }

  // The click on the database link.
  void LabelDatabaseClick();

  // Escape and the close box close the window with OK as well.
  void reject() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QLabel* m_labelVersion;
  QLabel* m_labelCopyright;
  QLineEdit* m_editSettings;
  QLabel* m_labelDatabase;
  QLineEdit* m_editDatabase;
  QLineEdit* m_editDatabaseEngine;
  QPushButton* m_buttonOk;
  std::function<void(const QString&)> m_openFolder;
};
