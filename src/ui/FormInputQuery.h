#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QWidget;
class TKuvoEdit;

// The single-line input dialog for names, numbers and passwords: a prompt,
// one edit, OK and Peruuta. Fixed size 350 x 116, centred on the window it
// belongs to; caption "Kuvo" until a caller sets its own.
class TFormInputQuery : public QDialog {
  Q_OBJECT

public:
  explicit TFormInputQuery(QWidget* parent = nullptr);

  // Shows the dialog modally with the title, prompt and text (every
  // character shown as "*" when password is set). True exactly when the
  // user chose OK; text is the edit's text either way.
  bool AskText(const QString& title, const QString& prompt, QString& text, bool password);

protected:
  void showEvent(QShowEvent* event) override;

private:
  QLabel* m_labelPrompt;
  TKuvoEdit* m_editInput;
  QWidget* m_buttonPanel;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;
};

// AskText on the program's one input dialog, created on first use.
bool AskText(const QString& title, const QString& prompt, QString& text, bool password = false);
