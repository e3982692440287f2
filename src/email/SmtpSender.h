#pragma once

#include "email/EmailMessage.h"
#include "email/SmtpSettings.h"

#include <QString>

#include <functional>
#include <memory>

enum TSmtpSecurity { ssNone = 0, ssStartTls = 1, ssTls = 2 };

enum TSendOutcome {
  soSent,
  soBusy,           // a send was already running; nothing done
  soFieldsMissing,  // sender, recipient, subject or text empty
  soCancelled,
  soLoginFailed,  // connection, greeting, hello, TLS or login failed
  soSendFailed,   // MAIL FROM, RCPT TO or DATA refused or broken off
};

struct TSendResult {
  TSendOutcome outcome = soSent;
  // The message to show ("" for soSent and soBusy) and its detail, shown in
  // parentheses after it ("" when there is none).
  QString message;
  QString detail;

  bool Sent() const { return outcome == soSent; }
};

// Shows a result the way the sending dialog does: a failure with a detail in
// an error box ("message (detail)"), one without as a message, nothing for
// a sent message or a busy sender.
void ShowSendResult(const TSendResult& result);

// The enhanced status code of a server reply with its meaning
// ("5.7.8 Authentication credentials invalid"), or "" when the reply has
// none.
QString EnhancedStatusText(const QString& reply);

// Sends messages through one SMTP account on libcurl, on the calling thread.
//
// Send runs the exchange step by step and tells the progress handler each
// stage as it happens: 10 and 20 while the message is put together
// ("Kootaan viestiä..."), 30 before connecting ("Muodostetaan yhteyttä..."),
// 40 once logged in ("Lähetetään viestiä..."), 50 when the recipients are
// being given, 60 when DATA is sent and 100 when the server has accepted the
// message ("Viesti lähetetty"). Between network steps it runs the event pump
// (by default QCoreApplication::processEvents), so a dialog repaints and its
// "Peruuta" works.
//
// Cancel (from the pump or the progress handler) stops the exchange at its
// next step, without a message, until the message data starts to flow;
// after that it does nothing and the send finishes. Sending, Cancellable and
// Cancelled are the dialog's three run-time flags.
class TSmtpSender {
public:
  using TProgressHandler = std::function<void(int percent, const QString& status)>;
  using TEventPump = std::function<void()>;
  // One line of the exchange: "C: " command, "S: " reply, "* " library
  // note. The login exchange is left out.
  using TTraceHandler = std::function<void(const QString& line)>;

  explicit TSmtpSender(TSmtpSettings settings);
  ~TSmtpSender();
  TSmtpSender(const TSmtpSender&) = delete;
  TSmtpSender& operator=(const TSmtpSender&) = delete;

  void SetProgressHandler(TProgressHandler handler);
  void SetEventPump(TEventPump pump);
  void SetTraceHandler(TTraceHandler handler);

  // Sends the message. Failures of the exchange come back in the result;
  // an attachment that cannot be read raises EKuvoError (the flags are reset
  // first).
  TSendResult Send(const TEmailMessage& message);

  // True when the running send will stop; false when nothing runs or the
  // message data has started.
  bool Cancel();

  bool Sending() const;
  bool Cancellable() const;
  bool Cancelled() const;

  struct TExchange;

private:
  TSmtpSettings m_settings;
  TProgressHandler m_progress;
  TEventPump m_pump;
  TTraceHandler m_trace;
  bool m_sending = false;
  bool m_cancellable = false;
  bool m_cancelled = false;

  void Progress(int percent, const QString& status);
  void Pump();
  TSendResult RunExchange(const QByteArray& data, const QString& mailFrom,
                          const QStringList& recipients);
};
