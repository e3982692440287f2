/*
 * Sends one composed message by SMTP through libcurl's multi interface on the calling thread and
 * turns the outcome into a result with a message and a detail. Send checks the fields, builds the
 * message bytes and calls RunExchange, which configures an easy handle and drives it in a poll
 * loop that pumps events about every 50 ms. All libcurl callbacks share one TExchange: Debug
 * follows commands and replies to track the stage, the last reply and the login, Prerequest and
 * TransferInfo check for a cancel, and Read streams the bytes. Send sets m_sending, m_cancellable
 * and m_cancelled; Cancel and the callbacks read them.
 */
#include "email/SmtpSender.h"

#include "foundation/Messages.h"
#include "foundation/UserInteraction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// libcurl's global setup must run before any handle is made; call_once makes repeated sends, and
// first calls from several threads, run it once.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The meanings of the enhanced status codes' subjects and details
// (RFC 3463 and its later additions).
struct TStatusMeaning {
  int subject;
  int detail;
  const char* text;
};

// EnhancedStatusText matches entries on subject and detail only; the class digit (2, 4 or 5) does
// not select an entry.
constexpr TStatusMeaning kStatusMeanings[] = {
    {0, 0, "Other undefined status"},
    {1, 0, "Other address status"},
    {1, 1, "Bad destination mailbox address"},
    {1, 2, "Bad destination system address"},
    {1, 3, "Bad destination mailbox address syntax"},
    {1, 4, "Destination mailbox address ambiguous"},
    {1, 5, "Destination address valid"},
    {1, 6, "Destination mailbox has moved, no forwarding address"},
    {1, 7, "Bad sender's mailbox address syntax"},
    {1, 8, "Bad sender's system address"},
    {1, 10, "Recipient address has null MX"},
    {2, 0, "Other or undefined mailbox status"},
    {2, 1, "Mailbox disabled, not accepting messages"},
    {2, 2, "Mailbox full"},
    {2, 3, "Message length exceeds administrative limit"},
    {2, 4, "Mailing list expansion problem"},
    {3, 0, "Other or undefined mail system status"},
    {3, 1, "Mail system full"},
    {3, 2, "System not accepting network messages"},
    {3, 3, "System not capable of selected features"},
    {3, 4, "Message too big for system"},
    {3, 5, "System incorrectly configured"},
    {4, 0, "Other or undefined network or routing status"},
    {4, 1, "No answer from host"},
    {4, 2, "Bad connection"},
    {4, 3, "Directory server failure"},
    {4, 4, "Unable to route"},
    {4, 5, "Mail system congestion"},
    {4, 6, "Routing loop detected"},
    {4, 7, "Delivery time expired"},
    {5, 0, "Other or undefined protocol status"},
    {5, 1, "Invalid command"},
    {5, 2, "Syntax error"},
    {5, 3, "Too many recipients"},
    {5, 4, "Invalid command arguments"},
    {5, 5, "Wrong protocol version"},
    {5, 6, "Authentication exchange line is too long"},
    {6, 0, "Other or undefined media error"},
    {6, 1, "Media not supported"},
    {6, 2, "Conversion required and prohibited"},
    {6, 3, "Conversion required but not supported"},
    {6, 4, "Conversion with loss performed"},
    {6, 5, "Conversion failed"},
    {7, 0, "Other or undefined security status"},
    {7, 1, "Delivery not authorized, message refused"},
    {7, 2, "Mailing list expansion prohibited"},
    {7, 3, "Security conversion required but not possible"},
    {7, 4, "Security features not supported"},
    {7, 5, "Cryptographic failure"},
    {7, 6, "Cryptographic algorithm not supported"},
    {7, 7, "Message integrity failure"},
    {7, 8, "Authentication credentials invalid"},
    {7, 9, "Authentication mechanism is too weak"},
    {7, 10, "Encryption needed"},
    {7, 11, "Encryption required for requested authentication mechanism"},
    {7, 12, "A password transition is needed"},
    {7, 13, "User account disabled"},
    {7, 14, "Trust relationship required"},
};

// "535 5.7.8 ..." gives 535. A reply shorter than three characters, or one not starting with
// digits, gives 0.
int ReplyCode(const QString& reply) {
  return reply.size() >= 3 ? QStringView(reply).left(3).toInt() : 0;
}

}  // namespace

// The state of one exchange, shared with libcurl's callbacks.
struct TSmtpSender::TExchange {
  // The stage reached by the commands sent so far. RunExchange reads it to tell a login failure
  // (still stLogin) from a sending failure.
  enum TStage { stLogin, stMailFrom, stRecipients, stData };

  TSmtpSender* sender = nullptr;
  // The whole message and how much of it Read has handed to libcurl so far.
  QByteArray data;
  qsizetype offset = 0;
  // Kept here so the pointer SslContext hands to OpenSSL stays valid for the whole exchange.
  QByteArray certificateFile;
  TStage stage = stLogin;
  // Set by the first Read call; from then on a cancel no longer takes effect.
  bool dataStarted = false;
  // True from the AUTH command to its final reply. Commands in between are not traced, and 334
  // challenges are not taken as the last reply.
  bool inAuth = false;
  bool authSucceeded = false;
  bool authMissing = false;
  // Reply bytes after the last newline, kept until the rest of the line arrives.
  QByteArray pendingInput;
  // Lines of a multi-line reply ("250-...") collected until the line without the dash.
  QStringList replyLines;
  QString lastReply;
  // A complete reply arrived after the last command went out.
  bool replyAfterCommand = false;
  // The closing QUIT and its answer do not replace the reply that ended
  // the exchange.
  bool quitSent = false;
  QString certificateError;
  QElapsedTimer sincePump;
  // libcurl writes its readable error text here; RunExchange also copies multi errors into it.
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // A cancel counts only while the sender still allows it, so once Read has cleared m_cancellable
  // a late Cancel changes nothing here.
  bool StopRequested() const { return sender->m_cancelled && sender->m_cancellable; }

  void Trace(const QString& line) const {
    if (sender->m_trace) {
      sender->m_trace(line);
    }
  }

  // libcurl reports outgoing commands in chunks that may hold several lines, and each line's first
  // word drives the bookkeeping. The lines after AUTH are the login answers and are skipped.
  // Progress is reported at the first RCPT only, not once per recipient.
  void CommandOut(const QByteArray& bytes) {
    for (const QByteArray& raw : bytes.split('\n')) {
      const QString line = QString::fromUtf8(raw).trimmed();
      if (line.isEmpty()) {
        continue;
      }
      const QString verb = line.section(QLatin1Char(' '), 0, 0).toUpper();
      if (verb == QLatin1String("QUIT")) {
        quitSent = true;
      }
      // A new command makes the previous reply stale, except after QUIT, whose answer must not
      // count as the reply.
      if (!quitSent) {
        replyAfterCommand = false;
      }
      if (inAuth) {
        continue;  // the answers of the login exchange
      }
      if (verb == QLatin1String("AUTH")) {
        inAuth = true;
        Trace(QStringLiteral("C: AUTH (login exchange left out)"));
        continue;
      }
      Trace(QStringLiteral("C: ") + line);
      if (verb == QLatin1String("MAIL")) {
        stage = stMailFrom;
      } else if (verb == QLatin1String("RCPT") && stage < stRecipients) {
        stage = stRecipients;
        sender->Progress(50, Msg("rssmtpsendingmessage"));
      } else if (verb == QLatin1String("DATA")) {
        stage = stData;
        sender->Progress(60, Msg("rssmtpsendingmessage"));
      }
    }
  }

  // Chunks need not end at a line end, so bytes are buffered and only whole lines, ending in CRLF
  // or LF, are passed on.
  void ReplyIn(const QByteArray& bytes) {
    pendingInput += bytes;
    qsizetype end;
    while ((end = pendingInput.indexOf('\n')) >= 0) {
      QString line = QString::fromUtf8(pendingInput.left(end));
      pendingInput.remove(0, end + 1);
      if (line.endsWith(QLatin1Char('\r'))) {
        line.chop(1);
      }
      ReplyLine(line);
    }
  }

  void ReplyLine(const QString& line) {
    static const QRegularExpression continued(QStringLiteral("^\\d{3}-"));
    replyLines.append(line);
    // A code followed by "-" continues the reply; any other line ends it. Example: "250-SIZE" and
    // then "250 OK" make one reply of two lines.
    const bool complete = !continued.match(line).hasMatch();
    if (!complete) {
      if (!inAuth) {
        Trace(QStringLiteral("S: ") + line);
      }
      return;
    }
    const QString reply = replyLines.join(QLatin1Char('\n'));
    replyLines.clear();
    if (quitSent) {
      Trace(QStringLiteral("S: ") + line);
      return;
    }
    // The reply keeps all its lines joined by newlines, so ReplyCode reads the first line's code.
    lastReply = reply;
    replyAfterCommand = true;
    const int code = ReplyCode(lastReply);
    if (inAuth) {
      // The first code other than 334 ends the login, and only 235 counts as success; 535, for
      // example, leaves authSucceeded false.
      if (code == 334) {
        return;  // a challenge of the login exchange
      }
      inAuth = false;
      authSucceeded = code == 235;
    }
    Trace(QStringLiteral("S: ") + line);
  }

  // Receives every verbose chunk libcurl produces and always returns 0, as libcurl requires of a
  // debug callback.
  static int Debug(CURL*, curl_infotype type, char* bytes, size_t size, void* user) {
    auto* exchange = static_cast<TExchange*>(user);
    const QByteArray chunk(bytes, static_cast<qsizetype>(size));
    switch (type) {
      case CURLINFO_HEADER_OUT:
        exchange->CommandOut(chunk);
        break;
      case CURLINFO_HEADER_IN:
        exchange->ReplyIn(chunk);
        break;
      case CURLINFO_TEXT:
        exchange->Trace(QStringLiteral("* ") + QString::fromUtf8(chunk).trimmed());
        break;
      default:
        break;  // message data and TLS records are not traced
    }
    return 0;
  }

  // Runs once the connection is up, greeted, upgraded and logged in, before
  // MAIL FROM.
  static int Prerequest(void* user, char*, char*, int, int) {
    auto* exchange = static_cast<TExchange*>(user);
    TSmtpSender* sender = exchange->sender;
    sender->Progress(40, Msg("rssmtpsendingmessage"));
    if (exchange->StopRequested()) {
      return CURL_PREREQFUNC_ABORT;
    }
    // A password that was never used means the server took the message
    // without the login the account asks for.
    if (!sender->m_settings.userName.isEmpty() && !sender->m_settings.password.isEmpty() &&
        !exchange->authSucceeded) {
      // Lets RunExchange report a login failure with the server's last reply instead of a bare
      // abort error.
      exchange->authMissing = true;
      return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
  }

  static int TransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* exchange = static_cast<TExchange*>(user);
    // libcurl calls this often during the transfer, but events are pumped at most every 50 ms. A
    // nonzero return makes libcurl abort the transfer.
    if (exchange->sincePump.elapsed() >= 50) {
      exchange->sender->Pump();
      exchange->sincePump.restart();
    }
    return exchange->StopRequested() ? 1 : 0;
  }

  static size_t Read(char* buffer, size_t size, size_t count, void* user) {
    auto* exchange = static_cast<TExchange*>(user);
    // The first call means DATA was accepted and the body starts. A pending cancel still aborts
    // here; after that, cancel is switched off so a message is never cut off partway.
    if (!exchange->dataStarted) {
      if (exchange->StopRequested()) {
        return CURL_READFUNC_ABORT;
      }
      exchange->dataStarted = true;
      exchange->sender->m_cancellable = false;
    }
    // Copies as much as fits; returning 0 once the offset reaches the end tells libcurl the body
    // is complete. Example: 100000 bytes with room for 65536 take two calls, of 65536 and then
    // 34464 bytes.
    const qsizetype room = static_cast<qsizetype>(size * count);
    const qsizetype length = std::min(room, exchange->data.size() - exchange->offset);
    std::memcpy(buffer, exchange->data.constData() + exchange->offset, static_cast<size_t>(length));
    exchange->offset += length;
    return static_cast<size_t>(length);
  }

  // Adds the extra trusted certificate to the store libcurl filled from the
  // system's trust store; verification itself stays as configured.
  static CURLcode SslContext(CURL*, void* context, void* user) {
    auto* exchange = static_cast<TExchange*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(context));
    // Cleared first so that the error read after a failed load belongs to this load.
    ERR_clear_error();
    if (store == nullptr ||
        X509_STORE_load_file(store, exchange->certificateFile.constData()) != 1) {
      char reason[256] = {};
      ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
      exchange->certificateError = QStringLiteral("Cannot load the trusted certificate file ") +
                                   QString::fromLocal8Bit(exchange->certificateFile) +
                                   QStringLiteral(": ") + QString::fromUtf8(reason);
      // This code makes libcurl fail the handshake; RunExchange then prefers certificateError as
      // the detail.
      return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
  }
};

void ShowSendResult(const TSendResult& result) {
  if (result.message.isEmpty()) {
    return;
  }
  if (result.detail.isEmpty()) {
    ShowMessage(result.message);
  } else {
    ShowError(result.message, result.detail);
  }
}

QString EnhancedStatusText(const QString& reply) {
  // The status follows the reply code after a space or dash: class 2, 4 or 5, then a subject and
  // detail of one to three digits each. "550 5.1.1 User unknown" gives 5.1.1.
  static const QRegularExpression code(
      QStringLiteral("^\\d{3}[ -]([245])\\.(\\d{1,3})\\.(\\d{1,3})\\b"));
  const QRegularExpressionMatch match = code.match(reply);
  if (!match.hasMatch()) {
    return QString();
  }
  const QString text = match.captured(1) + QLatin1Char('.') + match.captured(2) + QLatin1Char('.') +
                       match.captured(3);
  const int subject = match.captured(2).toInt();
  const int detail = match.captured(3).toInt();
  const char* meaning = nullptr;
  // The loop covers the whole table, and an exact match replaces a subject fallback picked
  // earlier. So 5.7.8 gives "Authentication credentials invalid", 5.7.99 gives the 7.0 text, and
  // subject 9 gives only the code.
  for (const TStatusMeaning& entry : kStatusMeanings) {
    if (entry.subject == subject && entry.detail == detail) {
      meaning = entry.text;
    } else if (meaning == nullptr && entry.subject == subject && entry.detail == 0) {
      meaning = entry.text;  // the subject's own meaning for an unknown detail
    }
  }
  return meaning ? text + QLatin1Char(' ') + QLatin1String(meaning) : text;
}

TSmtpSender::TSmtpSender(TSmtpSettings settings) : m_settings(std::move(settings)) {}

TSmtpSender::~TSmtpSender() = default;

void TSmtpSender::SetProgressHandler(TProgressHandler handler) {
  m_progress = std::move(handler);
}
void TSmtpSender::SetEventPump(TEventPump pump) {
  m_pump = std::move(pump);
}
void TSmtpSender::SetTraceHandler(TTraceHandler handler) {
  m_trace = std::move(handler);
}

bool TSmtpSender::Sending() const {
  return m_sending;
}
bool TSmtpSender::Cancellable() const {
  return m_cancellable;
}
bool TSmtpSender::Cancelled() const {
  return m_cancelled;
}

// Only sets the flag. The exchange sees it at its next callback or loop turn, and Send checks it
// between its own steps.
bool TSmtpSender::Cancel() {
  if (!m_sending || !m_cancellable) {
    return false;
  }
  m_cancelled = true;
  return true;
}

void TSmtpSender::Progress(int percent, const QString& status) {
  if (m_progress) {
    m_progress(percent, status);
  }
  Pump();
}

// With no pump set and no application object, no events are processed while the send runs.
void TSmtpSender::Pump() {
  if (m_pump) {
    m_pump();
  } else if (QCoreApplication::instance() != nullptr) {
    QCoreApplication::processEvents();
  }
}

TSendResult TSmtpSender::Send(const TEmailMessage& message) {
  // A nested call from the event pump or the progress handler lands here and leaves the running
  // send alone.
  if (m_sending) {
    return {soBusy, QString(), QString()};
  }
  if (message.sender.trimmed().isEmpty() || SplitAddressList(message.recipients).isEmpty() ||
      message.subject.trimmed().isEmpty() || message.text.trimmed().isEmpty()) {
    return {soFieldsMissing, Msg("rsemailfieldsrequired"), QString()};
  }

  m_sending = true;
  m_cancellable = true;
  m_cancelled = false;
  // Resets the running flags on every way out of Send, including an exception while building the
  // body. m_cancelled is kept for the dialog to read.
  struct TFinally {
    TSmtpSender* sender;
    ~TFinally() {
      sender->m_sending = false;
      sender->m_cancellable = false;
    }
  } finally{this};
  const TSendResult cancelled{soCancelled, Msg("rssmtpsendcancelled"), QString()};

  const QString composing = Msg("rssmtpcomposingmessage");
  Progress(10, composing);
  const QByteArray boundary = NewMimeBoundary();
  QByteArray data = BuildEmailHeader(message, boundary);
  Progress(20, composing);
  // Each check lets a cancel made during the preceding progress pump stop the send before any
  // network use.
  if (m_cancelled) {
    return cancelled;
  }
  data += BuildEmailBody(message, boundary);
  Progress(30, Msg("rssmtpcontactingserver"));
  if (m_cancelled) {
    return cancelled;
  }

  // The envelope sender is only the address part of the sender field, and the recipients come from
  // EnvelopeRecipients.
  TSendResult result = RunExchange(data, AddressPart(message.sender), EnvelopeRecipients(message));
  if (m_cancelled) {
    return cancelled;
  }
  if (result.Sent()) {
    Progress(100, Msg("rssmtpmessagesent"));
  }
  return result;
}

TSendResult TSmtpSender::RunExchange(const QByteArray& data, const QString& mailFrom,
                                     const QStringList& recipients) {
  GlobalInit();
  TExchange exchange;
  exchange.sender = this;
  exchange.data = data;
  exchange.certificateFile = m_settings.extraTrustedCertificate.toLocal8Bit();
  exchange.sincePump.start();

  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  CURLU* url = curl_url();
  curl_slist* recipientList = nullptr;
  // Holds references, so handles, and a recipient list grown after this point, are still freed on
  // every return.
  struct TCleanup {
    CURL*& easy;
    CURLM*& multi;
    CURLU*& url;
    curl_slist*& recipients;
    ~TCleanup() {
      if (multi != nullptr && easy != nullptr) {
        curl_multi_remove_handle(multi, easy);
      }
      curl_easy_cleanup(easy);
      curl_multi_cleanup(multi);
      curl_url_cleanup(url);
      curl_slist_free_all(recipients);
    }
  } cleanup{easy, multi, url, recipientList};
  if (easy == nullptr || multi == nullptr || url == nullptr) {
    // The detail keeps the "error - status - reply" shape of the other login failures, with the
    // last two parts empty.
    return {soLoginFailed, Msg("rssmtploginfailed"), QStringLiteral("Out of memory -  - ")};
  }

  // TLS from the start uses the smtps scheme. The other two modes connect in clear and differ only
  // in the USE_SSL choice below.
  const QByteArray scheme = m_settings.security == ssTls ? "smtps" : "smtp";
  const QByteArray port = QByteArray::number(m_settings.serverPort);
  CURLUcode urlCode = curl_url_set(url, CURLUPART_SCHEME, scheme.constData(), 0);
  if (urlCode == CURLUE_OK) {
    urlCode = curl_url_set(url, CURLUPART_HOST, m_settings.serverName.toUtf8().constData(), 0);
  }
  if (urlCode == CURLUE_OK) {
    urlCode = curl_url_set(url, CURLUPART_PORT, port.constData(), 0);
  }
  if (urlCode != CURLUE_OK) {
    return {soLoginFailed, Msg("rssmtploginfailed"),
            QString::fromUtf8(curl_url_strerror(urlCode)) + QStringLiteral(" -  - ")};
  }

  for (const QString& recipient : recipients) {
    // curl_slist_append returns the list head, so the variable is reassigned on each append.
    recipientList = curl_slist_append(recipientList, recipient.toUtf8().constData());
  }
  const QByteArray from = mailFrom.toUtf8();

  curl_easy_setopt(easy, CURLOPT_CURLU, url);
  // Restricts the handle to SMTP and SMTPS whatever the URL parts hold.
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Each send opens a fresh connection, so no earlier session's state carries over.
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, exchange.errorBuffer);
  // "StartTLS, jos saatavilla" goes on unencrypted only without a login:
  // credentials never cross the network in clear unless the account says
  // "Ei suojausta".
  const bool login = !m_settings.userName.isEmpty();
  // Example: security 1 with a user name asks for CURLUSESSL_ALL, so a server without STARTTLS
  // ends with CURLE_USE_SSL_FAILED instead of a clear-text login.
  curl_easy_setopt(easy, CURLOPT_USE_SSL,
                   m_settings.security == ssNone                 ? CURLUSESSL_NONE
                   : m_settings.security == ssStartTls && !login ? CURLUSESSL_TRY
                                                                 : CURLUSESSL_ALL);
  // Peer and host-name checks stay on in every mode; the extra certificate only adds to the trust
  // store.
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!exchange.certificateFile.isEmpty()) {
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &TExchange::SslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &exchange);
  }
  if (!m_settings.userName.isEmpty()) {
    QByteArray user = m_settings.userName.toUtf8();
    QByteArray password = m_settings.password.toUtf8();
    curl_easy_setopt(easy, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, password.constData());
    // libcurl keeps its own copies of string options, so the local UTF-8 copy of the password can
    // be overwritten right away.
    password.fill('\0');
  }
  curl_easy_setopt(easy, CURLOPT_MAIL_FROM, from.constData());
  curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, recipientList);
  curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
  curl_easy_setopt(easy, CURLOPT_READFUNCTION, &TExchange::Read);
  curl_easy_setopt(easy, CURLOPT_READDATA, &exchange);
  // Verbose output is required: the debug callback is what follows commands and replies for the
  // stage, the login and the error detail.
  curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &TExchange::Debug);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, &exchange);
  // Progress reporting must be on, or the transfer-info callback never runs.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &TExchange::TransferInfo);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &exchange);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &TExchange::Prerequest);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, &exchange);

  curl_multi_add_handle(multi, easy);
  CURLcode code = CURLE_OK;
  bool finished = false;
  // Each turn lets libcurl advance and collects a finished transfer. It then waits up to 50 ms for
  // socket activity and pumps events so the dialog stays live.
  while (!finished) {
    int running = 0;
    const CURLMcode multiCode = curl_multi_perform(multi, &running);
    if (multiCode != CURLM_OK) {
      code = CURLE_FAILED_INIT;
      std::strncpy(exchange.errorBuffer, curl_multi_strerror(multiCode), CURL_ERROR_SIZE - 1);
      break;
    }
    int left = 0;
    while (CURLMsg* done = curl_multi_info_read(multi, &left)) {
      if (done->msg == CURLMSG_DONE) {
        code = done->data.result;
        finished = true;
      }
    }
    if (finished || running == 0) {
      break;
    }
    if (exchange.StopRequested()) {
      break;  // removing the handle ends the exchange without a message
    }
    curl_multi_poll(multi, nullptr, 0, 50, nullptr);
    Pump();
  }

  // A cancel made before the body started gives the cancelled result whatever libcurl reported;
  // after that, the real outcome is returned.
  if (m_cancelled && !exchange.dataStarted) {
    return {soCancelled, Msg("rssmtpsendcancelled"), QString()};
  }
  if (finished && code == CURLE_OK) {
    return {soSent, QString(), QString()};
  }

  const QString lastReply = exchange.lastReply;
  if (code == CURLE_USE_SSL_FAILED) {
    // STARTTLS not offered or refused: the login would go in clear.
    return {soLoginFailed, Msg("rssmtploginfailed"), Msg("rssmtpnoencryption")};
  }
  if (exchange.authMissing) {
    return {soLoginFailed, Msg("rssmtploginfailed"),
            EnhancedStatusText(lastReply) + QStringLiteral(" - ") + lastReply};
  }
  // The detail prefers the certificate load error, then libcurl's own error text, then the generic
  // text for the code.
  QString error = exchange.certificateError;
  if (error.isEmpty()) {
    error = QString::fromUtf8(exchange.errorBuffer).trimmed();
  }
  if (error.isEmpty()) {
    error = QString::fromUtf8(curl_easy_strerror(code));
  }
  // Still stLogin means no MAIL FROM went out: the connection, TLS, greeting or login failed.
  if (exchange.stage == TExchange::stLogin) {
    return {soLoginFailed, Msg("rssmtploginfailed"),
            error + QStringLiteral(" - ") + EnhancedStatusText(lastReply) + QStringLiteral(" - ") +
                lastReply};
  }
  // A refusal is the server's own word; a connection that broke off after
  // an accepting reply is told by its error instead.
  const bool refused = exchange.replyAfterCommand && ReplyCode(lastReply) >= 400;
  return {soSendFailed, Msg("rssmtpsendfailed"), refused ? lastReply : error};
}
