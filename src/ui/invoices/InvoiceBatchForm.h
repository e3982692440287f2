#pragma once

#include "invoicing/PaymentImport.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTimer;
class TKuvoListView;
class TKuvoSettings;
class TSession;

// "Laskujen merkintä maksetuiksi" (ActionMarkInvoicesAsPaid): the bank's
// incoming payments, loaded from its file or typed in, in a grid of
// payment date, amount and reference number. Before anything is marked the
// result column shows for each row the invoice it would mark or why not;
// "Merkitse maksetuiksi" marks each invoice that a row matches exactly paid
// and writes a result for every row; "Peru viimeisin merkintä" undoes that
// marking while the dialog is open; the results can be copied to the
// clipboard.
//
// The program creates the dialog once and reuses it: the rows stay while
// the program runs.
class TInvoiceBatchForm : public QDialog {
  Q_OBJECT

public:
  // Asks for the bank file, starting in the folder; "" when cancelled.
  using TFileChooser = std::function<QString(QWidget* parent, const QString& folder)>;

  enum TColumn { bcDate, bcAmount, bcReference, bcResult, bcColumnCount };

  explicit TInvoiceBatchForm(QWidget* parent = nullptr);

  // Shows the dialog modally, centred on the main window, over the
  // session's practice and its settings (the bank file's layout); the
  // markings go through the session. True when the rows were processed
  // while it was open, so invoices may have become paid.
  bool Execute(TSession& session, const TKuvoSettings& settings);

  // "Lisää rivejä": five empty rows at the end.
  void ButtonAddRowsClick();
  // "Lataa tiedosto...": asks for the file and loads it.
  void ButtonLoadFileClick();
  // Replaces the rows with the incoming payments of the file.
  bool LoadFile(const QString& path);
  // "Merkitse maksetuiksi". The dialog is disabled while the rows are
  // processed; a database error ends the processing with the results so
  // far shown and goes on to the error box. The number of invoices marked.
  int ButtonMarkAsPaidClick();
  // "Kopioi tulokset": the grid with its header as tab-separated lines.
  void ButtonCopyResultsClick();
  // "Peru viimeisin merkintä": undoes the last marking made while the
  // dialog is open. The number of invoices restored.
  int ButtonUndoMarkingClick();
  // Writes into the result column what marking would do with each row.
  void PreviewRows();

  void SetFileChooser(TFileChooser chooser) { m_chooseFile = std::move(chooser); }

  // The header texts of the four columns.
  static QStringList HeaderTexts();

private:
  void GridToRows();
  void RowsToGrid();

  TPaymentImport m_import;
  // The grid on the import's rows: an edited cell is stored in its row at
  // once.
  TKuvoListView* m_grid;
  QPushButton* m_buttonAddRows;
  QPushButton* m_buttonLoadFile;
  QPushButton* m_buttonMark;
  QPushButton* m_buttonCopy;
  QPushButton* m_buttonClose;
  QPushButton* m_buttonUndo;
  // Previews the rows once the edits of one event are stored.
  QTimer* m_previewTimer;
  TFileChooser m_chooseFile;
  QString m_fileFolder;
  TSession* m_session = nullptr;
  const TKuvoSettings* m_settings = nullptr;
  bool m_processed = false;
};
