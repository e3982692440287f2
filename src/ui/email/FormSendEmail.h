#pragma once

#include "email/EmailMessage.h"
#include "email/SmtpSender.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class TKuvoButton;
class TKuvoEdit;
class TKuvoLocalSettings;
class TKuvoMemo;

// The sending dialog ("Sähköpostin lähetys"): the user checks and edits the
// message, then "Lähetä" sends it by SMTP with the account given to Prepare
// while the progress bar and the status line follow the exchange.
//
// "Peruuta" closes the dialog when nothing is being sent; during a send it
// stops the exchange at its next step until the message data begins, and
// after that does nothing. Escape and the close box act as "Peruuta". A
// failed send keeps the dialog open for another attempt; a sent message
// shows "Viesti lähetetty" for a second and closes the dialog as accepted.
//
// The program creates one dialog and reuses it: each use prepares it again.
class TFormSendEmail : public QDialog {
  Q_OBJECT

public:
  // The pause after a successful send before the dialog closes.
  static constexpr int kSentPauseMs = 1000;

  explicit TFormSendEmail(QWidget* parent = nullptr);
  ~TFormSendEmail() override;

  // The account of the next sends, its password in plain text (see
  // ReadSmtpSettings). The dialog never shows it.
  void Prepare(const TSmtpSettings& settings);

  // Fills the fields (sender and blind copy from the prepared account, the
  // copy field emptied, the rest as given) and shows the dialog modally,
  // centred on its window. True when the message was sent.
  bool Show(const QString& recipient, const QString& subject, const QString& body,
            const QString& attachmentPath);
  // The same for a message made ready elsewhere (TestEmailMessage).
  bool Show(const TEmailMessage& message);

  // Puts the message into the fields without showing the dialog.
  void Fill(const TEmailMessage& message);
  // The message as the fields hold it now.
  TEmailMessage Message() const;

  // "Lähetä": ignored while a send runs. An exception (an attachment that
  // cannot be read) leaves the dialog ready for another attempt and is
  // raised again; the button's own handler shows it as an error.
  void ButtonSendEmailClick();
  // "Peruuta".
  void ButtonCancelClick();

  // The run-time flags: a send is running; the user may still cancel it;
  // the last send was cancelled.
  bool Sending() const { return m_sender != nullptr; }
  bool Cancellable() const;
  bool Cancelled() const { return m_cancelled; }

  // Escape and the close box: as "Peruuta".
  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void SetProgress(int percent, const QString& status);
  void SetEditing(bool editable);
  // Back to the state before the send: progress hidden, buttons enabled,
  // fields editable, status line empty.
  void EndSend();

  TSmtpSettings m_settings;
  TSmtpSender* m_sender = nullptr;
  bool m_cancelled = false;

  TKuvoEdit* m_editSender;
  TKuvoEdit* m_editRecipient;
  TKuvoEdit* m_editCC;
  TKuvoEdit* m_editBCC;
  TKuvoEdit* m_editSubject;
  TKuvoMemo* m_memoMessage;
  TKuvoEdit* m_editAttachment;
  QProgressBar* m_progressBar;
  QLabel* m_labelStatus;
  TKuvoButton* m_buttonSendEmail;
  TKuvoButton* m_buttonCancel;
};

// The program's one sending dialog, created on first use over the active
// window.
TFormSendEmail& SendEmailForm();

// Sends a message in the sending dialog with this machine's mail account:
// prepares the dialog from the local settings and shows it with the
// recipient, subject, text and attachment. True when the message was sent.
bool SendEmailInDialog(const TKuvoLocalSettings& settings, const QString& recipient,
                       const QString& subject, const QString& body, const QString& attachmentPath,
                       TFormSendEmail& form = SendEmailForm());

// "Lähetä testiviesti..." of the settings page: the sending dialog with the
// stored account, an empty recipient, the subject "Testi", the test text
// and no attachment. True when the message was sent.
bool SendTestEmail(const TKuvoLocalSettings& settings, TFormSendEmail& form = SendEmailForm());
