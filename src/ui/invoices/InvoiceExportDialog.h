#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QProgressBar;
class QPushButton;
class TInvoices;
class TKuvoComboBox;
class TKuvoDatabase;

// "Vienti CSV-muodossa" of the invoice list: the invoices of the current
// search result as a CSV file in one of three layouts ("Vietävät tiedot"),
// with or without a title line, in Windows-1252 or UTF-8.
//
// OK asks for the file ("Tallenna tiedostoon", which asks before replacing
// a file); cancelling there returns to the dialog. The file is written
// whole or not at all; then "Vienti valmis" and the dialog closes. A file
// that cannot be written raises to the application's error box and the
// dialog stays open.
class TInvoiceExportDialog : public QDialog {
  Q_OBJECT

public:
  // Asks for the file to write; "" when the user cancels.
  using TFileChooser = std::function<QString(QWidget* parent)>;

  explicit TInvoiceExportDialog(QWidget* parent = nullptr);

  // Shows the dialog modally, centred on the main window, with the first
  // layout, the title line and Windows-1252 chosen. True when a file was
  // written.
  bool Execute(TKuvoDatabase& database, const TInvoices& invoices);

  // OK: the file, then the export.
  void OKButtonClick();

  void SetFileChooser(TFileChooser chooser) { m_chooseFile = std::move(chooser); }

protected:
  // Closing does nothing while the file is being made.
  void reject() override;

private:
  TKuvoComboBox* m_comboData;
  QCheckBox* m_checkTitleLine;
  TKuvoComboBox* m_comboCharset;
  QProgressBar* m_progress;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;
  TFileChooser m_chooseFile;
  TKuvoDatabase* m_database = nullptr;
  const TInvoices* m_invoices = nullptr;
  bool m_written = false;
  bool m_exporting = false;
};
