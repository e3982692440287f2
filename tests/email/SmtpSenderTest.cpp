#include "email/SmtpSender.h"
#include "foundation/KuvoError.h"

#include "tests/email/SmtpTestServer.h"
#include "tests/support/ScriptedInteraction.h"
#include "tests/support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Lets gtest compare and print QStrings as UTF-8 std::strings.
std::string S(const QString& text) {
  return text.toStdString();
}

// Shared credentials. The password holds a blank and a non-ASCII letter, and the trace checks
// search for it as plain text, as Base64 and in the AUTH PLAIN form.
const QString kUser = QStringLiteral("kuvo");
const QString kPassword = QStringLiteral("sala sana ä");

TSmtpSettings Settings(int port, int security) {
  TSmtpSettings settings;
  settings.security = security;
  settings.serverName = QStringLiteral("127.0.0.1");
  settings.serverPort = port;
  settings.senderName = QStringLiteral("Terapia Äijälä");
  settings.senderAddress = QStringLiteral("t@terapia.fi");
  settings.extraTrustedCertificate = TestCertificates().certificate;
  return settings;
}

// The recipient field holds a name with an address, an empty entry between two semicolons, and a
// bare address. Together with the copy and the blind copy, this gives four envelope recipients.
TEmailMessage Message() {
  TEmailMessage message;
  message.sender = QStringLiteral("Terapia Äijälä <t@terapia.fi>");
  message.recipients = QStringLiteral("Matti Meikäläinen <m@x.fi>;; b@x.fi");
  message.copies = QStringLiteral("c@x.fi");
  message.blindCopies = QStringLiteral("d@x.fi");
  message.subject = QStringLiteral("Lasku 42 – erääntyy 5.3.");
  message.text = QStringLiteral("Hei,");
  return message;
}

// Server arguments for a TLS mode together with the test certificate and key. The modes used are
// starttls, require-starttls and implicit.
QStringList TlsServer(const QString& mode) {
  return {QStringLiteral("--mode"), mode,
          QStringLiteral("--cert"), TestCertificates().certificate,
          QStringLiteral("--key"),  TestCertificates().key};
}

// Adds a login requirement with the shared credentials; mechanisms is one of plain, login, both or
// none.
QStringList AuthServer(const QString& mode, const QString& mechanisms) {
  return TlsServer(mode) + QStringList{QStringLiteral("--auth"),     mechanisms,
                                       QStringLiteral("--user"),     kUser,
                                       QStringLiteral("--password"), kPassword};
}

QStringList Verbs(const QStringList& commands) {
  QStringList verbs;
  for (const QString& command : commands) {
    verbs.append(command.section(QLatin1Char(' '), 0, 0));
  }
  return verbs;
}

// The server's parsed view of a received message, found under the key "parsed".
QJsonObject Parsed(const QJsonObject& message) {
  return message.value(QStringLiteral("parsed")).toObject();
}

// The server reports each part's payload as Base64 text; this turns it back into the raw bytes.
QByteArray Payload(const QJsonObject& part) {
  return QByteArray::fromBase64(part.value(QStringLiteral("payload")).toString().toLatin1());
}

// A sender that records the progress it reports.
struct TRecordingSender {
  // Both values are recorded before onProgress runs, so a handler that cancels at a step still
  // leaves that step in the lists.
  explicit TRecordingSender(const TSmtpSettings& settings) : sender(settings) {
    sender.SetProgressHandler([this](int percent, const QString& status) {
      percents.append(percent);
      statuses.append(status);
      if (onProgress) {
        onProgress(percent);
      }
    });
    // Collects every trace line so tests can search the exchange for secrets.
    sender.SetTraceHandler([this](const QString& line) { trace.append(line); });
  }
  TSmtpSender sender;
  QList<int> percents;
  QStringList statuses;
  QStringList trace;
  // Empty unless a test sets it; it is checked before each call.
  std::function<void(int)> onProgress;
};

/// Every security mode against a real server: the message arrives, over TLS
/// exactly when it should, logged in when the account asks for it, with the
/// envelope of all three address fields and the progress of the exchange.
TEST(SmtpSender, SendsInEverySecurityMode) {
  // tls says whether the server should see an encrypted session. mechanism is null when no login
  // is expected, and empty when a login is expected but no AUTH command is checked for, as with
  // implicit TLS.
  const struct {
    const char* name;
    QStringList server;
    int security;
    QString user;
    QString password;
    bool tls;
    const char* mechanism;
  } cases[] = {
      {"plain", {}, ssNone, {}, {}, false, nullptr},
      {"none while STARTTLS offered", TlsServer("starttls"), ssNone, {}, {}, false, nullptr},
      {"STARTTLS offered", TlsServer("starttls"), ssStartTls, {}, {}, true, nullptr},
      {"STARTTLS not offered", {}, ssStartTls, {}, {}, false, nullptr},
      {"STARTTLS required, AUTH PLAIN", AuthServer("require-starttls", "plain"), ssStartTls, kUser,
       kPassword, true, "PLAIN"},
      {"STARTTLS required, AUTH LOGIN", AuthServer("require-starttls", "login"), ssStartTls, kUser,
       kPassword, true, "LOGIN"},
      {"TLS from the start", AuthServer("implicit", "both"), ssTls, kUser, kPassword, true, ""},
      {"user without password, no AUTH offered",
       TlsServer("starttls"),
       ssStartTls,
       kUser,
       {},
       true,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server per case, so Messages and Commands hold only this case's exchange.
    TSmtpTestServer server(c.server);
    TSmtpSettings settings = Settings(server.Port(), c.security);
    settings.userName = c.user;
    settings.password = c.password;
    TRecordingSender recording(settings);
    const TSendResult result = recording.sender.Send(Message());
    EXPECT_EQ(result.outcome, soSent) << S(result.message) << " (" << S(result.detail) << ")";
    EXPECT_FALSE(recording.sender.Sending());
    // The same seven steps appear whether or not STARTTLS or a login happens; the first two both
    // report composing.
    EXPECT_EQ(recording.percents, (QList<int>{10, 20, 30, 40, 50, 60, 100}));
    EXPECT_EQ(recording.statuses,
              (QStringList{"Kootaan viestiä...", "Kootaan viestiä...", "Muodostetaan yhteyttä...",
                           "Lähetetään viestiä...", "Lähetetään viestiä...",
                           "Lähetetään viestiä...", "Viesti lähetetty"}));

    ASSERT_EQ(server.Messages().size(), 1);
    const QJsonObject received = server.Messages().constFirst();
    EXPECT_EQ(S(received.value("from").toString()), "t@terapia.fi");
    // The envelope lists To, then Cc, then Bcc addresses, and the empty entry between the
    // semicolons is dropped.
    EXPECT_EQ(received.value("to").toArray().toVariantList(),
              (QVariantList{"m@x.fi", "b@x.fi", "c@x.fi", "d@x.fi"}));
    EXPECT_EQ(received.value("tls").toBool(), c.tls);
    EXPECT_EQ(received.value("login").toString(), c.mechanism ? kUser : QString());

    // Commands are read only after the connection closes, so the final QUIT is included.
    ASSERT_TRUE(server.WaitUntilClosed());
    const QStringList commands = server.Commands();
    // STARTTLS is sent only when the account asks for it and the server offers it. Implicit TLS is
    // encrypted from the start and never sends it.
    EXPECT_EQ(commands.contains(QStringLiteral("STARTTLS")), c.tls && c.security == ssStartTls);
    if (c.mechanism != nullptr && *c.mechanism != '\0') {
      EXPECT_TRUE(commands.contains(QStringLiteral("AUTH ") + QLatin1String(c.mechanism)));
    }
    // From MAIL on, the order is fixed: one RCPT per envelope address, then DATA, then QUIT.
    EXPECT_EQ(Verbs(commands).mid(Verbs(commands).indexOf(QStringLiteral("MAIL"))),
              (QStringList{"MAIL", "RCPT", "RCPT", "RCPT", "RCPT", "DATA", "QUIT"}));
    const QString mail = commands.at(Verbs(commands).indexOf(QStringLiteral("MAIL")));
    // The sender declares the message size in MAIL FROM.
    EXPECT_TRUE(mail.startsWith(QStringLiteral("MAIL FROM:<t@terapia.fi> SIZE="))) << S(mail);

    // The trace shows the exchange but nothing of the login.
    EXPECT_TRUE(recording.trace.contains(QStringLiteral("C: RCPT TO:<d@x.fi>")));
    // Each line is searched for the password as plain text, as its Base64 alone (as AUTH LOGIN
    // sends it), and as the Base64 of NUL, user, NUL, password (as AUTH PLAIN sends it).
    for (const QString& line : recording.trace) {
      EXPECT_FALSE(line.contains(kPassword)) << S(line);
      EXPECT_FALSE(line.contains(QString::fromLatin1(kPassword.toUtf8().toBase64()))) << S(line);
      EXPECT_FALSE(line.contains(QString::fromLatin1(
          (QByteArray(1, '\0') + kUser.toUtf8() + QByteArray(1, '\0') + kPassword.toUtf8())
              .toBase64())))
          << S(line);
    }
  }
}

/// What the server received, read by Python's own e-mail parser: headers,
/// the decoded subject, the flowed text lines and the attachment's bytes.
TEST(SmtpSender, MessageAsReceived) {
  TTempFolder folder;
  const QString pdf = folder.Path(QStringLiteral("Lasku_42.pdf"));
  QByteArray bytes;
  // Since 7 and 256 share no factor, the first 256 bytes already take every value from 0 to 255.
  // Any text or line-ending conversion of the attachment would therefore break the final
  // comparison.
  for (int i = 0; i < 5000; ++i) {
    bytes += static_cast<char>((i * 7 + i / 256) % 256);
  }
  WriteFile(pdf, bytes);

  TSmtpTestServer server(TlsServer("starttls"));
  TEmailMessage message = Message();
  // Mixes CRLF and LF endings and includes a line long enough to need a soft break, a line
  // starting with ">", a line of only a dot, and trailing blanks. The expected payload below shows
  // how each comes out.
  message.text = QStringLiteral("Hei Matti,\r\n\r\nohessa lasku. ") +
                 QStringList(10, QStringLiteral("abcdefghij")).join(QLatin1Char(' ')) +
                 QStringLiteral("\n> ei lainaus\n.\nSumma 99,50 € = maksettava   ");
  message.attachmentPath = pdf;
  TSmtpSender sender(Settings(server.Port(), ssStartTls));
  const TSendResult result = sender.Send(message);
  ASSERT_EQ(result.outcome, soSent) << S(result.detail);

  ASSERT_EQ(server.Messages().size(), 1);
  const QJsonObject parsed = Parsed(server.Messages().constFirst());
  // An empty defects list means the parser found nothing malformed in the structure or headers.
  EXPECT_EQ(parsed.value("defects").toArray().size(), 0);
  const QJsonObject headers = parsed.value("headers").toObject();
  EXPECT_EQ(S(headers.value("Subject").toString()), "Lasku 42 – erääntyy 5.3.");
  EXPECT_EQ(S(headers.value("From").toString()), "Terapia Äijälä <t@terapia.fi>");
  // The empty entry between the semicolons is dropped, and the remaining entries are joined with a
  // comma.
  EXPECT_EQ(S(headers.value("To").toString()), "Matti Meikäläinen <m@x.fi>, b@x.fi");
  EXPECT_EQ(S(headers.value("Cc").toString()), "c@x.fi");
  // Blind copies reach the envelope only, never a header.
  EXPECT_FALSE(headers.contains("Bcc"));
  EXPECT_EQ(S(headers.value("X-Mailer").toString()), "Kuvo");
  EXPECT_TRUE(headers.contains("Date"));
  EXPECT_TRUE(headers.contains("Message-ID"));
  // rfind at position 0 works as a starts-with test, since the header carries parameters after the
  // type.
  EXPECT_EQ(S(headers.value("Content-Type").toString()).rfind("multipart/mixed", 0), 0u);

  const QJsonArray parts = parsed.value("parts").toArray();
  ASSERT_EQ(parts.size(), 2);
  const QJsonObject text = parts.at(0).toObject();
  EXPECT_EQ(S(text.value("type").toString()), "text/plain");
  EXPECT_EQ(S(text.value("encoding").toString()), "quoted-printable");
  EXPECT_EQ(S(text.value("params").toObject().value("charset").toString().toUpper()), "UTF-8");
  EXPECT_EQ(S(text.value("params").toObject().value("format").toString()), "flowed");
  // Soft breaks end in a blank; the line beginning with ">" is stuffed.
  EXPECT_EQ(S(QString::fromUtf8(Payload(text))),
            "Hei Matti,\r\n"
            "\r\n"
            "ohessa lasku. abcdefghij abcdefghij abcdefghij abcdefghij \r\n"
            "abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij\r\n"
            " > ei lainaus\r\n"
            ".\r\n"
            "Summa 99,50 € = maksettava");

  const QJsonObject attachment = parts.at(1).toObject();
  EXPECT_EQ(S(attachment.value("type").toString()), "application/pdf");
  EXPECT_EQ(S(attachment.value("filename").toString()), "Lasku_42.pdf");
  EXPECT_EQ(S(attachment.value("encoding").toString()), "base64");
  // The decoded attachment must equal the file's bytes exactly.
  EXPECT_EQ(Payload(attachment), bytes);
}

/// Display names with characters that mean something in an address header
/// (a comma, colon, semicolon, quote, parentheses, full stop, "@",
/// backslash) or letters outside ASCII reach a mail program as written:
/// Python's parser reads each From and To back as one mailbox with the same
/// name and address, without defects. The sender name is taken as typed in
/// the settings; a recipient name with a semicolon is typed quoted, as the
/// recipient field splits at semicolons outside quotes.
TEST(SmtpSender, DisplayNamesReadBackAsWritten) {
  // typedRecipient is null when the recipient field can simply be the name followed by the
  // address.
  const struct {
    const char* name;
    const char* typedRecipient;  // the recipient field's entry, when not "name <address>"
  } cases[] = {
      {"T:mi Fysio Virtanen, Tampere", nullptr},
      {"Virtanen, Matti", nullptr},
      {"Korhonen; Pekka", R"("Korhonen; Pekka" <to@x.fi>)"},
      {R"(Fysio "Kunto" Oy)", nullptr},
      {R"(Fysio "Kunto" Oy)", R"("Fysio \"Kunto\" Oy" <to@x.fi>)"},
      {"Hieronta (Kallio) Oy", nullptr},
      {"Dr. Aino Salo", nullptr},
      {"aino@kallio.fi", nullptr},
      {R"(Back\slash Oy)", nullptr},
      {"Matti Virtanen", nullptr},
      {"Åsa Öberg, Ålands Fysio", nullptr},
      {"Äijälä: \"Terapia\" (Oy); Ä.", R"("Äijälä: \"Terapia\" (Oy); Ä." <to@x.fi>)"},
  };
  // One server serves all cases. Each case reads the newest message through constLast, and the
  // count at the end shows that every case was delivered.
  TSmtpTestServer server({});
  for (const auto& c : cases) {
    const QString name = QString::fromUtf8(c.name);
    SCOPED_TRACE(c.name);
    TSmtpSettings settings = Settings(server.Port(), ssNone);
    settings.senderName = name;
    TEmailMessage message = Message();
    // The From entry is built from the name exactly as stored in the settings, so whatever quoting
    // SenderField applies must parse back to that same name.
    message.sender = SenderField(settings.senderName, settings.senderAddress);
    message.recipients = c.typedRecipient != nullptr ? QString::fromUtf8(c.typedRecipient)
                                                     : name + QStringLiteral(" <to@x.fi>");
    message.copies.clear();
    message.blindCopies.clear();
    const TSendResult result = TSmtpSender(settings).Send(message);
    ASSERT_EQ(result.outcome, soSent) << S(result.detail);
    const QJsonObject parsed = Parsed(server.Messages().constLast());
    EXPECT_EQ(parsed.value("defects").toArray().size(), 0)
        << S(QString::fromUtf8(QJsonDocument(parsed.value("defects").toArray()).toJson()));
    const QJsonObject addresses = parsed.value("addresses").toObject();
    EXPECT_EQ(addresses.value("From").toArray(),
              (QJsonArray{QJsonArray{name, QStringLiteral("t@terapia.fi")}}));
    EXPECT_EQ(addresses.value("To").toArray(),
              (QJsonArray{QJsonArray{name, QStringLiteral("to@x.fi")}}));
    // The envelope gets only the bare address, whatever characters the name holds.
    EXPECT_EQ(server.Messages().constLast().value("to").toArray(), QJsonArray{"to@x.fi"});
  }
  EXPECT_EQ(server.Messages().size(), static_cast<qsizetype>(std::size(cases)));
}

/// Refusals and broken connections give the login or sending message with
/// the detail the user needs, and no message is delivered.
TEST(SmtpSender, Failures) {
  // An empty certificate keeps the test certificate trusted. detailStarts and detailEnds are a
  // prefix and a suffix of the detail, and an empty one checks nothing. An ending of " -  - " is
  // what a connection error yields when no server reply followed.
  const struct {
    const char* name;
    QStringList server;
    int security;
    QString user;
    QString password;
    QString certificate;  // "-" for none
    TSendOutcome outcome;
    const char* detailStarts;
    const char* detailEnds;
  } cases[] = {
      {"recipient refused",
       {"--reject-rcpt", "b@x.fi"},
       ssNone,
       {},
       {},
       {},
       soSendFailed,
       "550 5.1.1 <b@x.fi>: Recipient address rejected",
       "Recipient address rejected"},
      {"authentication refused",
       AuthServer("require-starttls", "both"),
       ssStartTls,
       kUser,
       QStringLiteral("väärä"),
       {},
       soLoginFailed,
       "",
       " - 5.7.8 Authentication credentials invalid - 535 5.7.8 Authentication credentials "
       "invalid"},
      {"no AUTH offered while credentials are set",
       AuthServer("starttls", "none"),
       ssStartTls,
       kUser,
       kPassword,
       {},
       soLoginFailed,
       " - 250-mail.test\n",
       "\n250 HELP"},
      {"closed before the greeting",
       {"--close-on", "greeting"},
       ssNone,
       {},
       {},
       {},
       soLoginFailed,
       "",
       " -  - "},
      {"closed at MAIL FROM", {"--close-on", "MAIL"}, ssNone, {}, {}, {}, soSendFailed, "", ""},
      {"closed at DATA", {"--close-on", "DATA"}, ssNone, {}, {}, {}, soSendFailed, "", ""},
      {"STARTTLS required but not asked for",
       TlsServer("require-starttls"),
       ssNone,
       {},
       {},
       {},
       soSendFailed,
       "530 Must issue a STARTTLS command first",
       "first"},
      {"untrusted certificate",
       TlsServer("starttls"),
       ssStartTls,
       {},
       {},
       "-",
       soLoginFailed,
       "SSL certificate problem: self-signed certificate",
       ""},
      {"untrusted certificate, TLS from the start",
       TlsServer("implicit"),
       ssTls,
       {},
       {},
       "-",
       soLoginFailed,
       "SSL certificate problem: self-signed certificate",
       " -  - "},
      {"unreadable trusted certificate file",
       TlsServer("implicit"),
       ssTls,
       {},
       {},
       "/nonexistent/ca.pem",
       soLoginFailed,
       "Cannot load the trusted certificate file /nonexistent/ca.pem: ",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TSmtpTestServer server(c.server);
    TSmtpSettings settings = Settings(server.Port(), c.security);
    settings.userName = c.user;
    settings.password = c.password;
    // Only a non-empty entry replaces the trusted certificate; "-" clears it, so the server's
    // self-signed certificate is not trusted.
    if (!c.certificate.isEmpty()) {
      settings.extraTrustedCertificate =
          c.certificate == QLatin1String("-") ? QString() : c.certificate;
    }
    TSmtpSender sender(settings);
    const TSendResult result = sender.Send(Message());
    EXPECT_EQ(result.outcome, c.outcome) << S(result.detail);
    EXPECT_EQ(S(result.message), c.outcome == soLoginFailed
                                     ? "Kirjautuminen SMTP-palvelimelle epäonnistui"
                                     : "Viestin lähetys epäonnistui");
    // rfind at position 0 tests for a prefix.
    EXPECT_EQ(S(result.detail).rfind(c.detailStarts, 0), 0u) << S(result.detail);
    EXPECT_TRUE(result.detail.endsWith(QString::fromUtf8(c.detailEnds))) << S(result.detail);
    // A broken connection is explained by its error, not by an earlier "250".
    EXPECT_FALSE(result.detail.startsWith(QStringLiteral("250"))) << S(result.detail);
    EXPECT_FALSE(result.detail.contains(kPassword));
    EXPECT_TRUE(server.Messages().isEmpty());
    // A login failure must stop before MAIL, so no envelope was started.
    if (c.outcome == soLoginFailed) {
      EXPECT_FALSE(Verbs(server.Commands()).contains(QStringLiteral("MAIL")));
    }
    // A refused command still ends the session politely.
    if (c.outcome == soSendFailed && result.detail.startsWith(QLatin1Char('5'))) {
      EXPECT_TRUE(server.WaitUntilClosed());
      EXPECT_EQ(S(Verbs(server.Commands()).constLast()), "QUIT");
    }
  }
}

/// A login never crosses the network in clear unless the account says "Ei
/// suojausta": with "StartTLS, jos saatavilla" and a server that offers no
/// STARTTLS (but would take the password), the send stops before AUTH with
/// the login message and its reason; the user who chose no security logs
/// in as asked.
TEST(SmtpSender, NoLoginInClear) {
  // --auth-in-clear makes the server offer AUTH on an unencrypted connection, which lets the test
  // show that the sender itself declines.
  const QStringList careless = {"--auth",     "plain",   "--user",         kUser,
                                "--password", kPassword, "--auth-in-clear"};
  {
    TSmtpTestServer server(careless);
    TSmtpSettings settings = Settings(server.Port(), ssStartTls);
    settings.userName = kUser;
    settings.password = kPassword;
    // With STARTTLS-if-available and credentials set, the sender refuses to log in without
    // encryption even though the server would accept.
    const TSendResult result = TSmtpSender(settings).Send(Message());
    EXPECT_EQ(result.outcome, soLoginFailed);
    EXPECT_EQ(S(result.message), "Kirjautuminen SMTP-palvelimelle epäonnistui");
    EXPECT_EQ(S(result.detail), "palvelin ei tarjoa salattua yhteyttä");
    server.WaitUntilClosed();
    EXPECT_FALSE(Verbs(server.Commands()).contains(QStringLiteral("AUTH")))
        << S(server.Commands().join(' '));
    EXPECT_TRUE(server.Messages().isEmpty());
  }
  {
    // Same server, but with no security chosen, so the login in clear is what the account asked
    // for.
    TSmtpTestServer server(careless);
    TSmtpSettings settings = Settings(server.Port(), ssNone);
    settings.userName = kUser;
    settings.password = kPassword;
    const TSendResult result = TSmtpSender(settings).Send(Message());
    EXPECT_EQ(result.outcome, soSent) << S(result.detail);
    ASSERT_EQ(server.Messages().size(), 1);
    EXPECT_EQ(server.Messages().constFirst().value("login").toString(), kUser);
  }
}

/// The host name is checked even for a trusted certificate, and a server
/// that cannot be reached is a login failure with the connection error.
TEST(SmtpSender, ConnectionErrors) {
  TSmtpTestServer server({"--mode", "starttls", "--cert", TestCertificates().otherCertificate,
                          "--key", TestCertificates().otherKey});
  TSmtpSettings settings = Settings(server.Port(), ssStartTls);
  settings.extraTrustedCertificate = TestCertificates().otherCertificate;
  TSendResult result = TSmtpSender(settings).Send(Message());
  EXPECT_EQ(result.outcome, soLoginFailed);
  EXPECT_TRUE(result.detail.contains(QStringLiteral("127.0.0.1"))) << S(result.detail);
  EXPECT_TRUE(result.detail.contains(QStringLiteral("match"))) << S(result.detail);

  // Nothing is expected to listen on loopback port 1, so the connection is refused and reported as
  // a login failure.
  settings = Settings(1, ssNone);
  result = TSmtpSender(settings).Send(Message());
  EXPECT_EQ(result.outcome, soLoginFailed);
  EXPECT_TRUE(result.detail.startsWith(QStringLiteral("Failed to connect to 127.0.0.1 port 1")))
      << S(result.detail);
  EXPECT_TRUE(result.detail.endsWith(QStringLiteral(" -  - "))) << S(result.detail);

  // A host name with a blank and a slash cannot be connected to; it is still reported as a login
  // failure.
  settings.serverName = QStringLiteral("bad host/name");
  result = TSmtpSender(settings).Send(Message());
  EXPECT_EQ(result.outcome, soLoginFailed);
}

/// "Peruuta" at any step before the message data stops the exchange and
/// nothing is delivered; the user hears "Lähetys peruutettu".
TEST(SmtpSender, CancelBeforeData) {
  // Every step before 100, matching the reported percents. Cancel is called from inside the
  // progress handler at that step.
  for (const int at : {10, 20, 30, 40, 50, 60}) {
    SCOPED_TRACE(at);
    TSmtpTestServer server(AuthServer("require-starttls", "both"));
    TSmtpSettings settings = Settings(server.Port(), ssStartTls);
    settings.userName = kUser;
    settings.password = kPassword;
    TRecordingSender recording(settings);
    bool accepted = false;
    recording.onProgress = [&](int percent) {
      if (percent == at) {
        // Cancel returns whether the request was accepted; every step here is before the data, so
        // it must be accepted.
        accepted = recording.sender.Cancel();
      }
    };
    const TSendResult result = recording.sender.Send(Message());
    EXPECT_TRUE(accepted);
    EXPECT_EQ(result.outcome, soCancelled);
    EXPECT_TRUE(recording.sender.Cancelled());
    EXPECT_FALSE(recording.sender.Sending());
    // The sender may report a further step after the cancel, but it never reaches 100.
    EXPECT_GE(recording.percents.constLast(), at);
    EXPECT_FALSE(recording.percents.contains(100));
    EXPECT_TRUE(server.Messages().isEmpty());

    // TScriptedInteraction captures what ShowSendResult shows: a cancel appears as a message, not
    // as an error.
    TScriptedInteraction ui;
    ShowSendResult(result);
    EXPECT_EQ(ui.messages, QStringList{"Lähetys peruutettu"});
  }
}

/// Once the message data flows, "Peruuta" does nothing and the message is
/// sent; a second send while one runs is ignored.
TEST(SmtpSender, CancelAfterDataStarted) {
  // The server holds back its answer to the data for 1.5 seconds, so the event pump runs while the
  // send is past the point of cancelling.
  TSmtpTestServer server({"--data-delay", "1.5"});
  TSmtpSender sender(Settings(server.Port(), ssNone));
  int lateCancels = 0;
  bool cancelHonoured = false;
  int lastPercent = 0;
  // Starts as soSent, so the soBusy check below proves the nested call really returned.
  TSendResult nested{soSent, {}, {}};
  sender.SetProgressHandler([&](int percent, const QString&) { lastPercent = percent; });
  // Tries while the server holds back its answer to the data.
  sender.SetEventPump([&] {
    if (sender.Sending() && !sender.Cancellable() && lastPercent < 100) {
      ++lateCancels;
      cancelHonoured = cancelHonoured || sender.Cancel();
      // A Send inside a running Send must return soBusy and leave the exchange in progress alone;
      // the server still receives exactly one message.
      nested = sender.Send(Message());
    }
  });
  const TSendResult result = sender.Send(Message());
  EXPECT_EQ(result.outcome, soSent) << S(result.detail);
  EXPECT_GT(lateCancels, 0);
  EXPECT_FALSE(cancelHonoured);
  EXPECT_FALSE(sender.Cancelled());
  EXPECT_EQ(nested.outcome, soBusy);
  EXPECT_EQ(server.Messages().size(), 1);
}

/// The required fields are checked before anything is sent; an unreadable
/// attachment raises and leaves the sender ready for the next attempt.
TEST(SmtpSender, FieldsAndAttachment) {
  TSmtpTestServer server({});
  TSmtpSender sender(Settings(server.Port(), ssNone));
  // Each entry blanks one field through a pointer to member. A field of blanks only, or of blanks
  // and semicolons only, counts as empty.
  const struct {
    QString TEmailMessage::*field;
    const char* value;
  } blanks[] = {
      {&TEmailMessage::sender, " "},
      {&TEmailMessage::recipients, " ; ;"},
      {&TEmailMessage::subject, ""},
      {&TEmailMessage::text, ""},
  };
  for (const auto& blank : blanks) {
    TEmailMessage message = Message();
    message.*blank.field = QString::fromUtf8(blank.value);
    // The same sender is used for every check and for the sends after them, so a fields-missing
    // result must leave it ready as well.
    const TSendResult result = sender.Send(message);
    EXPECT_EQ(result.outcome, soFieldsMissing);
    EXPECT_EQ(S(result.message), "Lähettäjä, vastaanottaja, aihe ja viesti on annettava.");
  }

  TEmailMessage message = Message();
  message.attachmentPath = QStringLiteral("/nonexistent/Lasku_1.pdf");
  // The unreadable attachment throws out of Send; Sending being false afterwards and the next
  // successful send show that the sender's state was reset as the exception left.
  EXPECT_THROW(sender.Send(message), EKuvoError);
  EXPECT_FALSE(sender.Sending());
  EXPECT_EQ(sender.Send(Message()).outcome, soSent);
  EXPECT_EQ(server.Messages().size(), 1);

  TScriptedInteraction ui;
  // A send failure is shown as an error, with the detail in parentheses after the message.
  ShowSendResult(
      {soSendFailed, QStringLiteral("Viestin lähetys epäonnistui"), QStringLiteral("550 no")});
  EXPECT_EQ(ui.errors, QStringList{"Virhe: Viestin lähetys epäonnistui (550 no)"});
}

}  // namespace
