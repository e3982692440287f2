/*
 * Builds the sending dialog's fields in one grid, fills them from a message, reads them back, and
 * runs one SMTP send at a time. ButtonSendEmailClick makes a TSmtpSender on its own stack and
 * points m_sender at it while Send runs. Sending, Cancellable, ButtonCancelClick and reject all
 * read that pointer, and EndSend clears it before the sender goes out of scope. The sender's
 * progress reaches the status line and bar through SetProgress. Prepare must come before Show with
 * separate fields, because that Show builds the message from the stored settings.
 */
#include "ui/email/FormSendEmail.h"

#include "email/MailSettings.h"
#include "foundation/Guarded.h"
#include "foundation/KuvoError.h"
#include "foundation/UserInteraction.h"
#include "ui/DialogPlacement.h"
#include "ui/controls/KuvoControls.h"
#include "ui/controls/KuvoMemo.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 520;

// A line edit owned by the parent, so the dialog deletes it. The name is read as Latin-1.
TKuvoEdit* Edit(QWidget* parent, const char* name) {
  auto* edit = new TKuvoEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

}  // namespace

// Every child gets this dialog as its parent, so the dialog's destructor frees them all and the
// defaulted destructor needs nothing more.
TFormSendEmail::TFormSendEmail(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_editSender(Edit(this, "EditSender")),
      m_editRecipient(Edit(this, "EditRecipient")),
      m_editCC(Edit(this, "EditCC")),
      m_editBCC(Edit(this, "EditBCC")),
      m_editSubject(Edit(this, "EditSubject")),
      m_memoMessage(new TKuvoMemo(this)),
      m_editAttachment(Edit(this, "EditAttachment")),
      m_progressBar(new QProgressBar(this)),
      m_labelStatus(new QLabel(this)),
      m_buttonSendEmail(new TKuvoButton(tr("Lähetä"), this)),
      m_buttonCancel(new TKuvoButton(tr("Peruuta"), this)) {
  setObjectName(QStringLiteral("FormSendEmail"));
  setWindowTitle(tr("Sähköpostin lähetys"));
  resize(kWidth, kHeight);
  setMinimumSize(440, 380);

  const QString addressHint = tr("Erottele vastaanottajat puolipisteillä");
  // The same hint goes on all three address fields, because each one takes a semicolon-separated
  // list.
  for (TKuvoEdit* edit : {m_editRecipient, m_editCC, m_editBCC}) {
    edit->setToolTip(addressHint);
    edit->setPlaceholderText(addressHint);
  }
  m_memoMessage->setObjectName(QStringLiteral("MemoMessage"));
  // Tab moves the focus out of the message text instead of typing a tab character into it.
  m_memoMessage->setTabChangesFocus(true);
  m_editAttachment->setReadOnly(true);
  // It takes the focus only by click: Tab skips it, but the path can still be selected and copied.
  m_editAttachment->setFocusPolicy(Qt::ClickFocus);
  // Drawn on the window's colour, so it does not look like a field to type in.
  QPalette readOnly = m_editAttachment->palette();
  readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
  m_editAttachment->setPalette(readOnly);

  m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
  // The range 0 to 100 matches the percent that the sender passes to SetProgress.
  m_progressBar->setRange(0, 100);
  m_progressBar->setTextVisible(false);
  // Keeps its place while hidden, so the window does not jump when a send
  // starts.
  QSizePolicy keepPlace = m_progressBar->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  m_progressBar->setSizePolicy(keepPlace);
  m_progressBar->hide();
  m_labelStatus->setObjectName(QStringLiteral("LabelStatus"));
  m_labelStatus->setMinimumWidth(120);
  // Ignored width: a long status text cannot widen the window; it is clipped instead, and never
  // narrower than 120 pixels.
  m_labelStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  m_buttonSendEmail->setObjectName(QStringLiteral("ButtonSendEmail"));
  m_buttonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  // Enter in a field must not send the message.
  for (TKuvoButton* button : {m_buttonSendEmail, m_buttonCancel}) {
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setMinimumWidth(104);
  }

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(12, 12, 12, 10);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(6);
  int row = 0;
  // Puts the label in column 0 and its field in column 1 of the current row, then moves to the
  // next row. The rows come out as sender 0, recipients 1, copy 2, blind copy 3, subject 4,
  // message 5, attachment 6, gap 7 and buttons 8.
  const auto addField = [&](const QString& caption, const char* name, QWidget* field) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    ++row;
  };
  addField(tr("Lähettäjä"), "LabelSender", m_editSender);
  addField(tr("Vastaanottajat"), "LabelRecipient", m_editRecipient);
  addField(tr("Kopio"), "LabelCC", m_editCC);
  addField(tr("Piilokopio"), "LabelBCC", m_editBCC);
  addField(tr("Aihe"), "LabelSubject", m_editSubject);
  grid->addWidget(m_memoMessage, row, 0, 1, 2);
  // Only the message row stretches, so every extra height of the window goes to the text.
  grid->setRowStretch(row, 1);
  ++row;
  addField(tr("Liitetiedosto"), "LabelAttachment", m_editAttachment);
  // A 4-pixel empty row separates the attachment field from the bottom row.
  grid->setRowMinimumHeight(row++, 4);

  auto* bottom = new QHBoxLayout;
  bottom->setSpacing(8);
  // The status and the bar share the width equally, and the bar keeps its half even while hidden.
  bottom->addWidget(m_labelStatus, 1);
  bottom->addWidget(m_progressBar, 1);
  bottom->addSpacing(8);
  bottom->addWidget(m_buttonSendEmail);
  bottom->addWidget(m_buttonCancel);
  grid->addLayout(bottom, row, 0, 1, 2);
  // Column 1 stretches, so the labels keep their natural width and the fields take the rest.
  grid->setColumnStretch(1, 1);

  // The re-raised exception from ButtonSendEmailClick is left to Guarded to report.
  connect(m_buttonSendEmail, &QPushButton::clicked, this,
          Guarded([this] { ButtonSendEmailClick(); }));
  connect(m_buttonCancel, &QPushButton::clicked, this, Guarded([this] { ButtonCancelClick(); }));
}

TFormSendEmail::~TFormSendEmail() = default;

void TFormSendEmail::Prepare(const TSmtpSettings& settings) {
  // Kept for every later send and for the Show that builds its message from it.
  m_settings = settings;
}

bool TFormSendEmail::Show(const QString& recipient, const QString& subject, const QString& body,
                          const QString& attachmentPath) {
  // PrepareEmailMessage reads m_settings, so a dialog never prepared builds its message from
  // default settings.
  return Show(PrepareEmailMessage(m_settings, recipient, subject, body, attachmentPath));
}

bool TFormSendEmail::Show(const TEmailMessage& message) {
  Fill(message);
  CentreOnOwner(*this);
  // Only accept() after a successful send gives Accepted; every other close goes through
  // QDialog::reject and answers false.
  return exec() == QDialog::Accepted;
}

void TFormSendEmail::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The caret at the end of the recipients, nothing selected: a key
  // pressed by mistake must not replace the address. (Showing a dialog
  // selects the focused edit's text right after this event.)
  m_editRecipient->setFocus(Qt::OtherFocusReason);
  // The zero-delay timer runs after the selection made on showing. With the edit as context, the
  // call is dropped if the edit is destroyed first.
  QTimer::singleShot(0, m_editRecipient, Guarded([edit = m_editRecipient] {
                       edit->deselect();
                       edit->end(false);
                     }));
}

void TFormSendEmail::Fill(const TEmailMessage& message) {
  m_editSender->setText(message.sender);
  m_editRecipient->setText(message.recipients);
  // Copies typed for the last message are not kept: a message made by
  // PrepareEmailMessage has none, so an invoice never reaches the copy
  // address of another client's invoice.
  m_editCC->setText(message.copies);
  m_editBCC->setText(message.blindCopies);
  m_editSubject->setText(message.subject);
  m_memoMessage->setPlainText(message.text);
  m_editAttachment->setText(message.attachmentPath);
  // Position 0 shows the start of a long path; the editable fields below put the caret at their
  // end.
  m_editAttachment->setCursorPosition(0);
  for (TKuvoEdit* edit : {m_editSender, m_editRecipient, m_editCC, m_editBCC, m_editSubject}) {
    edit->setCursorPosition(edit->text().size());
  }
}

TEmailMessage TFormSendEmail::Message() const {
  TEmailMessage message;
  message.sender = m_editSender->text();
  message.recipients = m_editRecipient->text();
  message.copies = m_editCC->text();
  message.blindCopies = m_editBCC->text();
  message.subject = m_editSubject->text();
  message.text = m_memoMessage->toPlainText();
  message.attachmentPath = m_editAttachment->text();
  return message;
}

bool TFormSendEmail::Cancellable() const {
  // False when no send runs; otherwise the sender decides, for example false once the message data
  // has begun.
  return m_sender != nullptr && m_sender->Cancellable();
}

void TFormSendEmail::SetProgress(int percent, const QString& status) {
  m_labelStatus->setText(status);
  // The bar appears at the first progress report of a send and hides again in EndSend.
  m_progressBar->show();
  m_progressBar->setValue(percent);
}

void TFormSendEmail::SetEditing(bool editable) {
  // The attachment field is not in this list, so it stays read-only whatever the state.
  for (TKuvoEdit* edit : {m_editSender, m_editRecipient, m_editCC, m_editBCC, m_editSubject}) {
    edit->setReadOnly(!editable);
  }
  m_memoMessage->setReadOnly(!editable);
}

void TFormSendEmail::EndSend() {
  // Cleared first: the sender is a local of ButtonSendEmailClick, and a later Cancel through a
  // stale pointer would reach a destroyed object. m_cancelled is left as it is, so Cancelled still
  // reports the last send.
  m_sender = nullptr;
  m_progressBar->hide();
  m_progressBar->setValue(0);
  SetEditing(true);
  m_buttonSendEmail->setEnabled(true);
  m_buttonCancel->setEnabled(true);
  m_labelStatus->clear();
}

void TFormSendEmail::ButtonSendEmailClick() {
  // Guards against a second click handled while Send is still running.
  if (m_sender != nullptr) {
    return;
  }
  // The sender lives only for this call; m_sender must not outlive it.
  TSmtpSender sender(m_settings);
  sender.SetProgressHandler(
      [this](int percent, const QString& status) { SetProgress(percent, status); });
  m_sender = &sender;
  m_cancelled = false;
  // The cancel button stays enabled, so the send can be stopped.
  m_buttonSendEmail->setEnabled(false);
  SetEditing(false);

  TSendResult result;
  try {
    result = sender.Send(Message());
  } catch (...) {
    EndSend();
    throw;
  }

  if (result.Sent()) {
    // "Viesti lähetetty" stays in view for a moment; "Peruuta", Escape and
    // the close box do nothing meanwhile, as the send is still running.
    QCoreApplication::processEvents();
    QEventLoop pause;
    QTimer::singleShot(kSentPauseMs, &pause, &QEventLoop::quit);
    pause.exec();
    EndSend();
    accept();
    return;
  }
  // Set only on a failed send; a successful one keeps the false set before sending.
  m_cancelled = result.outcome == soCancelled;
  // A refusal is shown while the progress still tells where it stopped; a
  // missing field or a cancel once the dialog is back at rest.
  const bool failed = result.outcome == soLoginFailed || result.outcome == soSendFailed;
  if (failed) {
    ShowSendResult(result);
  }
  EndSend();
  if (!failed) {
    ShowSendResult(result);
  }
}

void TFormSendEmail::ButtonCancelClick() {
  if (m_sender == nullptr) {
    // Calls the base class, not this class's reject override, which would call back here without
    // end.
    QDialog::reject();
    return;
  }
  // The button is disabled only when the sender takes the cancel request; otherwise it stays
  // pressable.
  if (m_sender->Cancel()) {
    m_buttonCancel->setEnabled(false);
  }
}

void TFormSendEmail::reject() {
  ButtonCancelClick();
}

TFormSendEmail& SendEmailForm() {
  // The QPointer turns null if the dialog is deleted, and the next call makes a new one over the
  // window active then.
  static QPointer<TFormSendEmail> form;
  if (!form) {
    form = new TFormSendEmail(QApplication::activeWindow());
  }
  return *form;
}

bool SendEmailInDialog(const TKuvoLocalSettings& settings, const QString& recipient,
                       const QString& subject, const QString& body, const QString& attachmentPath,
                       TFormSendEmail& form) {
  // The settings are read again on every send, so changes made since the last send apply.
  form.Prepare(ReadSmtpSettings(settings));
  return form.Show(recipient, subject, body, attachmentPath);
}

bool SendTestEmail(const TKuvoLocalSettings& settings, TFormSendEmail& form) {
  const TSmtpSettings account = ReadSmtpSettings(settings);
  form.Prepare(account);
  return form.Show(TestEmailMessage(account));
}
