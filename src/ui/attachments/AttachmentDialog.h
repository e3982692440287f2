#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class TKuvoEdit;
class TKuvoMemo;

// "Liitetiedosto": the file of a new attachment and its description, or
// the description of an existing one (its file name then read-only).
// Fixed size, centred on the window it belongs to; "Tallenna" accepts,
// "Peruuta" and Escape cancel.
class TAttachmentDialog : public QDialog {
  Q_OBJECT

public:
  // Asks for a file to read; "" when the user cancels.
  using TFileChooser = std::function<QString(QWidget* parent, const QString& startFolder)>;

  explicit TAttachmentDialog(QWidget* parent = nullptr);

  // Shows the dialog modally with the file name and description. With
  // fileReadOnly the file field cannot be changed and the browse button is
  // hidden. True for "Tallenna"; fileName and description then hold the
  // dialog's texts.
  bool Execute(QString& fileName, QString& description, bool fileReadOnly);

  // The file chooser of the browse button; it starts in the user's home
  // folder. Tests put their own in place.
  void SetFileChooser(TFileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
  void ButtonBrowseClick();

  TKuvoEdit* m_editFileName;
  QToolButton* m_buttonBrowse;
  TKuvoMemo* m_memoDescription;
  QPushButton* m_buttonSave;
  QPushButton* m_buttonCancel;
  TFileChooser m_chooseFile;
};
