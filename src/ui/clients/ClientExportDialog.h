#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QProgressBar;
class QPushButton;
class TClients;
class TKuvoComboBox;
class TKuvoListView;
class TKuvoDatabase;

// "Vienti CSV-muodossa" of the client list: writes the chosen contact
// fields ("Vietävät tiedot") of the clients of the current search result
// into a CSV file, with or without a title line, in Windows-1252 or UTF-8.
// "OK" asks for the file ("Tallenna tiedostoon"; Cancel there returns to
// this dialog), writes it, says "Vienti valmis" and closes. Fixed size,
// centred on the main window.
//
// The client list keeps one dialog while the program runs, so the choices
// made in it stay for the next export; at first only "Sähköpostiosoite" is
// checked and the title line is off.
class TClientExportDialog : public QDialog {
  Q_OBJECT

public:
  // Asks for the file to write; "" for cancel. The default is the save
  // dialog, which asks before replacing a file.
  using TChooseFile = std::function<QString(QWidget* parent)>;

  TClientExportDialog(TKuvoDatabase& database, const TClients& clients, QWidget* parent = nullptr);

  // Shows the dialog modally; true when a file was written.
  bool Execute();
  void OKButtonClick();

  void SetChooseFile(TChooseFile choose) { m_chooseFile = std::move(choose); }

private:
  TKuvoDatabase& m_database;
  const TClients& m_clients;
  TKuvoListView* m_checkListBoxExportFields;
  QCheckBox* m_checkBoxTitleLine;
  TKuvoComboBox* m_kuvoComboBoxExportCharset;
  QProgressBar* m_progressBar;
  QPushButton* m_buttonOK;
  QPushButton* m_buttonCancel;
  TChooseFile m_chooseFile;
};
